#pragma once

#include <functional>

#include "app/model/app_model.h"
#include "app/shell/shell_command.h"

namespace tolva::qt {

// How a window runs one of the shell's commands: the command, with the switch's new value or the
// chosen pause length where it takes one.
using ShellCommandSink = std::function<void(app::ShellCommand command, bool on, double seconds)>;

// Runs the commands on the application delegate the model refers to; does nothing once the model
// or the delegate is gone.
ShellCommandSink delegateCommands(app::AppModel& model);

}  // namespace tolva::qt
