/*
 * Wraps a weak reference to the model in a command callback, so a command sent after the model or
 * its delegate is gone does nothing.
 */
#include "qt/shell_command_sink.h"

#include "app/shell/app_delegate.h"

namespace tolva::qt {

ShellCommandSink delegateCommands(app::AppModel& model) {
    return [weakModel = model.weak_from_this()](app::ShellCommand command, bool on, double seconds) {
        const auto current = weakModel.lock();
        if (!current) return;
        if (const auto delegate = current->app()) delegate->perform(command, on, seconds);
    };
}

}  // namespace tolva::qt
