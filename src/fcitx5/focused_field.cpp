#include "fcitx5/focused_field.h"

namespace tolva::fcitx5 {

bool FocusedField::isPassword() const {
    const auto* inputContext = focused_.get();
    return inputContext && inputContext->capabilityFlags().testAny(fcitx::CapabilityFlag::PasswordOrSensitive);
}

void FocusedField::focusIn(fcitx::InputContext& inputContext) {
    if (focused_.get() == &inputContext) return;
    focused_ = inputContext.watch();
    // Back in the field that had the focus last (a global hotkey's grab takes the focus away and
    // gives it back around a key): the caret did not move, so nobody is told.
    if (last_.get() == &inputContext) return;
    last_ = inputContext.watch();
    observers_.notify(applicationOf(&inputContext));
}

void FocusedField::focusOut(fcitx::InputContext& inputContext) {
    if (focused_.get() != &inputContext) return;
    focused_.unwatch();
}

std::optional<platform::FocusedApplication> FocusedField::focusedApplication() const {
    return applicationOf(focused_.get());
}

util::Subscription FocusedField::observeFocus(Observer observer) { return observers_.add(std::move(observer)); }

std::optional<platform::FocusedApplication> FocusedField::applicationOf(const fcitx::InputContext* inputContext) {
    if (!inputContext || inputContext->program().empty()) return std::nullopt;
    return platform::FocusedApplication{inputContext->program(), inputContext->program(), 0};
}

}  // namespace tolva::fcitx5
