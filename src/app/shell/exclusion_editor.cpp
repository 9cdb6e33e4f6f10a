#include "app/shell/exclusion_editor.h"

#include "app/model/own_application.h"
#include "app/shell/exclusion_text.h"

namespace tolva::app {

ExclusionEditor::ExclusionEditor(SettingsStore& settings, Services services)
    : settings_(settings), services_(services) {}

void ExclusionEditor::show() {
    const auto front = services_.workspace.frontmostApplication();
    pendingFront_ = front ? front->bundleIdentifier : std::nullopt;
    const auto stored = settings_.defaults().stringArray(SettingsStore::kExcludedBundleIDsKey);
    text_ = exclusionText(stored.value_or(std::vector<std::string>{}));
    services_.application.activate(platform::ActivationOptions::none);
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

void ExclusionEditor::setText(std::string text) { text_ = std::move(text); }

void ExclusionEditor::hide() {
    visible_ = false;
    key_ = false;
    observers_.notify();
}

}  // namespace tolva::app
