#pragma once

#include <cstddef>

#include "platform/readiness.h"
#include "platform/secure_input_probe.h"
#include "sim/input_source.h"

// The simulated desktop's simple switches: whether it lets this program watch
// the keys, secure keyboard entry and the kind of the current keyboard input
// source.
namespace tolva::sim {

// Whether the desktop lets this program watch the keys ("trust on|off" in a script): as a
// readiness check, a refusal is one blocking issue, said in the words the onboarding panel shows.
class SimKeyAccess final : public platform::ReadinessCheck {
public:
    static constexpr const char* kRefused = "這個桌面不讓程式監聽按鍵";

    bool isAllowed() const { return allowed_; }
    platform::Readiness check() override {
        if (allowed_) return {};
        return {{{platform::ReadinessProblem::other, kRefused, true}}};
    }
    void setAllowed(bool allowed) { allowed_ = allowed; }

private:
    bool allowed_ = true;
};

class SimSecureInput final : public platform::SecureInputProbe {
public:
    bool isSecure() override { return available_ && on_; }
    bool probeNow() override {
        ++probes_;
        return isSecure();
    }
    std::size_t probes() const { return probes_; }

    void setOn(bool on) { on_ = on; }
    bool isOn() const { return on_; }
    // Whether the desktop offers the probe at all.
    void setAvailable(bool available) { available_ = available; }

private:
    bool on_ = false;
    bool available_ = true;
    std::size_t probes_ = 0;
};

class SimInputSource final : public InputSourceProbe {
public:
    InputSourceKind currentKeyboardSourceKind() const override { return kind_; }
    void setKind(InputSourceKind kind) { kind_ = kind; }

private:
    InputSourceKind kind_ = InputSourceKind::keyboardLayout;
};

}  // namespace tolva::sim
