#pragma once

#include <span>
#include <vector>

#include "linux/handled_field_file.h"
#include "platform/key_source.h"

namespace tolva::x11 {

// Hands the focused field over to the fcitx5 module when it watches it: wraps the X11 key source
// and, while the module's handled-field file names a live fcitx5 with a focused field, passes every
// key straight to the application without telling the listener (the module converts there, or
// deliberately does not), so that nothing is converted twice. The run the listener was following
// ends when the hand-over starts.
class Fcitx5FieldHandoff final : public platform::KeySource, private platform::KeyListener {
public:
    // `inner` must outlive this object. Without a file (no runtime folder) nothing is handed over.
    Fcitx5FieldHandoff(platform::KeySource& inner, std::optional<linux_host::HandledFieldFile> file)
        : inner_(inner), file_(std::move(file)) {}

    bool start(platform::KeyListener& listener) override;
    void stop() override { inner_.stop(); }
    bool isRunning() const override { return inner_.isRunning(); }
    void keepOnly(std::span<const platform::KeyChord> chords) override { inner_.keepOnly(chords); }
    std::vector<platform::KeyChord> unclaimedChords() const override { return inner_.unclaimedChords(); }
    platform::Modifier editingModifier() const override { return inner_.editingModifier(); }

    // The module had the focused field at the last key.
    bool handedOver() const { return handedOver_; }

private:
    platform::KeyVerdict keyPressed(const platform::KeyEvent& event) override;
    void caretMayHaveMoved() override;

    platform::KeySource& inner_;
    std::optional<linux_host::HandledFieldFile> file_;
    platform::KeyListener* listener_ = nullptr;
    bool handedOver_ = false;
};

}  // namespace tolva::x11
