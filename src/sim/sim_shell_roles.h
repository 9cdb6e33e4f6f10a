#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/autostart.h"
#include "platform/desktop_roles.h"
#include "platform/readiness.h"
#include "platform/single_instance.h"
#include "sim/memory_preferences_store.h"
#include "sim/sim_desktop.h"
#include "sim/sim_main_queue.h"
#include "sim/sim_shell_recorders.h"
#include "sim/sim_wall_clock.h"

// The simulated desktop's roles for the application shell: autostart, the one-instance lock, a
// readiness check the test sets, and the shell's roles put together.
namespace tolva::sim {

// Starting at login: a switch, with an error to report instead when one is set.
class SimAutostart final : public platform::Autostart {
public:
    bool isEnabled() const override { return enabled_; }
    platform::AutostartChange enable() override { return change(true, enableCalls_); }
    platform::AutostartChange disable() override { return change(false, disableCalls_); }

    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Every change fails with this error while it is set.
    void setFailure(std::optional<std::string> error) { failure_ = std::move(error); }
    std::size_t enableCalls() const { return enableCalls_; }
    std::size_t disableCalls() const { return disableCalls_; }

private:
    platform::AutostartChange change(bool enabled, std::size_t& calls) {
        ++calls;
        if (failure_) return {failure_};
        enabled_ = enabled;
        return {};
    }

    bool enabled_ = false;
    std::optional<std::string> failure_;
    std::size_t enableCalls_ = 0;
    std::size_t disableCalls_ = 0;
};

// The one-instance lock of a desktop, shared by the processes started on it.
struct SimInstanceLock {
    class SimSingleInstance* holder = nullptr;
};

// One process's claim on the lock. A claim while another holds it asks the holder to come forward
// (its handler runs on the main queue).
class SimSingleInstance final : public platform::SingleInstance {
public:
    SimSingleInstance(SimInstanceLock& lock, SimMainQueue& queue) : lock_(lock), queue_(queue) {}
    ~SimSingleInstance() override { release(); }
    SimSingleInstance(const SimSingleInstance&) = delete;
    SimSingleInstance& operator=(const SimSingleInstance&) = delete;

    platform::InstanceClaim claim() override {
        ++claims_;
        if (failure_) return platform::InstanceClaim::failed;
        if (lock_.holder == nullptr || lock_.holder == this) {
            lock_.holder = this;
            return platform::InstanceClaim::claimed;
        }
        lock_.holder->askToComeForward();
        return platform::InstanceClaim::alreadyRunning;
    }
    void release() override {
        if (lock_.holder == this) lock_.holder = nullptr;
    }
    std::string failure() const override { return failure_.value_or(std::string()); }
    void onActivationRequest(std::function<void()> handler) override { *handler_ = std::move(handler); }

    // Another start of the program asks this process to come forward; the request reaches the
    // handler on the main queue.
    void askToComeForward() {
        ++activationRequests_;
        // The request reaches the handler only while this process's claim object lives.
        queue_.async([weakHandler = std::weak_ptr<std::function<void()>>(handler_)] {
            const auto handler = weakHandler.lock();
            if (handler && *handler) (*handler)();
        });
    }

    bool holds() const { return lock_.holder == this; }
    std::size_t claims() const { return claims_; }
    std::size_t activationRequests() const { return activationRequests_; }
    // Claims fail with this reason while it is set.
    void setFailure(std::optional<std::string> reason) { failure_ = std::move(reason); }

private:
    SimInstanceLock& lock_;
    SimMainQueue& queue_;
    std::shared_ptr<std::function<void()>> handler_ = std::make_shared<std::function<void()>>();
    std::optional<std::string> failure_;
    std::size_t claims_ = 0;
    std::size_t activationRequests_ = 0;
};

// Whatever readiness the test sets (ready by default); counts the checks.
class SimReadiness final : public platform::ReadinessCheck {
public:
    platform::Readiness check() override {
        ++checks_;
        return readiness_;
    }
    void set(platform::Readiness readiness) { readiness_ = std::move(readiness); }
    std::size_t checks() const { return checks_; }

private:
    platform::Readiness readiness_;
    std::size_t checks_ = 0;
};

// The roles of one process of the application on a simulated desktop: the desktop's monitor roles
// with this readiness check, and the shell's own. The preferences, the autostart switch and the
// instance lock are shared with other processes (they must outlive this). When `monitor` is given,
// those roles serve the monitor instead, readiness check included (they must outlive this too).
class SimShellRoles {
public:
    SimShellRoles(SimDesktop& desktop, MemoryPreferencesStore& preferences, SimAutostart& autostart,
                  SimInstanceLock& lock, std::optional<platform::MonitorRoles> monitor = std::nullopt)
        : desktop_(desktop),
          preferences_(preferences),
          autostart_(autostart),
          instance_(lock, desktop.mainQueue()),
          wallClock_(desktop.clock(), SimDesktop::kStartUptime),
          monitor_(monitor) {}
    SimShellRoles(const SimShellRoles&) = delete;
    SimShellRoles& operator=(const SimShellRoles&) = delete;

    platform::ShellRoles roles() {
        if (monitor_) return {*monitor_, autostart_, instance_, preferences_, wallClock_, systemLog_, urls_};
        const platform::MonitorRoles d = desktop_.monitorRoles();
        const platform::MonitorRoles monitor{d.loop,  d.clock,        d.keys,        d.text,
                                             d.focus, d.inputMethods, d.secureInput, readiness_};
        return {monitor, autostart_, instance_, preferences_, wallClock_, systemLog_, urls_};
    }

    // The readiness the monitor sees unless other monitor roles were given.
    SimReadiness& readiness() { return readiness_; }
    SimSingleInstance& instance() { return instance_; }
    SimSystemLog& systemLog() { return systemLog_; }
    SimUrlOpener& urls() { return urls_; }

private:
    SimDesktop& desktop_;
    MemoryPreferencesStore& preferences_;
    SimAutostart& autostart_;
    SimSingleInstance instance_;
    SimReadiness readiness_;
    SimWallClock wallClock_;
    SimSystemLog systemLog_;
    SimUrlOpener urls_;
    std::optional<platform::MonitorRoles> monitor_;
};

}  // namespace tolva::sim
