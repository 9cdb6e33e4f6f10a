#include "x11/fcitx5_field_handoff.h"

namespace tolva::x11 {

bool Fcitx5FieldHandoff::start(platform::KeyListener& listener) {
    listener_ = &listener;
    return inner_.start(*this);
}

platform::KeyVerdict Fcitx5FieldHandoff::keyPressed(const platform::KeyEvent& event) {
    if (!listener_) return platform::KeyVerdict::pass;
    // Our own typing is always the listener's business, whoever has the field.
    if (event.own) return listener_->keyPressed(event);
    if (file_ && file_->moduleHandlesFocusedField()) {
        if (!handedOver_) {
            handedOver_ = true;
            listener_->caretMayHaveMoved();
        }
        return platform::KeyVerdict::pass;
    }
    if (handedOver_) {
        // Back from a field of the module: whatever the listener followed before is stale.
        handedOver_ = false;
        listener_->caretMayHaveMoved();
    }
    return listener_->keyPressed(event);
}

void Fcitx5FieldHandoff::caretMayHaveMoved() {
    if (listener_) listener_->caretMayHaveMoved();
}

}  // namespace tolva::x11
