#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct sd_bus;
struct sd_bus_message;

namespace tolva::linux_host {

// A D-Bus reply message; empty when the call failed. Read it with sd_bus_message_read.
class DbusReply {
public:
    DbusReply() = default;
    explicit DbusReply(sd_bus_message* message) : message_(message) {}
    ~DbusReply();
    DbusReply(DbusReply&& other) noexcept;
    DbusReply& operator=(DbusReply&& other) noexcept;
    DbusReply(const DbusReply&) = delete;
    DbusReply& operator=(const DbusReply&) = delete;

    explicit operator bool() const { return message_ != nullptr; }
    sd_bus_message* get() const { return message_; }

    // The reply's single text, boolean or 32-bit integer.
    std::optional<std::string> text();
    std::optional<bool> boolean();
    std::optional<std::int32_t> int32();

private:
    sd_bus_message* message_ = nullptr;
};

// One client connection to a message bus (sd-bus from libsystemd), for short synchronous calls on
// the main thread. Every call has a short time-out: a framework that hangs must not stall typing.
class DbusConnection {
public:
    static constexpr std::uint64_t kCallTimeoutMicroseconds = 500000;

    // The session bus ($DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus); nothing when there is
    // none.
    static std::unique_ptr<DbusConnection> session();
    // A bus at an address ("unix:path=..."), such as IBus's own.
    static std::unique_ptr<DbusConnection> atAddress(const std::string& address);
    ~DbusConnection();
    DbusConnection(const DbusConnection&) = delete;
    DbusConnection& operator=(const DbusConnection&) = delete;

    // Whether a name has an owner now. Calling a name without one could start a service, so every
    // user asks this first.
    bool nameHasOwner(const std::string& name);

    // A call with no arguments, or with one text argument.
    DbusReply call(const char* destination, const char* path, const char* interface, const char* member);
    DbusReply call(const char* destination, const char* path, const char* interface, const char* member,
                   const std::string& argument);
    // A property's value (the reply holds a variant).
    DbusReply property(const char* destination, const char* path, const char* interface, const char* name);
    // The last failed call's error text, for diagnostics.
    const std::string& lastError() const { return lastError_; }
    sd_bus* get() const { return bus_; }

private:
    explicit DbusConnection(sd_bus* bus) : bus_(bus) {}
    DbusReply send(sd_bus_message* message);
    sd_bus* bus_;
    std::string lastError_;
};

}  // namespace tolva::linux_host
