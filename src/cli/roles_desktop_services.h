#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/accessibility.h"
#include "platform/focus_tracker.h"
#include "platform/input_method_control.h"
#include "platform/input_source.h"
#include "platform/main_loop.h"
#include "platform/main_queue.h"
#include "platform/readiness.h"
#include "platform/secure_input.h"
#include "platform/secure_input_probe.h"
#include "platform/workspace.h"

// The remaining desktop services of the keyboard monitor, answered by the desktop roles: readiness
// for the permission, the secure-input probe, the kind of the current input method, the focused
// application as the front application, and the main loop as the main queue. A bridge until the
// monitor speaks the roles itself.
namespace tolva::cli {

class ReadinessTrust final : public platform::AccessibilityTrust {
public:
    explicit ReadinessTrust(platform::ReadinessCheck& readiness) : readiness_(readiness) {}
    bool isProcessTrusted() const override { return readiness_.check().canRun(); }

private:
    platform::ReadinessCheck& readiness_;
};

class ProbeSecureInput final : public platform::SecureInputLookup {
public:
    explicit ProbeSecureInput(platform::SecureInputProbe& probe) : probe_(probe) {}
    std::function<bool()> findSecureInputFunction() override {
        return [&probe = probe_] { return probe.isSecure(); };
    }

private:
    platform::SecureInputProbe& probe_;
};

class InputMethodSourceProbe final : public platform::InputSourceProbe {
public:
    explicit InputMethodSourceProbe(platform::InputMethodControl& methods) : methods_(methods) {}
    platform::InputSourceKind currentKeyboardSourceKind() const override;

private:
    platform::InputMethodControl& methods_;
};

class FocusWorkspace final : public platform::Workspace {
public:
    explicit FocusWorkspace(platform::FocusTracker& focus) : focus_(focus) {}
    std::optional<platform::RunningApplication> frontmostApplication() const override;
    [[nodiscard]] std::unique_ptr<platform::Observation> observeActivations(ActivationHandler onActivate) override;

    static std::optional<platform::RunningApplication> applicationOf(
        const std::optional<platform::FocusedApplication>& focused);

private:
    platform::FocusTracker& focus_;
};

class LoopMainQueue final : public platform::MainQueue {
public:
    explicit LoopMainQueue(platform::MainLoop& loop) : loop_(loop) {}
    void async(std::function<void()> work) override { loop_.post(std::move(work)); }
    void asyncAfter(double seconds, std::function<void()> work) override;

private:
    platform::MainLoop& loop_;
    std::vector<std::unique_ptr<platform::Timer>> timers_;
};

// The Chinese input method to switch to after a conversion: the first enabled Zhuyin (Bopomofo,
// chewing) method, else the first traditional Chinese one, else the first Chinese one; never a
// plain layout. Nothing when there is none.
std::optional<std::string> chineseInputMethod(const std::vector<platform::InputMethod>& methods);

}  // namespace tolva::cli
