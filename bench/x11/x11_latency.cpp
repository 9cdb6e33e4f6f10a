// Latencies of `tolva run` on a private X11 desktop (Xvfb and openbox), as a client window sees
// them: keys are sent with XTest and timed until a plain Xlib window receives them.
//
//   passing key     a letter, which the monitor only observes: sent -> received, without and with it
//   grabbed space   a space the monitor holds with a passive grab and lets pass (the second space
//                   after "ok", which converts to nothing)
//   conversion      "su3cl3 " typed, then the second space: sent -> the last Chinese character
//   50 keys/s       a text with conversions typed at 20 ms a key: what the window holds at the end
//
// Prints p50 and p99 in milliseconds. Usage: x11_latency_bench [ROUNDS] (default 200).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <poll.h>

#include "harness/desktop_session.h"
#include "latency_stats.h"
#include "x11/keyboard_state.h"

namespace {

using tolva::bench::print;
using tolva::bench::stats;
using tolva::bench::Stats;
using tolva::e2e::DesktopSession;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void popUtf8(std::string& text) {
    while (!text.empty()) {
        const auto last = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((last & 0xC0) != 0x80) break;
    }
}

// A plain Xlib window that keeps the text it was typed, answers pings and reloads the keymap.
class Receiver {
public:
    explicit Receiver(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
        window_ = XCreateSimpleWindow(display_, XDefaultRootWindow(display_), 0, 0, 300, 100, 0, 0, 0xFFFFFF);
        XSelectInput(display_, window_, KeyPressMask | FocusChangeMask);
        char instance[] = "tolva-bench";
        char klass[] = "TolvaBench";
        XClassHint hint{instance, klass};
        XSetClassHint(display_, window_, &hint);
        Atom ping = XInternAtom(display_, "_NET_WM_PING", False);
        XSetWMProtocols(display_, window_, &ping, 1);
        const long pid = getpid();
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        XMapWindow(display_, window_);
        keyboard_ = tolva::x11::KeyboardState::create(display_);
        XSync(display_, False);
    }
    ~Receiver() { XCloseDisplay(display_); }
    unsigned long window() const { return window_; }

    // Waits up to `ms` for events (without spinning: the monitor needs the processor too), then
    // handles what has arrived; returns how many key presses came.
    int drain(int ms = 0) {
        if (ms > 0 && XPending(display_) == 0) {
            pollfd entry{XConnectionNumber(display_), POLLIN, 0};
            poll(&entry, 1, ms);
        }
        int presses = 0;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (keyboard_ && keyboard_->handleEvent(event)) continue;
            if (event.type == ClientMessage &&
                event.xclient.data.l[0] == static_cast<long>(XInternAtom(display_, "_NET_WM_PING", False))) {
                XEvent reply = event;
                reply.xclient.window = XDefaultRootWindow(display_);
                XSendEvent(display_, reply.xclient.window, False, SubstructureNotifyMask | SubstructureRedirectMask,
                           &reply);
                XFlush(display_);
            }
            if (event.type != KeyPress) continue;
            ++presses;
            ++pressCount;
            const std::uint32_t keysym = keyboard_->keysym(event.xkey.keycode);
            if (keysym == XK_BackSpace) {
                popUtf8(text);
            } else if (keysym == XK_Return) {
                text += '\n';
            } else if (const std::string typed = keyboard_->text(event.xkey.keycode);
                       !typed.empty() && static_cast<unsigned char>(typed[0]) >= 0x20) {
                text += typed;  // Escape and other control keys type nothing here
            }
        }
        return presses;
    }
    std::string text;
    long pressCount = 0;

private:
    Display* display_;
    unsigned long window_ = 0;
    std::unique_ptr<tolva::x11::KeyboardState> keyboard_;
};

class Bench {
public:
    Bench(DesktopSession& session, Receiver& receiver)
        : receiver_(receiver), typist_(XOpenDisplay(session.display().c_str())) {}
    ~Bench() { XCloseDisplay(typist_); }

    unsigned keycode(KeySym keysym) { return XKeysymToKeycode(typist_, keysym); }

    // Sends one press and release; returns ms until the receiver got the press (-1 on a time-out).
    double timedPress(KeySym keysym) {
        const unsigned code = keycode(keysym);
        receiver_.drain();
        const auto start = Clock::now();
        XTestFakeKeyEvent(typist_, code, True, CurrentTime);
        XFlush(typist_);
        double elapsed = -1;
        while (msSince(start) < 5000) {
            if (receiver_.drain(1) > 0) {
                elapsed = msSince(start);
                break;
            }
        }
        XTestFakeKeyEvent(typist_, code, False, CurrentTime);
        XSync(typist_, False);
        return elapsed;
    }
    void press(KeySym keysym) {
        const unsigned code = keycode(keysym);
        XTestFakeKeyEvent(typist_, code, True, CurrentTime);
        XTestFakeKeyEvent(typist_, code, False, CurrentTime);
        XSync(typist_, False);
    }
    void typeAscii(const std::string& text, int delayMs) {
        for (char c : text) {
            const KeySym sym = c == '\n' ? XK_Return : c == ' ' ? XK_space : static_cast<KeySym>(c);
            const bool shift = c >= 'A' && c <= 'Z';
            const unsigned code = keycode(shift ? static_cast<KeySym>(c - 'A' + 'a') : sym);
            const unsigned shiftCode = keycode(XK_Shift_L);
            if (shift) XTestFakeKeyEvent(typist_, shiftCode, True, CurrentTime);
            XTestFakeKeyEvent(typist_, code, True, CurrentTime);
            XTestFakeKeyEvent(typist_, code, False, CurrentTime);
            if (shift) XTestFakeKeyEvent(typist_, shiftCode, False, CurrentTime);
            XSync(typist_, False);
            const auto until = Clock::now() + std::chrono::milliseconds(delayMs);
            while (Clock::now() < until) receiver_.drain(1);
        }
    }
    // Ends the monitor's run with a key that converts nothing (Escape; a Return would convert a
    // Zhuyin run) and starts the window's text afresh once the key has arrived.
    bool boundary() {
        const long before = receiver_.pressCount;
        press(XK_Escape);
        const auto start = Clock::now();
        while (receiver_.pressCount == before && msSince(start) < 5000) receiver_.drain(1);
        receiver_.text.clear();
        return receiver_.pressCount != before;
    }
    bool waitForText(const std::string& expected, double seconds) {
        const auto start = Clock::now();
        while (msSince(start) < seconds * 1000) {
            receiver_.drain(1);
            if (receiver_.text == expected) return true;
        }
        return false;
    }
    std::vector<double> keyLatencies(KeySym keysym, int rounds, const std::vector<KeySym>& before = {}) {
        std::vector<double> samples;
        for (int i = 0; i < rounds; ++i) {
            for (KeySym key : before) press(key);
            const double ms = timedPress(keysym);
            if (ms >= 0) samples.push_back(ms);
        }
        return samples;
    }

private:
    Receiver& receiver_;
    Display* typist_;
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    std::string whyNot;
    auto session = DesktopSession::start({}, &whyNot);
    if (!session) {
        std::fprintf(stderr, "x11_latency_bench: %s\n", whyNot.c_str());
        return 1;
    }
    Receiver receiver(session->display());
    if (!session->activate(receiver.window())) {
        std::fprintf(stderr, "x11_latency_bench: the receiving window did not get the focus\n");
        return 1;
    }
    Bench bench(*session, receiver);

    // Without the monitor.
    const Stats plainLetter = stats(bench.keyLatencies(XK_a, rounds));
    // The monitor keeps the space only where it may convert: right after a space that ended a run.
    // "ok" converts to nothing, so the second space passes.
    const std::vector<KeySym> englishRun = {XK_Escape, XK_o, XK_k, XK_space};
    const Stats plainSpace = stats(bench.keyLatencies(XK_space, rounds, englishRun));
    print("letter, no monitor", plainLetter);
    print("space, no monitor", plainSpace);

    auto monitor = session->launch({TOLVA_CLI_BINARY, "run"}, "tolva-run");
    const bool up = tolva::e2e::pollUntil(
        [&] {
            auto log = tolva::e2e::readFile(session->path("tolva-run.log"));
            return log && log->find("watching display") != std::string::npos;
        },
        60.0);
    if (!up) {
        std::fprintf(stderr, "x11_latency_bench: tolva run did not start\n");
        return 1;
    }
    bench.boundary();  // the monitor starts from an empty run
    const Stats letter = stats(bench.keyLatencies(XK_a, rounds));
    bench.boundary();
    const Stats space = stats(bench.keyLatencies(XK_space, rounds, englishRun));
    print("letter, monitor observing", letter);
    print("grabbed space passing", space);
    std::printf("%-34s p50=%+7.3f ms  p99=%+7.3f ms\n", "added: letter", letter.p50 - plainLetter.p50,
                letter.p99 - plainLetter.p99);
    std::printf("%-34s p50=%+7.3f ms  p99=%+7.3f ms\n", "added: grabbed space", space.p50 - plainSpace.p50,
                space.p99 - plainSpace.p99);

    // Two-syllable conversions: the second space until the last Chinese character.
    std::vector<double> conversions;
    const int conversionRounds = std::max(10, rounds / 5);
    for (int i = 0; i < conversionRounds; ++i) {
        bench.boundary();
        bench.typeAscii("su3cl3 ", 5);
        if (!bench.waitForText("su3cl3 ", 5.0)) continue;
        const auto start = Clock::now();
        bench.press(XK_space);
        if (bench.waitForText("你好", 5.0)) conversions.push_back(msSince(start));
    }
    print("conversion, 2nd space -> last char", stats(conversions));
    std::printf("%-34s %zu of %d\n", "conversions complete", conversions.size(), conversionRounds);

    // 50 keys/s with conversions in between: is every key there, in order?
    const std::string script = "hello world\nsu3cl3  ok\n5j/jp6\ngit status\nsu3cl3 5j/jp6  done\n";
    const std::string expected = "hello world\n你好ok\n中文\ngit status\n你好中文done\n";
    int correct = 0;
    const int scriptRounds = 5;
    for (int i = 0; i < scriptRounds; ++i) {
        bench.boundary();
        bench.typeAscii(script, 20);
        if (bench.waitForText(expected, 5.0)) {
            ++correct;
        } else {
            std::printf("50 keys/s round %d got: %s\n", i + 1, receiver.text.c_str());
        }
    }
    std::printf("%-34s %d of %d rounds exact (%zu keys each)\n", "50 keys/s with conversions", correct, scriptRounds,
                script.size());
    monitor.stop();
    return 0;
}
