#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/event.h"
#include "sim/sim_event.h"
#include "sim/text_field.h"

namespace tolva::sim {

// A key press as the application received it.
struct ReceivedKey {
    std::uint16_t keyCode = 0;
    std::string text;  // UTF-8
    EventFlags flags = 0;
    std::int64_t userData = 0;
    bool operator==(const ReceivedKey&) const = default;
};

// An application of the simulated desktop with one focused text field.
class SimApplication {
public:
    SimApplication(std::optional<std::string> bundleIdentifier, std::string name, std::int32_t processIdentifier)
        : bundleIdentifier_(std::move(bundleIdentifier)), name_(std::move(name)), pid_(processIdentifier) {}

    const std::optional<std::string>& bundleIdentifier() const { return bundleIdentifier_; }
    const std::string& name() const { return name_; }
    std::int32_t processIdentifier() const { return pid_; }

    TextField& field() { return field_; }
    const TextField& field() const { return field_; }

    // Every key-down event that reached the application, in order.
    const std::vector<ReceivedKey>& received() const { return received_; }
    std::size_t returnsReceived() const { return returns_; }

    // Handles an event that passed every tap: key-downs edit the field as a
    // text field does, a mouse click moves the caret, the rest is ignored.
    void receive(const SimEvent& event);

private:
    void receiveKeyDown(const SimEvent& event);

    std::optional<std::string> bundleIdentifier_;
    std::string name_;
    std::int32_t pid_;
    TextField field_;
    std::vector<ReceivedKey> received_;
    std::size_t returns_ = 0;
};

}  // namespace tolva::sim
