#include "fcitx5/input_context_keys.h"

#include "fcitx5/key_translation.h"
#include "fcitx5/output_mechanism.h"

namespace tolva::fcitx5 {
namespace {

// Clears the key being decided on every way out.
class CurrentKeyScope {
public:
    CurrentKeyScope(std::optional<platform::KeyEvent>& slot, bool& pass, const platform::KeyEvent& key)
        : slot_(slot), pass_(pass) {
        slot_ = key;
        pass_ = false;
    }
    ~CurrentKeyScope() { slot_.reset(); }
    CurrentKeyScope(const CurrentKeyScope&) = delete;
    CurrentKeyScope& operator=(const CurrentKeyScope&) = delete;

private:
    std::optional<platform::KeyEvent>& slot_;
    bool& pass_;
};

}  // namespace

bool InputContextKeys::start(platform::KeyListener& listener) {
    listener_ = &listener;
    return true;
}

void InputContextKeys::handle(fcitx::KeyEvent& event) {
    if (!listener_ || event.isRelease() || event.key().isModifier()) return;
    auto* inputContext = event.inputContext();
    if (!inputContext) return;
    // Keys can come before the focus event that announces their field.
    if (field_.inputContext() != inputContext && inputContext->hasFocus()) field_.focusIn(*inputContext);
    if (inputContext->capabilityFlags().testAny(fcitx::CapabilityFlag::PasswordOrSensitive)) return;

    const platform::KeyEvent key = translateKey(event.rawKey(), event.rawKey().code());
    const auto mechanism = outputMechanismFor(inputContext->capabilityFlags(), inputContext->frontend());
    if (mechanism == OutputMechanism::none) {
        // Nothing could be replaced in this field: its keys are not watched at all, so none is kept
        // and nothing converts; a space or Return, where a conversion would have been decided, says why.
        const bool decision = key.key == platform::KeyId::space || key.key == platform::KeyId::returnKey ||
                              key.key == platform::KeyId::keypadEnter;
        if (decision && unwatchedNotice_) unwatchedNotice_(key, *inputContext);
        return;
    }
    platform::KeyVerdict verdict;
    bool passAfterEdit;
    {
        CurrentKeyScope scope(current_, passCurrent_, key);
        verdict = listener_->keyPressed(key);
        passAfterEdit = passCurrent_;
    }
    if (passAfterEdit) return;
    if (verdict == platform::KeyVerdict::keep) {
        event.filterAndAccept();
        return;
    }
    const bool selfCommit = !key.text.empty() && mechanism == OutputMechanism::surroundingText &&
                            inputMethods_.currentKind() == platform::InputMethodKind::plainLayout;
    if (selfCommit) {
        inputContext->commitString(key.text);
        event.filterAndAccept();
    }
}

void InputContextKeys::handleReset(fcitx::InputContext& inputContext) {
    if (listener_ && field_.inputContext() == &inputContext) listener_->caretMayHaveMoved();
}

bool InputContextKeys::passCurrentKeyAfterEdit(const platform::KeyEvent& key) {
    if (!current_ || current_->key != key.key || current_->latin != key.latin) return false;
    passCurrent_ = true;
    return true;
}

}  // namespace tolva::fcitx5
