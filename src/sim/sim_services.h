#pragma once

#include <cstddef>

#include "platform/readiness.h"
#include "platform/secure_input_probe.h"
#include "sim/input_source.h"

// The simulated desktop's simple switches: accessibility trust, secure
// keyboard entry and the kind of the current keyboard input source.
namespace tolva::sim {

// Whether the desktop lets this program watch the keys: as a readiness check, an untrusted process
// has one blocking issue.
class SimAccessibility final : public platform::ReadinessCheck {
public:
    static constexpr const char* kNotPermitted = "the simulated desktop does not let this program watch keys";

    bool isProcessTrusted() const { return trusted_; }
    platform::Readiness check() override {
        if (trusted_) return {};
        return {{{platform::ReadinessProblem::other, kNotPermitted, true}}};
    }
    void setTrusted(bool trusted) { trusted_ = trusted; }

private:
    bool trusted_ = true;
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
