#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/input_method_control.h"
#include "sim/sim_services.h"
#include "util/observers.h"

namespace tolva::sim {

// The input methods of the simulated desktop: an ordered list of enabled methods, one of them
// current. The kind of the current source is the desktop's input-source switch (SimInputSource),
// so a test may also just flip that; selecting a method sets the switch to the method's kind.
// Every successful selection is recorded.
class SimInputMethods final : public platform::InputMethodControl {
public:
    explicit SimInputMethods(SimInputSource& source) : source_(source) {}

    void addMethod(platform::InputMethod method) { methods_.push_back(std::move(method)); }
    void clearMethods() { methods_.clear(); }
    // Makes the method current without recording a selection; false when unknown.
    bool setCurrent(std::string_view identifier);
    // While set, select() is refused as when the framework does not answer.
    void setRefusing(bool refusing) { refusing_ = refusing; }
    const std::vector<std::string>& selections() const { return selections_; }
    std::size_t refreshes() const { return refreshes_; }

    platform::InputMethodKind currentKind() const override;
    std::string currentIdentifier() const override { return current_; }
    std::vector<platform::InputMethod> enabledMethods() const override { return methods_; }
    bool select(std::string_view identifier) override;
    void refresh() override { ++refreshes_; }
    [[nodiscard]] util::Subscription observeChanges(std::function<void()> observer) override {
        return observers_.add(std::move(observer));
    }

private:
    SimInputSource& source_;
    std::vector<platform::InputMethod> methods_;
    std::string current_;
    bool refusing_ = false;
    std::vector<std::string> selections_;
    std::size_t refreshes_ = 0;
    util::ObserverList<> observers_;
};

}  // namespace tolva::sim
