#pragma once

#include <fcitx/event.h>
#include <fcitx/inputcontext.h>

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "fcitx5/focused_field.h"
#include "platform/input_method_control.h"
#include "platform/key_source.h"

namespace tolva::fcitx5 {

// The keys typed into the focused field, taken from fcitx5 before the input method sees them.
// Inside the framework every key of the field can be kept from the client.
//
// Password fields are never watched: their keys are not reported at all. Neither are those of a
// field that the module could not edit (no surrounding text, no terminal): nothing converts there. In a client with
// surrounding text, while a plain keyboard layout is active, every key that types text and that
// the listener lets pass is committed by the module itself instead of being handed back: handed-back
// keys and committed replacements can reach such a client out of order when typed fast.
class InputContextKeys final : public platform::KeySource {
public:
    InputContextKeys(FocusedField& field, const platform::InputMethodControl& inputMethods)
        : field_(field), inputMethods_(inputMethods) {}

    // Told about a space or Return typed in a field that cannot be edited (see OutputMechanism::none),
    // whose keys are therefore not watched.
    using UnwatchedNotice = std::function<void(const platform::KeyEvent& key, fcitx::InputContext& inputContext)>;
    void setUnwatchedNotice(UnwatchedNotice notice) { unwatchedNotice_ = std::move(notice); }

    // A key event of an input context, from fcitx5.
    void handle(fcitx::KeyEvent& event);
    // The field reported a reset: the caret may have moved without a key.
    void handleReset(fcitx::InputContext& inputContext);

    // Called while the listener decides on a key: when `key` is that key, it reaches the client
    // after whatever was committed meanwhile, whatever the listener answers. False otherwise.
    bool passCurrentKeyAfterEdit(const platform::KeyEvent& key);

    bool start(platform::KeyListener& listener) override;
    void stop() override { listener_ = nullptr; }
    bool isRunning() const override { return listener_ != nullptr; }
    // Any key of the focused field can be kept.
    void keepOnly(std::span<const platform::KeyChord>) override {}
    std::vector<platform::KeyChord> unclaimedChords() const override { return {}; }

private:
    FocusedField& field_;
    const platform::InputMethodControl& inputMethods_;
    platform::KeyListener* listener_ = nullptr;
    // The key the listener is deciding on, while it does.
    std::optional<platform::KeyEvent> current_;
    bool passCurrent_ = false;
    UnwatchedNotice unwatchedNotice_;
};

}  // namespace tolva::fcitx5
