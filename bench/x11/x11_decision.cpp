// The keyboard monitor's own time per key on a real X11 server: the X11 desktop and the monitor run
// in this process on a private Xvfb with openbox and an xterm in front, and each key is timed from
// its XTest request until the monitor has decided on it (observe -> decision), server and raw-input
// delivery included:
//
//   letter          a key the monitor only observes (its press reaches the window at once)
//   grabbed space   a space the monitor holds with a passive grab and lets pass (the second space
//                   after "ok", which converts to nothing): the keyboard is frozen until this
//                   decision, so it is what the window waits for
//
// Prints p50 and p99 in milliseconds. Usage: x11_decision_bench [ROUNDS] (default 300).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/model/settings_store.h"
#include "app/monitor/converter.h"
#include "app/monitor/event_monitor.h"
#include "facade/engine.h"
#include "harness/desktop_session.h"
#include "latency_stats.h"
#include "linux/poll_main_loop.h"
#include "linux/system_clocks.h"
#include "platform/key_source.h"
#include "sim/memory_preferences_store.h"
#include "x11/display_readiness.h"
#include "x11/x11_desktop.h"

namespace {

using namespace tolva;
using Clock = std::chrono::steady_clock;

// The desktop's key source with a stopwatch between it and the monitor: notes when the monitor's
// answer to each of the user's presses is ready.
class TimedKeys final : public platform::KeySource, private platform::KeyListener {
public:
    explicit TimedKeys(platform::KeySource& inner) : inner_(inner) {}

    bool start(platform::KeyListener& listener) override {
        listener_ = &listener;
        return inner_.start(*this);
    }
    void stop() override { inner_.stop(); }
    bool isRunning() const override { return inner_.isRunning(); }
    void keepOnly(std::span<const platform::KeyChord> chords) override { inner_.keepOnly(chords); }
    std::vector<platform::KeyChord> unclaimedChords() const override { return inner_.unclaimedChords(); }
    platform::Modifier editingModifier() const override { return inner_.editingModifier(); }

    std::size_t decided() const { return decidedAt_.size(); }
    Clock::time_point lastDecidedAt() const { return decidedAt_.back(); }
    // How long the monitor took over the last press, in ms.
    double lastDecisionMs() const { return lastDecisionMs_; }

private:
    platform::KeyVerdict keyPressed(const platform::KeyEvent& event) override {
        const Clock::time_point reported = Clock::now();
        const platform::KeyVerdict verdict = listener_->keyPressed(event);
        if (!event.own) {
            decidedAt_.push_back(Clock::now());
            lastDecisionMs_ = std::chrono::duration<double, std::milli>(decidedAt_.back() - reported).count();
        }
        return verdict;
    }
    void caretMayHaveMoved() override { listener_->caretMayHaveMoved(); }

    platform::KeySource& inner_;
    platform::KeyListener* listener_ = nullptr;
    std::vector<Clock::time_point> decidedAt_;
    double lastDecisionMs_ = 0;
};

class Bench {
public:
    Bench(const std::string& display, linux_host::PollMainLoop& loop, TimedKeys& keys)
        : typist_(XOpenDisplay(display.c_str())), loop_(loop), keys_(keys) {}
    ~Bench() { XCloseDisplay(typist_); }

    // Presses and releases a key; ms from the press's request to the monitor's decision, or -1
    // when none came within 5 s.
    double press(KeySym keysym) {
        const unsigned code = XKeysymToKeycode(typist_, keysym);
        const std::size_t before = keys_.decided();
        const Clock::time_point start = Clock::now();
        XTestFakeKeyEvent(typist_, code, True, CurrentTime);
        XFlush(typist_);
        while (keys_.decided() == before && Clock::now() - start < std::chrono::seconds(5)) loop_.turn(0.001);
        const double elapsed = keys_.decided() == before
                                   ? -1
                                   : std::chrono::duration<double, std::milli>(keys_.lastDecidedAt() - start).count();
        XTestFakeKeyEvent(typist_, code, False, CurrentTime);
        XSync(typist_, False);
        // The release, and what the decision set going (grabs, the pulse of posted work).
        for (int i = 0; i < 3; ++i) loop_.turn(0.0);
        return elapsed;
    }
    // Request -> decision of each timed press, and the monitor's part of it.
    struct Samples {
        std::vector<double> total, monitor;
    };
    Samples samples(KeySym keysym, int rounds, const std::vector<KeySym>& before) {
        Samples result;
        for (int i = 0; i < rounds; ++i) {
            for (KeySym key : before) press(key);
            if (const double ms = press(keysym); ms >= 0) {
                result.total.push_back(ms);
                result.monitor.push_back(keys_.lastDecisionMs());
            }
        }
        return result;
    }

private:
    Display* typist_;
    linux_host::PollMainLoop& loop_;
    TimedKeys& keys_;
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 300;
    std::string whyNot;
    auto session = e2e::DesktopSession::start({}, &whyNot);
    if (!session) {
        std::fprintf(stderr, "x11_decision_bench: %s\n", whyNot.c_str());
        return 1;
    }
    auto xterm = e2e::startClient(*session, e2e::ClientKind::xterm, "xterm");
    if (!xterm) {
        std::fprintf(stderr, "x11_decision_bench: the xterm did not come up\n");
        return 1;
    }
    auto loaded = Engine::load();
    if (!std::holds_alternative<std::shared_ptr<Engine>>(loaded)) {
        std::fprintf(stderr, "x11_decision_bench: the engine did not load\n");
        return 1;
    }
    const std::shared_ptr<const Engine> engine = std::get<std::shared_ptr<Engine>>(std::move(loaded));

    linux_host::PollMainLoop loop;
    linux_host::MonotonicUptimeClock clock;
    platform::Readiness readiness;
    auto desktop = x11::X11Desktop::open(loop, clock, session->display(), &readiness);
    if (!desktop) {
        std::fprintf(stderr, "x11_decision_bench: %s", x11::describeReadiness(readiness).c_str());
        return 1;
    }
    const platform::MonitorRoles desktopRoles = desktop->roles();
    TimedKeys keys(desktopRoles.keys);
    const platform::MonitorRoles roles{desktopRoles.loop,        desktopRoles.clock,    keys,
                                       desktopRoles.text,        desktopRoles.focus,    desktopRoles.inputMethods,
                                       desktopRoles.secureInput, desktopRoles.readiness};
    sim::MemoryPreferencesStore preferences;
    app::SettingsStore settings(preferences);
    auto monitor = std::make_shared<app::EventMonitor>(app::engineConverter(engine), settings, roles);
    if (!monitor->ensureRunning()) {
        std::fprintf(stderr, "x11_decision_bench: the monitor did not start\n");
        return 1;
    }

    Bench bench(session->display(), loop, keys);
    bench.press(XK_Escape);  // the monitor starts from an empty run
    // Runs of 20 letters, as words are typed, each ended by Escape.
    Bench::Samples letters;
    for (int i = 0; i < rounds; i += 20) {
        const Bench::Samples run = bench.samples(XK_a, std::min(20, rounds - i), {});
        letters.total.insert(letters.total.end(), run.total.begin(), run.total.end());
        letters.monitor.insert(letters.monitor.end(), run.monitor.begin(), run.monitor.end());
        bench.press(XK_Escape);
    }
    const std::vector<KeySym> englishRun = {XK_Escape, XK_o, XK_k, XK_space};
    const Bench::Samples spaces = bench.samples(XK_space, rounds, englishRun);
    bench::print("letter: request -> decision", bench::stats(letters.total));
    bench::print("letter: the monitor's part", bench::stats(letters.monitor));
    bench::print("grabbed space: request -> decision", bench::stats(spaces.total));
    bench::print("grabbed space: the monitor's part", bench::stats(spaces.monitor));
    if (monitor->converts() != 0)
        std::printf("x11_decision_bench: %lld conversions, none expected\n",
                    static_cast<long long>(monitor->converts()));
    monitor->stop();
    return 0;
}
