/*
 * Tests the main loop that runs on Qt's event loop: posted work, timers, file descriptor watches
 * and quitting. Callbacks run while a test lets Qt process events, through the QTRY macros, qWait
 * or exec. The handles for timers and watches control their callbacks, so dropping a handle ends
 * the calls.
 */
#include <unistd.h>
#include <QtTest>

#include <string>
#include <vector>

#include "qt/qt_main_loop.h"

using namespace tolva;

class QtMainLoopTest : public QObject {
    Q_OBJECT

private slots:
    void postedWorkRunsLaterInOrder() {
        qt::QtMainLoop loop;
        std::string ran;
        loop.post([&] {
            ran += "a";
            // By the time this is posted, "b" is already waiting, so "c" goes behind it and the
            // result is "abc", not "acb".
            loop.post([&] { ran += "c"; });
        });
        loop.post([&] { ran += "b"; });
        QCOMPARE(ran, std::string());  // never inside the call
        QTRY_COMPARE(ran, std::string("abc"));
    }

    void timersRunOnceOrUntilCancelled() {
        qt::QtMainLoop loop;
        int once = 0;
        auto single = loop.after(0.01, [&] { ++once; });
        QVERIFY(single->isActive());
        QTRY_COMPARE(once, 1);
        QVERIFY(!single->isActive());

        int ticks = 0;
        // Declared before it is assigned so that the callback can refer to its own handle. The
        // handle is set by the first tick, which needs the event loop.
        std::unique_ptr<platform::Timer> repeating;
        repeating = loop.every(0.005, [&] {
            if (++ticks == 3) repeating->cancel();  // from inside its own work
        });
        QTRY_COMPARE(ticks, 3);
        // 50 ms is ten periods of 5 ms, time enough for an unwanted fourth tick to show.
        QTest::qWait(50);
        QCOMPARE(ticks, 3);
        QVERIFY(!repeating->isActive());

        int dropped = 0;
        auto gone = loop.after(0.01, [&] { ++dropped; });
        gone.reset();  // destroying the handle cancels
        QTest::qWait(50);
        QCOMPARE(dropped, 0);
    }

    void timerHandleMayGoWhileItsWorkRuns() {
        qt::QtMainLoop loop;
        int runs = 0;
        std::unique_ptr<platform::Timer> timer;
        timer = loop.every(0.005, [&] {
            ++runs;
            // Destroys the timer while its callback is still on the stack. The running work must
            // stay valid until it returns, and no further run may follow.
            timer.reset();
        });
        QTRY_COMPARE(runs, 1);
        QTest::qWait(50);
        QCOMPARE(runs, 1);
    }

    void watchesAFileDescriptor() {
        qt::QtMainLoop loop;
        int fds[2];
        QCOMPARE(pipe(fds), 0);
        std::vector<unsigned> events;
        std::string received;
        auto watch = loop.watch(fds[0], platform::fdReadable, [&](unsigned ready) {
            events.push_back(ready);
            char buffer[16];
            // Takes the bytes out of the pipe, which would otherwise stay readable.
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
        });
        QCOMPARE(write(fds[1], "hi", 2), ssize_t{2});
        QTRY_COMPARE(received, std::string("hi"));
        QCOMPARE(events.front(), static_cast<unsigned>(platform::fdReadable));

        watch.reset();  // no more calls once the watch is gone
        const auto seen = events.size();
        // The read end is still open, so the write succeeds and leaves a byte waiting that must
        // not cause a call.
        QCOMPARE(write(fds[1], "x", 1), ssize_t{1});
        QTest::qWait(50);
        QCOMPARE(events.size(), seen);
        close(fds[0]);
        close(fds[1]);
    }

    void quitEndsTheEventLoop() {
        qt::QtMainLoop loop;
        // Posted, so that it runs after exec has started and there is a loop to end.
        loop.post([&] { loop.quit(); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

QTEST_MAIN(QtMainLoopTest)
#include "qt_main_loop_test.moc"
