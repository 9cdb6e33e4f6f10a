#pragma once

#include <memory>
#include <optional>
#include <string>

#include "linux/dbus_connection.h"
#include "linux/input_method_framework.h"

namespace tolva::linux_host {

// IBus through its own bus (org.freedesktop.IBus at /org/freedesktop/IBus). The engine is global:
// GlobalEngine is the current source, SetGlobalEngine selects one.
class IbusFramework final : public InputMethodFramework {
public:
    // The address of the IBus bus of `display` (":0"): $IBUS_ADDRESS, else the address file IBus
    // writes for the display ($XDG_CONFIG_HOME/ibus/bus/<machine-id>-unix-<number>) when its daemon
    // still runs. Nothing when IBus does not run.
    static std::optional<std::string> findAddress(const std::string& display);
    // Nothing when IBus does not run for the display.
    static std::unique_ptr<IbusFramework> connect(const std::string& display);

    const char* name() const override { return "ibus"; }
    bool alive() override;
    std::optional<std::string> current() override;
    std::vector<FrameworkMethod> enabled() override;
    bool select(const std::string& identifier) override;
    bool isPlainLayout(const std::string& identifier) const override;

private:
    explicit IbusFramework(std::unique_ptr<DbusConnection> bus) : bus_(std::move(bus)) {}
    std::optional<FrameworkMethod> globalEngine();
    std::unique_ptr<DbusConnection> bus_;
};

}  // namespace tolva::linux_host
