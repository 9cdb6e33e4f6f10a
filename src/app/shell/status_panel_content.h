#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/shell/shell_command.h"

namespace tolva::app {

class AppModel;

// A titled on/off switch; changing it runs the command with the new value.
struct SwitchRow {
    std::string title;
    bool isOn = false;
    ShellCommand onChange = ShellCommand::applyAutoConvert;
    bool operator==(const SwitchRow&) const = default;
};

// One pause length offered as a button.
struct PauseChoice {
    double seconds = 0;
    std::string label;
    bool isCurrent = false;  // within 0.001 of the current length: tinted with the accent colour
    bool operator==(const PauseChoice&) const = default;
};

// The pause length: "停頓秒數" with the current length at the right, then one button per preset;
// choosing runs applyPauseSeconds with the button's value.
struct PauseSecondsRow {
    std::string title;
    double seconds = 0;
    std::string currentText;
    std::vector<PauseChoice> choices;
    bool operator==(const PauseSecondsRow&) const = default;
};

// A whole-row button with an optional shortcut text at the right. A disabled row ignores clicks.
struct MenuRow {
    std::string title;
    std::optional<std::string> shortcut;
    bool enabled = true;
    ShellCommand action = ShellCommand::convertNow;
    bool operator==(const MenuRow&) const = default;
};

struct Divider {
    bool operator==(const Divider&) const = default;
};

using StatusPanelRow = std::variant<SwitchRow, PauseSecondsRow, Divider, MenuRow>;

// The status panel's column, top to bottom: the switches (the pause length only while pause
// conversion is on), a divider, the four commands, a divider, and quit.
std::vector<StatusPanelRow> statusPanelContent(const AppModel& model);

// The pause-length buttons for the current length.
std::vector<PauseChoice> pauseChoices(double current);

// The rows as plain text, one per line (a pause row takes two), for printing.
std::string statusPanelText(const std::vector<StatusPanelRow>& rows);

}  // namespace tolva::app
