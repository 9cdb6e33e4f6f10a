/*
 * Holds the state of the exclusion list window: its text, its visibility and the application that
 * may be added. show() loads the stored list, edits change only the text, and save() writes the
 * parsed result back before hiding.
 */
#include "app/shell/exclusion_editor.h"

#include "app/model/own_application.h"
#include "app/shell/exclusion_text.h"

namespace tolva::app {

ExclusionEditor::ExclusionEditor(SettingsStore& settings, FrontIdentifier frontIdentifier)
    : settings_(settings), frontIdentifier_(std::move(frontIdentifier)) {}

void ExclusionEditor::show() {
    // Read once here, so addFront() offers this application even if another comes to the front
    // while the window is up.
    pendingFront_ = frontIdentifier_ ? frontIdentifier_() : std::nullopt;
    const auto stored = settings_.defaults().stringArray(SettingsStore::kExcludedBundleIDsKey);
    text_ = exclusionText(stored.value_or(std::vector<std::string>{}));
    visible_ = true;
    key_ = true;
    observers_.notify();
}

void ExclusionEditor::addFront() {
    if (!pendingFront_ || isOwnApplication(*pendingFront_)) return;
    auto added = exclusionTextAdding(text_, *pendingFront_);
    if (!added) return;
    text_ = std::move(*added);
    observers_.notify();
}

void ExclusionEditor::save() {
    settings_.setStringArray(SettingsStore::kExcludedBundleIDsKey, exclusionsFromText(text_));
    hide();
}

void ExclusionEditor::close() { hide(); }

// Observers are not notified, since the change comes from the text area itself.
void ExclusionEditor::setText(std::string text) { text_ = std::move(text); }

void ExclusionEditor::hide() {
    visible_ = false;
    key_ = false;
    observers_.notify();
}

}  // namespace tolva::app
