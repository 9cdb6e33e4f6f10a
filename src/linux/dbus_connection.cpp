/*
 * Opens sd-bus connections and makes blocking method calls on them, with replies owned by the
 * move-only DbusReply. Each call builds a message, appends its arguments and passes it to send,
 * which consumes the message. A failure at any of these stages reaches the caller as an empty
 * reply, whose typed readers give nullopt. Those readers advance the message's read position, so a
 * value can be taken only once and in the order it was written.
 */
#include "linux/dbus_connection.h"

#include <systemd/sd-bus.h>

#include <utility>

namespace tolva::linux_host {

DbusReply::~DbusReply() { sd_bus_message_unref(message_); }

// The source is left null, so its destructor has no reference to drop.
DbusReply::DbusReply(DbusReply&& other) noexcept : message_(std::exchange(other.message_, nullptr)) {}

DbusReply& DbusReply::operator=(DbusReply&& other) noexcept {
    // Without this check, assigning a reply to itself would drop the very reference it is about to
    // keep.
    if (this != &other) {
        sd_bus_message_unref(message_);
        message_ = std::exchange(other.message_, nullptr);
    }
    return *this;
}

std::optional<std::string> DbusReply::text() {
    const char* value = nullptr;
    if (message_ == nullptr || sd_bus_message_read(message_, "s", &value) < 0 || value == nullptr) return std::nullopt;
    // The characters belong to the message and end with it, hence the copy.
    return std::string(value);
}

std::optional<bool> DbusReply::boolean() {
    // sd-bus stores a D-Bus boolean through an int pointer, so a C++ bool cannot be passed here.
    int value = 0;
    if (message_ == nullptr || sd_bus_message_read(message_, "b", &value) < 0) return std::nullopt;
    return value != 0;
}

std::optional<std::int32_t> DbusReply::int32() {
    std::int32_t value = 0;
    if (message_ == nullptr || sd_bus_message_read(message_, "i", &value) < 0) return std::nullopt;
    return value;
}

std::unique_ptr<DbusConnection> DbusConnection::session() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return nullptr;
    return std::unique_ptr<DbusConnection>(new DbusConnection(bus));
}

std::unique_ptr<DbusConnection> DbusConnection::atAddress(const std::string& address) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return nullptr;
    // Being a bus client makes sd-bus register with the bus by its Hello call, and this has to be
    // set before the start.
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0) {
        sd_bus_unref(bus);
        return nullptr;
    }
    return std::unique_ptr<DbusConnection>(new DbusConnection(bus));
}

DbusConnection::~DbusConnection() { sd_bus_flush_close_unref(bus_); }

DbusReply DbusConnection::send(sd_bus_message* message) {
    sd_bus_error error{};  // SD_BUS_ERROR_NULL, without the C compound literal that C++ lacks
    sd_bus_message* reply = nullptr;
    const int status = sd_bus_call(bus_, message, kCallTimeoutMicroseconds, &error, &reply);
    // The caller's reference is dropped on success and failure alike, so a message must not be
    // used after it was given to send.
    sd_bus_message_unref(message);
    if (status < 0) {
        // The text is copied before sd_bus_error_free releases it.
        lastError_ = error.message != nullptr ? error.message : "call failed";
        sd_bus_error_free(&error);
        return {};
    }
    sd_bus_error_free(&error);
    return DbusReply(reply);
}

DbusReply DbusConnection::call(const char* destination, const char* path, const char* interface, const char* member) {
    sd_bus_message* message = nullptr;
    if (sd_bus_message_new_method_call(bus_, &message, destination, path, interface, member) < 0) return {};
    return send(message);
}

DbusReply DbusConnection::call(const char* destination, const char* path, const char* interface, const char* member,
                               const std::string& argument) {
    sd_bus_message* message = nullptr;
    if (sd_bus_message_new_method_call(bus_, &message, destination, path, interface, member) < 0) return {};
    if (sd_bus_message_append(message, "s", argument.c_str()) < 0) {
        // send was not reached, so the message still has to be released here.
        sd_bus_message_unref(message);
        return {};
    }
    return send(message);
}

DbusReply DbusConnection::property(const char* destination, const char* path, const char* interface, const char* name) {
    sd_bus_message* message = nullptr;
    if (sd_bus_message_new_method_call(bus_, &message, destination, path, "org.freedesktop.DBus.Properties", "Get") < 0)
        return {};
    if (sd_bus_message_append(message, "ss", interface, name) < 0) {
        sd_bus_message_unref(message);
        return {};
    }
    return send(message);
}

bool DbusConnection::nameHasOwner(const std::string& name) {
    auto reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner", name);
    // A failed or timed-out call counts as no owner.
    return reply.boolean().value_or(false);
}

}  // namespace tolva::linux_host
