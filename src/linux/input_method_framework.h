#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolva::linux_host {

// One keyboard source a framework offers.
struct FrameworkMethod {
    std::string identifier;              // "chewing", "keyboard-us", "xkb:us::eng"
    std::string name;                    // for people
    std::vector<std::string> languages;  // "zh_TW"; empty when unknown
    bool plainLayout = false;            // a keyboard layout, not a composing input method
    bool operator==(const FrameworkMethod&) const = default;
};

// An input-method framework reached over D-Bus (fcitx5, IBus).
class InputMethodFramework {
public:
    virtual ~InputMethodFramework() = default;
    virtual const char* name() const = 0;
    // Whether the framework still answers on its bus.
    virtual bool alive() = 0;
    // The current source's identifier; empty when the framework has none (no input context);
    // nothing when it does not answer.
    virtual std::optional<std::string> current() = 0;
    // The sources the user enabled, in the user's order.
    virtual std::vector<FrameworkMethod> enabled() = 0;
    // Asks for the source; true when reading back shows it current.
    virtual bool select(const std::string& identifier) = 0;
    virtual bool isPlainLayout(const std::string& identifier) const = 0;

protected:
    InputMethodFramework() = default;
};

}  // namespace tolva::linux_host
