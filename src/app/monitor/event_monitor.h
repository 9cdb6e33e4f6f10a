#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/monitor/converter.h"
#include "facade/values.h"
#include "platform/desktop_roles.h"
#include "platform/key_event.h"
#include "platform/key_source.h"
#include "util/observers.h"

namespace tolva::app {

class SettingsStore;

// Follows what the user types in the focused application through the desktop's key source, turns
// each key into inputs for the typing session, decides whether the key reaches the application or
// is kept from it, and has the session's replacements typed by the desktop's text output. Runs on
// the main loop's thread only; one per process.
class EventMonitor final : private platform::KeyListener {
public:
    // Brings an application to the front; false when it cannot.
    using ApplicationActivator = std::function<bool(const platform::FocusedApplication& application)>;

    // How long an undo asked for in this program's own window waits for the
    // converted application to come back to the front.
    static constexpr double kUndoActivationSeconds = 2.0;

    // Starts nothing. `settings` and the roles must outlive the monitor.
    EventMonitor(std::shared_ptr<Converter> converter, SettingsStore& settings, platform::MonitorRoles roles);
    ~EventMonitor();
    EventMonitor(const EventMonitor&) = delete;
    EventMonitor& operator=(const EventMonitor&) = delete;

    // Starts the key source when the desktop is ready and it does not run; returns whether it
    // runs. Safe to call at any rate.
    bool ensureRunning();
    // Stops the key source.
    void stop();
    // The 0.25 s step: keeps the key source up and converts after an idle pause.
    void pulse();
    // The menu commands: convert the run now, undo the last conversion.
    void convertNow();
    // False when there was nothing to undo. With this program's own window in
    // front, the application the conversion went to is brought back first
    // and the undo is typed once it is in front. When it returns true, `done`
    // is told later whether the undo was typed (false: the application did
    // not come back, a password prompt took the keyboard, the edit failed).
    bool undoNow(std::function<void(bool typed)> done = {});

    // How an undo asked for in this program's own window brings the
    // converted application back; without one such an undo is not offered.
    void setApplicationActivator(ApplicationActivator activator) {
        activateApplication_ = std::move(activator);
        refreshCanUndo();
    }

    bool canUndo() const { return canUndo_; }
    bool isRunning() const { return isRunning_; }
    bool imeBlocked() const { return imeBlocked_; }
    std::int64_t keysSeen() const { return keysSeen_; }
    std::int64_t converts() const { return converts_; }
    const std::string& lastKeyNote() const { return lastKeyNote_; }

private:
    using KeyVerdict = platform::KeyVerdict;

    // What a conversion decision came from, for the log line of an edit that failed.
    struct Trigger {
        std::string kind;
        std::string buffer;
    };

    // The key source's listener, and the focus.
    KeyVerdict keyPressed(const platform::KeyEvent& event) override;
    void caretMayHaveMoved() override;
    void focusChanged(const std::optional<platform::FocusedApplication>& application);

    // Settings and guards.
    ConvertSettings currentSettings();
    bool typingRawKeys(platform::Modifiers modifiers) const;
    void blockedKeyNotice(const platform::KeyEvent& event, double now);

    // The key steps.
    KeyVerdict handleKey(const platform::KeyEvent& event);
    KeyVerdict controlAltStep(const platform::KeyEvent& event, const ConvertSettings& settings, bool undoAccepted);
    KeyVerdict boundaryAndPass(const ConvertSettings& settings);
    KeyVerdict undoAndKeep(const ConvertSettings& settings);
    bool ownWindowInFront() const;
    void noteOwnWindowInFront();
    bool convertedApplicationInFront() const;
    bool undoInConvertedApplication();
    // undoNow without its report: whether an undo was typed or is on its way.
    bool startUndo();
    void refreshCanUndo();
    KeyVerdict textStep(const platform::KeyEvent& event, std::string typed, bool folded,
                        const ConvertSettings& settings);
    KeyVerdict spaceStep(const platform::KeyEvent& event, const ConvertSettings& settings, bool autoConvert, bool raw);
    KeyVerdict returnStep(const platform::KeyEvent& event, const ConvertSettings& settings, bool raw);
    void logConvertAttempt(std::string_view kind, const ConvertSettings& settings);

    // Feeds one input at the current uptime and refreshes canUndo. Nothing
    // reaches the session while this program's own window is in front and
    // input is not accepted: keys typed there change nothing elsewhere.
    InputResult feed(const Input& input, const ConvertSettings& settings);
    // Makes the session forget its undo record.
    void forgetUndo();
    // Tells the caller of undoNow how its undo ended, once.
    void reportUndo(bool typed);
    void log(std::string_view kind, std::string_view buf, std::string_view outcome) const;
    // The typed text for a note: itself with typed-text logging on, else its length.
    std::string shown(std::string_view typed) const;
    double now() const { return roles_.clock.systemUptime(); }

    // Typing into the focused application through the text output. `extraDeletes` removes keys
    // that reached the application although the monitor kept them; `switchAfterwards`: the switch
    // to a Chinese input method may follow.
    void apply(const InputResult& result, Trigger trigger, std::optional<platform::KeyEvent> thenKey = std::nullopt,
               std::size_t extraDeletes = 0, bool switchAfterwards = true);
    void applyUndo(const InputResult& result);
    void scheduleInputSourceSwitch();
    void afterFullwidthFold(platform::Modifiers modifiers);
    // Tells the key source which keys the monitor may keep in its present state.
    void updateKeptKeys();

    std::shared_ptr<Converter> converter_;
    SettingsStore& settings_;
    platform::MonitorRoles roles_;
    util::Subscription focusSubscription_;
    std::vector<platform::KeyChord> keptKeys_;
    bool canUndo_ = false;
    std::optional<std::string> front_;
    bool isRunning_ = false;
    std::int64_t keysSeen_ = 0;
    std::string lastKeyNote_;
    std::int64_t converts_ = 0;
    bool imeBlocked_ = false;
    double lastFullwidthReengageAt_ = 0.0;
    double lastTypedAt_ = 0.0;
    double lastImeBlockLogAt_ = 0.0;
    std::string lastPauseSkipBuf_;
    // The application the last conversion was typed into.
    std::optional<platform::FocusedApplication> undoTarget_;
    // This program's own window came to the front, and whether it was
    // clicked since (a click may also have gone to another window).
    bool inOwnWindow_ = false;
    bool clickedInOwnWindow_ = false;
    // When an undo asked for in the own window began to wait for the
    // converted application.
    std::optional<double> undoAwaitingSince_;
    std::function<void(bool typed)> undoReport_;
    // Counts applied undos; a queued input-method switch checks it.
    std::uint64_t undoneConversions_ = 0;
    // The input method current before the last switch to a Chinese one, for the way back.
    std::optional<std::string> methodBeforeSwitch_;
    ApplicationActivator activateApplication_;
    // Work left on the main loop checks this before touching the monitor.
    std::shared_ptr<EventMonitor*> self_ = std::make_shared<EventMonitor*>(this);
};

}  // namespace tolva::app
