#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "facade/engine.h"
#include "facade/input_session.h"
#include "facade/values.h"
#include "platform/desktop_services.h"
#include "platform/event.h"
#include "platform/event_tap_service.h"
#include "platform/workspace.h"

namespace tolva::app {

class SettingsStore;

// Watches every key-down and mouse-down event of the login session through
// an event tap at the head of the stream, turns each into inputs for the
// input session, passes or swallows the event, and types the session's
// replacements into the focused application. Runs on the main thread only;
// one per process.
class EventMonitor {
public:
    // Switches the desktop to a Chinese input source after a conversion; given
    // the application that was in front when the conversion was applied.
    using InputSourceSwitch = std::function<void(const std::optional<platform::RunningApplication>& restore)>;
    // Makes the plain layout current again that was current before the switch.
    using InputSourceReturn = std::function<void()>;
    // Brings an application to the front; false when it is not running.
    using ApplicationActivator = std::function<bool(const platform::RunningApplication& application)>;

    // How long an undo asked for in this program's own window waits for the
    // converted application to come back to the front.
    static constexpr double kUndoActivationSeconds = 2.0;

    // Creates no tap. `settings` and the services must outlive the monitor.
    EventMonitor(std::shared_ptr<const Engine> engine, SettingsStore& settings,
                 platform::DesktopServices desktop);
    ~EventMonitor();
    EventMonitor(const EventMonitor&) = delete;
    EventMonitor& operator=(const EventMonitor&) = delete;

    // Makes sure the head tap (and the tail tap) exist and are enabled;
    // returns whether the head tap is enabled. Safe to call at any rate.
    bool ensureRunning();
    // Disables and removes both taps.
    void stop();
    // The frontmost application changed (or is told at launch): ends the run.
    void noteFrontApp(std::optional<std::string> bundleID);
    // The 0.25 s step: keeps the tap up and converts after an idle pause.
    void pulse();
    // The menu commands: convert the run now, undo the last conversion.
    void convertNow();
    // False when there was nothing to undo. With this program's own window in
    // front, the application the conversion went to is brought back first
    // and the undo is typed once it is in front.
    bool undoNow();

    // What runs after each applied replacement when the setting asks for it;
    // until one is given only the input-method state is read again.
    void setInputSourceSwitch(InputSourceSwitch inputSourceSwitch) {
        inputSourceSwitch_ = std::move(inputSourceSwitch);
    }
    // What an undo runs first when the input method in front is the one the
    // switch made current: the restored keys must reach a plain layout.
    void setInputSourceReturn(InputSourceReturn inputSourceReturn) {
        inputSourceReturn_ = std::move(inputSourceReturn);
    }
    // How an undo asked for in this program's own window brings the
    // converted application back; without one such an undo is not offered.
    void setApplicationActivator(ApplicationActivator activator) {
        activateApplication_ = std::move(activator);
        refreshCanUndo();
    }

    bool canUndo() const { return canUndo_; }
    bool isTapRunning() const { return isTapRunning_; }
    bool imeBlocked() const { return imeBlocked_; }
    std::int64_t keysSeen() const { return keysSeen_; }
    std::int64_t converts() const { return converts_; }
    const std::string& lastKeyNote() const { return lastKeyNote_; }

private:
    using Disposition = platform::TapDisposition;

    // Settings and guards.
    ConvertSettings currentSettings();
    bool typingRawKeys(platform::EventFlags flags) const;
    bool isSecureInput();
    std::function<bool()> loadSecureInput();
    void blockedKeyNotice(std::uint16_t code, double now);

    // The head tap.
    Disposition handle(platform::EventType type, platform::Event& event, platform::TapProxy& proxy);
    Disposition handleKey(platform::Event& event);
    Disposition boundaryAndPass(const ConvertSettings& settings);
    Disposition undoAndSwallow(const ConvertSettings& settings);
    bool ownWindowInFront() const;
    void noteOwnWindowInFront();
    bool convertedApplicationInFront() const;
    bool undoInConvertedApplication();
    void refreshCanUndo();
    Disposition textStep(platform::Event& event, bool shift, const ConvertSettings& settings);
    Disposition spaceStep(const ConvertSettings& settings, bool autoConvert, bool raw);
    Disposition returnStep(const platform::Event& event, const ConvertSettings& settings, bool raw);
    void logConvertAttempt(std::string_view kind, const ConvertSettings& settings);
    std::u16string unicodeString(const platform::Event& event) const;

    // Feeds one input at the current uptime and refreshes canUndo. Nothing
    // reaches the session while this program's own window is in front and
    // input is not accepted: keys typed there change nothing elsewhere.
    InputResult feed(const Input& input, const ConvertSettings& settings);
    void log(std::string_view kind, std::string_view buf, std::string_view outcome) const;
    double now() const { return desktop_.clock.systemUptime(); }

    // Typing into the focused application.
    // `switchAfterwards`: the switch to a Chinese input source may follow.
    void apply(const InputResult& result, bool switchAfterwards = true);
    void applyUndo(const InputResult& result);
    void postText(std::string_view text);
    void post(const platform::Event& event);
    void scheduleInputSourceSwitch();

    // Full-width text and the tail tap.
    void ensureStripTap();
    bool collapseFullwidthAlphanumerics(platform::Event& event);
    void afterHeadTapFullwidthRewrite(platform::EventFlags flags);
    void stripFullwidthIfNeeded(platform::Event& event);

    std::shared_ptr<const Engine> engine_;
    SettingsStore& settings_;
    bool canUndo_ = false;
    InputSession session_;
    std::unique_ptr<platform::EventTap> port_;
    std::unique_ptr<platform::TapLoopSource> runLoopSource_;
    std::unique_ptr<platform::EventTap> stripPort_;
    std::unique_ptr<platform::TapLoopSource> stripRunLoopSource_;
    std::optional<std::string> frontBundleID_;
    bool applying_ = false;
    std::function<bool()> secureInput_;    // bound on first use
    platform::TapProxy* proxy_ = nullptr;  // set only while a tap callback runs
    bool isTapRunning_ = false;
    std::int64_t keysSeen_ = 0;
    std::string lastKeyNote_;
    std::int64_t converts_ = 0;
    bool imeBlocked_ = false;
    double lastFullwidthReengageAt_ = 0.0;
    double lastTypedAt_ = 0.0;
    double lastImeBlockLogAt_ = 0.0;
    std::string lastPauseSkipBuf_;
    // The application the last conversion was typed into.
    std::optional<platform::RunningApplication> undoTarget_;
    // This program's own window came to the front, and whether it was
    // clicked since (a click may also have gone to another window).
    bool inOwnWindow_ = false;
    bool clickedInOwnWindow_ = false;
    // When an undo asked for in the own window began to wait for the
    // converted application.
    std::optional<double> undoAwaitingSince_;
    // Counts applied undos; a queued input-source switch checks it.
    std::uint64_t undoneConversions_ = 0;

    platform::DesktopServices desktop_;
    InputSourceSwitch inputSourceSwitch_;
    InputSourceReturn inputSourceReturn_;
    ApplicationActivator activateApplication_;
    // Work queued on the main queue checks this before touching the monitor.
    std::shared_ptr<EventMonitor*> self_ = std::make_shared<EventMonitor*>(this);
};

}  // namespace tolva::app
