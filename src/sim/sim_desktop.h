#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/desktop_roles.h"
#include "sim/sim_clock.h"
#include "sim/sim_event_taps.h"
#include "sim/sim_focus_tracker.h"
#include "sim/sim_input_methods.h"
#include "sim/sim_key_source.h"
#include "sim/sim_main_loop.h"
#include "sim/sim_main_queue.h"
#include "sim/sim_services.h"
#include "sim/sim_text_output.h"
#include "sim/sim_workspace.h"

namespace tolva::sim {

// A whole desktop in memory: a keyboard with the US layout, a mouse,
// applications with one text field each, the event stream with its taps, the
// input source, secure keyboard entry, whether keys may be watched, a clock that moves
// only when told and the main queue. Every user action ends with a turn of the
// main queue, so work queued for "now" has run when the call returns.
class SimDesktop {
public:
    static constexpr double kStartUptime = 1000.0;

    SimDesktop();
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    // The desktop's roles for the keyboard monitor, with its own input methods unless others are
    // given (which must outlive the roles).
    platform::MonitorRoles monitorRoles(platform::InputMethodControl* inputMethods = nullptr);

    SimClock& clock() { return clock_; }
    const SimClock& clock() const { return clock_; }
    SimMainQueue& mainQueue() { return mainQueue_; }
    SimWorkspace& workspace() { return workspace_; }
    SimEventTaps& eventTaps() { return eventTaps_; }
    SimKeyAccess& keyAccess() { return keyAccess_; }
    SimSecureInput& secureInput() { return secureInput_; }
    SimInputSource& inputSource() { return inputSource_; }
    SimMainLoop& loop() { return loop_; }
    SimKeySource& keys() { return keys_; }
    SimTextOutput& textOutput() { return textOutput_; }
    SimFocusTracker& focus() { return focus_; }
    SimInputMethods& inputMethods() { return inputMethods_; }

    // Types the text key by key on the US layout (Shift where needed). When a
    // character has no key, nothing is typed and that character is returned.
    std::optional<char32_t> typeText(std::string_view utf8);

    // Presses and releases one key with the given modifiers (Caps Lock is
    // added while it is on). The event carries `text` when given, else what
    // the layout gives the key. Modifiers come with their flags-changed events.
    void press(std::uint16_t keyCode, EventFlags modifiers, std::optional<std::u16string> text = std::nullopt);

    // Clicks into the front application's field, putting the caret at the
    // given character position (at the end when absent).
    void click(std::optional<std::size_t> caret = std::nullopt);

    void setCapsLock(bool on);
    bool capsLock() const { return capsLock_; }

    // Lets time pass, running the queued work as it falls due.
    void advance(double seconds) { mainQueue_.advance(seconds); }
    // Runs the work queued for now.
    void settle() { mainQueue_.runDue(); }

private:
    void inject(const SimEvent& event);

    SimClock clock_{kStartUptime};
    SimMainQueue mainQueue_{clock_};
    SimWorkspace workspace_{mainQueue_};
    SimEventTaps eventTaps_{mainQueue_};
    SimKeyAccess keyAccess_;
    SimSecureInput secureInput_;
    SimInputSource inputSource_;
    SimMainLoop loop_{mainQueue_};
    SimKeySource keys_{eventTaps_};
    SimTextOutput textOutput_{eventTaps_, keys_, mainQueue_};
    SimFocusTracker focus_{workspace_};
    SimInputMethods inputMethods_{inputSource_};
    bool capsLock_ = false;
};

}  // namespace tolva::sim
