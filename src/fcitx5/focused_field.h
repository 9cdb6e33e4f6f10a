#pragma once

#include <fcitx-utils/trackableobject.h>
#include <fcitx/inputcontext.h>

#include <optional>

#include "platform/focus_tracker.h"
#include "util/observers.h"

namespace tolva::fcitx5 {

// The input context (the text field of a client) that has the keyboard focus, followed through
// fcitx5's focus events. The focused application is the client's program name as fcitx5 reports
// it (the process name: "gtk_text", "xterm").
class FocusedField final : public platform::FocusTracker {
public:
    // Null when no input context has the focus (or the focused one went away).
    fcitx::InputContext* inputContext() const { return focused_.get(); }
    // The field is a password field (or marked sensitive): nothing typed in it is watched.
    bool isPassword() const;

    // From fcitx5's focus events. Observers hear of a focus that moves to another field; leaving a
    // field and coming back to it tells nothing.
    void focusIn(fcitx::InputContext& inputContext);
    void focusOut(fcitx::InputContext& inputContext);

    std::optional<platform::FocusedApplication> focusedApplication() const override;
    [[nodiscard]] util::Subscription observeFocus(Observer observer) override;
    // fcitx5 knows text fields, not windows: it cannot bring an application forward.
    bool activate(const platform::FocusedApplication&) override { return false; }

    static std::optional<platform::FocusedApplication> applicationOf(const fcitx::InputContext* inputContext);

private:
    fcitx::TrackableObjectReference<fcitx::InputContext> focused_;
    fcitx::TrackableObjectReference<fcitx::InputContext> last_;  // the field focused last, to tell a return
    util::ObserverList<const std::optional<platform::FocusedApplication>&> observers_;
};

}  // namespace tolva::fcitx5
