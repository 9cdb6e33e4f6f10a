#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/shell/shell_command.h"
#include "app/shell/status_panel_content.h"

namespace tolva::app {

class AppModel;

// A choice among the pause lengths. The option equal to the current length is selected; when the
// length is none of them, no option is.
struct PauseSecondsChoice {
    std::string title;
    struct Option {
        double seconds = 0;
        std::string label;
        bool operator==(const Option&) const = default;
    };
    std::vector<Option> options;
    std::optional<std::size_t> selected;
    bool operator==(const PauseSecondsChoice&) const = default;
};

// A keyboard shortcut of a button: Ctrl and Alt with a letter, written "Ctrl+Alt+Z".
struct KeyboardShortcut {
    char key = 0;
    bool control = false;
    bool alt = false;
    bool operator==(const KeyboardShortcut&) const = default;
};

struct FormButton {
    std::string title;
    std::optional<KeyboardShortcut> shortcut;
    bool enabled = true;
    ShellCommand action = ShellCommand::convertNow;
    bool operator==(const FormButton&) const = default;
};

using SettingsControl = std::variant<SwitchRow, PauseSecondsChoice, FormButton>;

// The settings window's form: titled "Tolva", at least 480 x 380 points, three sections without
// headers: the settings, the two conversion commands, and the two shortcuts.
struct SettingsViewContent {
    static constexpr double kMinimumWidth = 480;
    static constexpr double kMinimumHeight = 380;
    std::string title;
    std::vector<std::vector<SettingsControl>> sections;
    bool operator==(const SettingsViewContent&) const = default;
};

// The form for the model's current values; the pause-length choice only while pause conversion is
// on.
SettingsViewContent settingsViewContent(const AppModel& model);

// The form as plain text, one control per line and a blank line between sections, for printing.
std::string settingsViewText(const SettingsViewContent& content);

}  // namespace tolva::app
