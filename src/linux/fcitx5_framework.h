#pragma once

#include <map>
#include <memory>
#include <string>

#include "linux/dbus_connection.h"
#include "linux/input_method_framework.h"

namespace tolva::linux_host {

// fcitx5 through its controller object (org.fcitx.Fcitx5, /controller,
// org.fcitx.Fcitx.Controller1) on the session bus. Its answers describe the most recently focused
// input context. The list of available methods (hundreds, 10 ms a call) is read once and kept.
class Fcitx5Framework final : public InputMethodFramework {
public:
    static constexpr const char* kService = "org.fcitx.Fcitx5";

    // Nothing when fcitx5 does not own its name on the bus (calling it then could start one).
    static std::unique_ptr<Fcitx5Framework> connect(DbusConnection& bus);

    const char* name() const override { return "fcitx5"; }
    bool alive() override;
    std::optional<std::string> current() override;
    std::vector<FrameworkMethod> enabled() override;
    bool select(const std::string& identifier) override;
    bool isPlainLayout(const std::string& identifier) const override;

private:
    explicit Fcitx5Framework(DbusConnection& bus) : bus_(bus) {}
    void loadAvailable();

    DbusConnection& bus_;
    bool availableLoaded_ = false;
    std::map<std::string, FrameworkMethod> available_;
};

}  // namespace tolva::linux_host
