#pragma once

namespace tolva::app {

// The shell's commands that the status panel and the settings window offer. The
// switches pass their new value, the pause-length choice the chosen length; the rest take nothing.
enum class ShellCommand {
    applyAutoConvert,
    applyPauseOnIdle,
    applyPauseSeconds,
    applySwitchToChineseIME,
    applyOpenAtLogin,
    convertNow,
    undoNow,
    showExplanation,
    openSettingsWindow,
    editExclusions,
    quit,
};

}  // namespace tolva::app
