#pragma once

#include <fcitx-utils/key.h>

#include "platform/key_event.h"

namespace tolva::fcitx5 {

// A key press as fcitx5 reports it (`key`: the keysym and modifier states after fcitx5's
// normalization; `keyCode`: the X/evdev+8 key code of the physical key, 0 when unknown), as the
// keyboard monitor sees key presses: which key, the modifiers held, the text it types and its
// position on a US keyboard.
platform::KeyEvent translateKey(const fcitx::Key& key, int keyCode);

// The key press fcitx5 should send to a client for a key the monitor wants pressed after an edit;
// an empty key (FcitxKey_None) when there is none for it.
fcitx::Key fcitxKeyFor(const platform::KeyEvent& event);

}  // namespace tolva::fcitx5
