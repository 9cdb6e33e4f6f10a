#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tolva::sim {

// A running application as the workspace describes it.
struct RunningApplication {
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    std::int32_t processIdentifier = 0;
    bool operator==(const RunningApplication&) const = default;
};

// Keeps an observation alive; destroying it ends the observation.
class Observation {
public:
    virtual ~Observation() = default;

protected:
    Observation() = default;
};

// The desktop's applications.
class Workspace {
public:
    virtual ~Workspace() = default;

    virtual std::optional<RunningApplication> frontmostApplication() const = 0;

    // Calls `onActivate` on the main queue each time an application becomes
    // frontmost, with that application (absent when the notice names none).
    using ActivationHandler = std::function<void(const std::optional<RunningApplication>& application)>;
    [[nodiscard]] virtual std::unique_ptr<Observation> observeActivations(ActivationHandler onActivate) = 0;

protected:
    Workspace() = default;
};

}  // namespace tolva::sim
