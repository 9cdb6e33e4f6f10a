#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/main_loop.h"
#include "platform/single_instance.h"

namespace tolva::linux_host {

// One instance per user and display: an exclusive lock (flock) on
// <runtime folder>/tolva-<display>.lock, which the kernel releases when the process ends, a crash
// included, and a socket beside it, tolva-<display>.sock, on which the instance listens for a later
// launch asking it to come forward. Only connections from the same user are heard.
//
// The runtime folder is $XDG_RUNTIME_DIR when it is set; else /tmp/tolva-<uid>, created private
// (mode 0700) and refused when it belongs to someone else or is a symbolic link.
class RuntimeInstanceLock final : public platform::SingleInstance {
public:
    // `key` names what the instance is unique for: the display (":0"); `loop` runs the listener.
    RuntimeInstanceLock(platform::MainLoop& loop, std::string key, std::optional<std::string> folder = {});
    ~RuntimeInstanceLock() override;
    RuntimeInstanceLock(const RuntimeInstanceLock&) = delete;
    RuntimeInstanceLock& operator=(const RuntimeInstanceLock&) = delete;

    platform::InstanceClaim claim() override;
    void release() override;
    std::string failure() const override { return failure_; }
    void onActivationRequest(std::function<void()> handler) override { handler_ = std::move(handler); }

    // The runtime folder as described above; nothing (and `why` set) when no safe one exists.
    static std::optional<std::string> runtimeFolder(std::string* why = nullptr);
    std::string lockPath() const;
    std::string socketPath() const;

private:
    void listen();
    void acceptOne();

    platform::MainLoop& loop_;
    std::string key_;
    std::optional<std::string> folder_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    std::unique_ptr<platform::FdWatch> watch_;
    std::function<void()> handler_;
    std::string failure_;
};

}  // namespace tolva::linux_host
