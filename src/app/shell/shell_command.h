#pragma once

namespace tolva::app {

// The application delegate's commands that the status panel and the settings window offer. The
// switches pass their new value, the pause-length choice the chosen length; the rest take nothing.
enum class ShellCommand {
    applyAutoConvert,
    applyPauseOnIdle,
    applyPauseSeconds,
    applySwitchToChineseIME,
    applyOpenAtLogin,
    convertNow,
    undoNow,
    openAccessibility,
    openSettingsWindow,
    editExclusions,
    quit,
};

}  // namespace tolva::app
