#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/running_applications.h"

namespace tolva::platform {

// Whether the application shows in the Dock and has a menu bar.
enum class ActivationPolicy {
    regular,     // Dock icon and menu bar
    accessory,   // neither, but may show windows
    prohibited,  // neither, and no windows
};

// This process as a desktop application.
class Application {
public:
    virtual ~Application() = default;

    virtual std::int32_t processIdentifier() const = 0;
    // The command-line arguments, the program's path first.
    virtual std::vector<std::string> arguments() const = 0;

    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    // Brings this application to the front.
    virtual void activate(ActivationOptions options) = 0;
    // Asks the application to quit: the delegate's shut-down runs, then the process ends.
    virtual void terminate() = 0;
    // The text on the Dock icon; nothing removes it.
    virtual void setDockBadge(const std::optional<std::string>& label) = 0;

protected:
    Application() = default;
};

}  // namespace tolva::platform
