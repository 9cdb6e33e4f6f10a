#pragma once

#include <functional>

#include "app/shell/shell_command.h"

namespace tolva::qt {

// How a window runs one of the shell's commands: the command, with the switch's new value or the
// chosen pause length where it takes one.
using ShellCommandSink = std::function<void(app::ShellCommand command, bool on, double seconds)>;

}  // namespace tolva::qt
