#pragma once

#include <fcitx/instance.h>

#include <string>
#include <string_view>
#include <vector>

#include "fcitx5/focused_field.h"
#include "platform/input_method_control.h"
#include "util/observers.h"

namespace tolva::fcitx5 {

// The input methods of fcitx5 itself, read in-process: the current one is that of the focused
// field (fcitx5 keeps one per field or per program, as the user configured), the enabled ones are
// those of the current group in the user's order. `keyboard-*` methods are plain layouts.
class Fcitx5InputMethods final : public platform::InputMethodControl {
public:
    Fcitx5InputMethods(fcitx::Instance& instance, const FocusedField& field) : instance_(instance), field_(field) {}

    platform::InputMethodKind currentKind() const override;
    std::string currentIdentifier() const override;
    std::vector<platform::InputMethod> enabledMethods() const override;
    bool select(std::string_view identifier) override;
    // The answers are read live from fcitx5; nothing to refresh.
    void refresh() override {}
    [[nodiscard]] util::Subscription observeChanges(std::function<void()> observer) override;

    // From fcitx5's events: the focused field's method, or the group, changed.
    void noteChange() { observers_.notify(); }

    static platform::InputMethodKind kindOf(std::string_view identifier);

private:
    fcitx::Instance& instance_;
    const FocusedField& field_;
    util::ObserverList<> observers_;
};

}  // namespace tolva::fcitx5
