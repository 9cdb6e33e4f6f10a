#pragma once

#include <fcitx-utils/key.h>

#include "platform/key_event.h"

namespace tolva::fcitx5 {

// A key press as the client sent it to fcitx5 (`key`: the raw keysym and modifier states, before
// fcitx5's normalization drops Shift from letters and Caps Lock from all keys; `keyCode`: the X
// key code (evdev + 8) of the physical key, 0 when unknown), as the keyboard monitor sees key
// presses: which key, the modifiers held, the text it types and its position on a US keyboard.
platform::KeyEvent translateKey(const fcitx::Key& key, int keyCode);

// The key press fcitx5 should send to a client for a key the monitor wants pressed after an edit;
// an empty key (FcitxKey_None) when there is none for it.
fcitx::Key fcitxKeyFor(const platform::KeyEvent& event);

}  // namespace tolva::fcitx5
