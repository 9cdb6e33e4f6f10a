#pragma once

#include <cstddef>
#include <functional>

#include "platform/accessibility.h"
#include "platform/input_source.h"
#include "platform/secure_input.h"

// The simulated desktop's simple switches: accessibility trust, secure
// keyboard entry and the kind of the current keyboard input source.
namespace tolva::sim {

class SimAccessibility final : public platform::AccessibilityTrust {
public:
    bool isProcessTrusted() const override { return trusted_; }
    void setTrusted(bool trusted) { trusted_ = trusted; }

private:
    bool trusted_ = true;
};

class SimSecureInput final : public platform::SecureInputLookup {
public:
    std::function<bool()> findSecureInputFunction() override {
        ++lookups_;
        if (!available_) return {};
        return [this] { return on_; };
    }
    void setOn(bool on) { on_ = on; }
    bool isOn() const { return on_; }
    // Whether the desktop offers the probe at all.
    void setAvailable(bool available) { available_ = available; }
    std::size_t lookups() const { return lookups_; }

private:
    bool on_ = false;
    bool available_ = true;
    std::size_t lookups_ = 0;
};

class SimInputSource final : public platform::InputSourceProbe {
public:
    platform::InputSourceKind currentKeyboardSourceKind() const override { return kind_; }
    void setKind(platform::InputSourceKind kind) { kind_ = kind; }

private:
    platform::InputSourceKind kind_ = platform::InputSourceKind::keyboardLayout;
};

}  // namespace tolva::sim
