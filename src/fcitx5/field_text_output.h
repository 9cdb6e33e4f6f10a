#pragma once

#include <cstddef>
#include <string>

#include "fcitx5/focused_field.h"
#include "fcitx5/input_context_keys.h"
#include "platform/main_loop.h"
#include "platform/text_output.h"

namespace tolva::fcitx5 {

// Edits the focused field through fcitx5, by the mechanism its client supports (see
// OutputMechanism): delete-surrounding-text and a commit, or one commit of DEL characters and the
// text. An edit goes out at once, before the key being handled (if any) is answered; a client with
// neither mechanism, a password field or no focused field gets nothing and the edit fails with the
// reason.
class FieldTextOutput final : public platform::TextOutput {
public:
    FieldTextOutput(FocusedField& field, InputContextKeys& keys, platform::MainLoop& loop)
        : field_(field), keys_(keys), loop_(loop) {}

    void replaceBeforeCaret(const platform::TextEdit& edit, Completion done) override;
    bool isBusy() const override { return pending_ > 0; }

private:
    platform::EditResult apply(const platform::TextEdit& edit);

    FocusedField& field_;
    InputContextKeys& keys_;
    platform::MainLoop& loop_;
    std::size_t pending_ = 0;
};

}  // namespace tolva::fcitx5
