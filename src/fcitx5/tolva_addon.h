#pragma once

#include <memory>

#include <fcitx/addoninstance.h>
#include <fcitx/instance.h>

namespace tolva::fcitx5 {

// The module inside fcitx5: runs the keyboard monitor over the fields of fcitx5's clients. It
// watches every key before the input method sees it, follows the focused field, and publishes
// which field it watches for the X11 monitor. It shares the settings file and the event log with
// `tolva run`.
class TolvaAddon final : public fcitx::AddonInstance {
public:
    explicit TolvaAddon(fcitx::Instance* instance);
    ~TolvaAddon() override;
    TolvaAddon(const TolvaAddon&) = delete;
    TolvaAddon& operator=(const TolvaAddon&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tolva::fcitx5
