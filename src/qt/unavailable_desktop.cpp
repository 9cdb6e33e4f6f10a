/*
 * Fills the monitor's roles with inert objects: queries answer with an empty or negative result,
 * and requests fail or do nothing. Only the main loop and the clock are the caller's own. The
 * inert objects live together in Parts, so this object must outlive whatever uses its roles.
 */
#include "qt/unavailable_desktop.h"

namespace tolva::qt {

namespace {

// start() reports failure and does not keep the listener, so no key event ever reaches it and
// stop() has nothing to undo.
class NoKeys final : public platform::KeySource {
public:
    bool start(platform::KeyListener&) override { return false; }
    void stop() override {}
    bool isRunning() const override { return false; }
    void keepOnly(std::span<const platform::KeyChord>) override {}
    std::vector<platform::KeyChord> unclaimedChords() const override { return {}; }
};

class NoTextOutput final : public platform::TextOutput {
public:
    explicit NoTextOutput(platform::MainLoop& loop) : loop_(loop) {}
    void replaceBeforeCaret(const platform::TextEdit&, Completion done) override {
        // The failure is posted to the main loop instead of being reported inside this call, so
        // the caller meets it the way it meets a deferred completion. `done` may be empty.
        loop_.post([done = std::move(done)] {
            if (done) done({platform::EditOutcome::failed, "no desktop to type into"});
        });
    }
    bool isBusy() const override { return false; }

private:
    platform::MainLoop& loop_;
};

class NoFocus final : public platform::FocusTracker {
public:
    std::optional<platform::FocusedApplication> focusedApplication() const override { return std::nullopt; }
    // The observer is dropped and the subscription is empty: with no focus to track, there is no
    // change to report.
    util::Subscription observeFocus(Observer) override { return {}; }
    bool activate(const platform::FocusedApplication&) override { return false; }
};

class NoInputMethods final : public platform::InputMethodControl {
public:
    // Answers unknown, in line with the empty identifier and the empty list below.
    platform::InputMethodKind currentKind() const override { return platform::InputMethodKind::unknown; }
    std::string currentIdentifier() const override { return {}; }
    std::vector<platform::InputMethod> enabledMethods() const override { return {}; }
    bool select(std::string_view) override { return false; }
    void refresh() override {}
    util::Subscription observeChanges(std::function<void()>) override { return {}; }
};

class NeverSecure final : public platform::SecureInputProbe {
public:
    bool isSecure() override { return false; }
    bool probeNow() override { return false; }
};

class FixedReadiness final : public platform::ReadinessCheck {
public:
    explicit FixedReadiness(platform::Readiness readiness) : readiness_(std::move(readiness)) {}
    // Gives the same answer at every check, so checking again cannot turn this desktop ready.
    platform::Readiness check() override { return readiness_; }

private:
    platform::Readiness readiness_;
};

platform::Readiness blocking(platform::Readiness why) {
    // Guarantees at least one issue, so the result never looks like a readiness without problems.
    // Issues already reported are passed on unchanged.
    if (why.issues.empty()) why.issues.push_back({platform::ReadinessProblem::noDisplay, {}, true});
    return why;
}

}  // namespace

// Keeps the loop and the clock by reference, so both must outlive it; the text output posts its
// failures to the same loop.
struct UnavailableDesktop::Parts {
    Parts(platform::MainLoop& mainLoop, platform::UptimeClock& uptimeClock, platform::Readiness why)
        : loop(mainLoop), clock(uptimeClock), text(mainLoop), readiness(blocking(std::move(why))) {}

    platform::MainLoop& loop;
    platform::UptimeClock& clock;
    NoKeys keys;
    NoTextOutput text;
    NoFocus focus;
    NoInputMethods inputMethods;
    NeverSecure secureInput;
    FixedReadiness readiness;
};

UnavailableDesktop::UnavailableDesktop(platform::MainLoop& loop, platform::UptimeClock& clock, platform::Readiness why)
    : parts_(std::make_unique<Parts>(loop, clock, std::move(why))) {}

UnavailableDesktop::~UnavailableDesktop() = default;

platform::MonitorRoles UnavailableDesktop::roles() {
    Parts& p = *parts_;
    // The values are matched by position, so their order must follow the fields of MonitorRoles.
    return {p.loop, p.clock, p.keys, p.text, p.focus, p.inputMethods, p.secureInput, p.readiness};
}

}  // namespace tolva::qt
