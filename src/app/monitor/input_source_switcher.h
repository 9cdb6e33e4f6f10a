#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/input_method_control.h"

// Switching the desktop to a Chinese input method after a conversion and back to a plain layout
// before an undo, through the desktop's input-method control. Every failure falls back quietly.
// Main thread only, outside the key callbacks.
namespace tolva::app::InputSourceSwitcher {

// Selects the preferred Chinese method unless it is current. Returns the identifier of the method
// that was current before, when the switch was made, for returnToPlainLayout.
std::optional<std::string> switchToChinese(platform::InputMethodControl& methods);

// Makes a plain layout current again: `before` when it is an enabled plain layout, else the first
// enabled one. Nothing happens when no input method is current or none is found.
void returnToPlainLayout(platform::InputMethodControl& methods, const std::optional<std::string>& before);

// The first Zhuyin (Bopomofo, chewing) method; else the first traditional Chinese one; else the
// first Chinese one; else nothing. Plain layouts never count, even one tagged Chinese.
std::optional<platform::InputMethod> findChineseMethod(const std::vector<platform::InputMethod>& methods);

}  // namespace tolva::app::InputSourceSwitcher
