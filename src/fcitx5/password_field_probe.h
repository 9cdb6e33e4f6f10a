#pragma once

#include "fcitx5/focused_field.h"
#include "platform/secure_input_probe.h"

namespace tolva::fcitx5 {

// Secure input inside fcitx5: the focused field is a password (or sensitive) field. The answer is
// read from the field's capabilities, which the client keeps current, so it is never stale.
class PasswordFieldProbe final : public platform::SecureInputProbe {
public:
    explicit PasswordFieldProbe(const FocusedField& field) : field_(field) {}

    bool isSecure() override { return field_.isPassword(); }
    bool probeNow() override { return field_.isPassword(); }

private:
    const FocusedField& field_;
};

}  // namespace tolva::fcitx5
