#pragma once

#include <memory>
#include <vector>

#include <fcitx/addoninstance.h>
#include <fcitx/instance.h>

namespace tolva::fcitx5 {

// The module inside fcitx5: watches the key events of every input context before the input
// method sees them.
class TolvaAddon final : public fcitx::AddonInstance {
public:
    explicit TolvaAddon(fcitx::Instance* instance);
    ~TolvaAddon() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tolva::fcitx5
