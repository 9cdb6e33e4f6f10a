#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/input_method_control.h"
#include "sim/sim_input_sources.h"
#include "sim/sim_services.h"

namespace tolva::sim {

// The simulated desktop's input sources (SimInputSources) as input methods: the enabled,
// selectable keyboard sources with an id, a keyboard layout as a plain layout and every other type
// as an input method. Selecting one selects it desktop-wide (recorded as "system ID"); the kind of
// the current source is the desktop's input-source switch.
class SimInputSourceMethods final : public platform::InputMethodControl {
public:
    SimInputSourceMethods(SimInputSources& sources, SimInputSource& state) : sources_(sources), state_(state) {}

    platform::InputMethodKind currentKind() const override;
    std::string currentIdentifier() const override;
    std::vector<platform::InputMethod> enabledMethods() const override;
    bool select(std::string_view identifier) override;
    void refresh() override {}
    [[nodiscard]] util::Subscription observeChanges(std::function<void()> observer) override {
        (void)observer;
        return {};
    }

private:
    SimInputSources& sources_;
    SimInputSource& state_;
};

}  // namespace tolva::sim
