/*
 * Describes the settings form as data taken from the model, and can print that description as
 * text. Each control is one alternative of a variant, so the printing visits it with an overload
 * per kind. Switches and buttons carry the command they stand for; nothing is run here.
 */
#include "app/shell/settings_view_content.h"

#include "app/model/app_model.h"
#include "app/model/settings_store.h"

namespace tolva::app {

namespace {

// The selected index is taken before the option is appended, when the list's size equals the
// position the option will get: a match on the third preset is seen with two options in the list,
// giving index 2.
PauseSecondsChoice pauseSecondsChoice(double current) {
    PauseSecondsChoice choice;
    choice.title = "停頓秒數";
    for (double preset : SettingsStore::pauseSecondsPresets) {
        // Selected by equal value, as a picker bound to the stored length does.
        if (preset == current) choice.selected = choice.options.size();
        choice.options.push_back({preset, SettingsStore::formatPauseSeconds(preset)});
    }
    return choice;
}

struct ControlText {
    std::string& text;

    void operator()(const SwitchRow& row) const { text += row.title + (row.isOn ? " [on]\n" : " [off]\n"); }
    void operator()(const PauseSecondsChoice& choice) const {
        text += choice.title + ":";
        for (std::size_t i = 0; i < choice.options.size(); ++i) {
            const std::string& label = choice.options[i].label;
            // An empty selection equals no index, so a length outside the presets prints without
            // brackets.
            text += choice.selected == i ? " [" + label + "]" : " " + label;
        }
        text += '\n';
    }
    void operator()(const FormButton& button) const {
        text += button.title;
        if (button.shortcut) {
            text += " ";
            if (button.shortcut->control) text += "Ctrl+";
            if (button.shortcut->alt) text += "Alt+";
            // Shifts a lower-case letter to upper case: 'z' is 122 - 97 + 65 = 90, 'Z'. The key
            // must be a letter from a to z for this to hold.
            text += static_cast<char>(button.shortcut->key - 'a' + 'A');
        }
        if (!button.enabled) text += " (off)";
        text += '\n';
    }
};

}  // namespace

SettingsViewContent settingsViewContent(const AppModel& model) {
    std::vector<SettingsControl> settings;
    settings.emplace_back(SwitchRow{"雙空白轉換", model.autoConvert(), ShellCommand::applyAutoConvert});
    settings.emplace_back(SwitchRow{"停頓轉換", model.pauseOnIdle(), ShellCommand::applyPauseOnIdle});
    // With pause conversion off the row is left out altogether, so the rows after it move up; a
    // control's position in the section is not fixed.
    if (model.pauseOnIdle()) settings.emplace_back(pauseSecondsChoice(model.pauseSeconds()));
    settings.emplace_back(
        SwitchRow{"轉完後切中文輸入法", model.switchToChineseIME(), ShellCommand::applySwitchToChineseIME});
    settings.emplace_back(SwitchRow{"登入時啟動", model.openAtLogin(), ShellCommand::applyOpenAtLogin});

    std::vector<SettingsControl> conversion;
    conversion.emplace_back(FormButton{"手動轉換", KeyboardShortcut{'c', true, true}, true, ShellCommand::convertNow});
    // The undo button is always listed but enabled only while the model has something to undo, so
    // this section keeps its two rows.
    conversion.emplace_back(
        FormButton{"還原上一筆", KeyboardShortcut{'z', true, true}, model.canUndo(), ShellCommand::undoNow});

    std::vector<SettingsControl> shortcuts;
    shortcuts.emplace_back(FormButton{"顯示說明…", std::nullopt, true, ShellCommand::showExplanation});
    shortcuts.emplace_back(FormButton{"編輯排除清單…", std::nullopt, true, ShellCommand::editExclusions});

    return SettingsViewContent{"Tolva", {std::move(settings), std::move(conversion), std::move(shortcuts)}};
}

std::string settingsViewText(const SettingsViewContent& content) {
    std::string text = content.title + "\n";
    for (const auto& section : content.sections) {
        // The line break comes before each section, which also sets the first one apart from the
        // title.
        text += '\n';
        for (const SettingsControl& control : section) std::visit(ControlText{text}, control);
    }
    return text;
}

}  // namespace tolva::app
