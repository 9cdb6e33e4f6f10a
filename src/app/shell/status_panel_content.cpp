#include "app/shell/status_panel_content.h"

#include "app/model/app_model.h"
#include "app/model/settings_store.h"

namespace tolva::app {

std::vector<PauseChoice> pauseChoices(double current) {
    std::vector<PauseChoice> choices;
    choices.reserve(SettingsStore::pauseSecondsPresets.size());
    for (double preset : SettingsStore::pauseSecondsPresets) {
        choices.push_back(
            {preset, SettingsStore::formatPauseSeconds(preset), SettingsStore::isSamePauseLength(preset, current)});
    }
    return choices;
}

std::vector<StatusPanelRow> statusPanelContent(const AppModel& model) {
    std::vector<StatusPanelRow> rows;
    rows.emplace_back(SwitchRow{"雙空白轉換", model.autoConvert(), ShellCommand::applyAutoConvert});
    rows.emplace_back(SwitchRow{"停頓轉換", model.pauseOnIdle(), ShellCommand::applyPauseOnIdle});
    if (model.pauseOnIdle()) {
        rows.emplace_back(PauseSecondsRow{"停頓秒數", model.pauseSeconds(),
                                          SettingsStore::formatPauseSeconds(model.pauseSeconds()),
                                          pauseChoices(model.pauseSeconds())});
    }
    rows.emplace_back(
        SwitchRow{"轉完後切中文輸入法", model.switchToChineseIME(), ShellCommand::applySwitchToChineseIME});
    rows.emplace_back(SwitchRow{"登入時啟動", model.openAtLogin(), ShellCommand::applyOpenAtLogin});
    rows.emplace_back(Divider{});
    rows.emplace_back(MenuRow{"手動轉換", "Ctrl+Alt+C", true, ShellCommand::convertNow});
    rows.emplace_back(MenuRow{"還原上一筆", "Ctrl+Alt+Z", model.canUndo(), ShellCommand::undoNow});
    rows.emplace_back(MenuRow{"顯示說明…", std::nullopt, true, ShellCommand::showExplanation});
    rows.emplace_back(MenuRow{"設定…", std::nullopt, true, ShellCommand::openSettingsWindow});
    rows.emplace_back(Divider{});
    rows.emplace_back(MenuRow{"結束 Tolva", "Ctrl+Q", true, ShellCommand::quit});
    return rows;
}

namespace {

struct RowText {
    std::string& text;

    void operator()(const SwitchRow& row) const { text += row.title + (row.isOn ? " [on]\n" : " [off]\n"); }
    void operator()(const PauseSecondsRow& row) const {
        text += row.title + " " + row.currentText + "\n ";
        for (const PauseChoice& choice : row.choices) {
            text += choice.isCurrent ? " [" + choice.label + "]" : " " + choice.label;
        }
        text += '\n';
    }
    void operator()(const Divider&) const { text += "---\n"; }
    void operator()(const MenuRow& row) const {
        text += row.title;
        if (row.shortcut) text += " " + *row.shortcut;
        if (!row.enabled) text += " (off)";
        text += '\n';
    }
};

}  // namespace

std::string statusPanelText(const std::vector<StatusPanelRow>& rows) {
    std::string text;
    for (const StatusPanelRow& row : rows) std::visit(RowText{text}, row);
    return text;
}

}  // namespace tolva::app
