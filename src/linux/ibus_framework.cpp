#include "linux/ibus_framework.h"

#include <signal.h>
#include <systemd/sd-bus.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tolva::linux_host {
namespace {

constexpr const char* kService = "org.freedesktop.IBus";
constexpr const char* kPath = "/org/freedesktop/IBus";
constexpr const char* kInterface = "org.freedesktop.IBus";

std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string configFolder() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') return config;
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::string(home) + "/.config";
    return {};
}

}  // namespace

std::optional<std::string> IbusFramework::findAddress(const std::string& display) {
    if (const char* address = std::getenv("IBUS_ADDRESS"); address != nullptr && *address != '\0') return address;
    std::string machine = firstLine("/etc/machine-id");
    if (machine.empty()) machine = firstLine("/var/lib/dbus/machine-id");
    const std::string folder = configFolder();
    if (machine.empty() || folder.empty()) return std::nullopt;
    // ":1.0" -> host "unix", number "1".
    const std::size_t colon = display.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string host = colon == 0 ? "unix" : display.substr(0, colon);
    std::string number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    std::ifstream in(folder + "/ibus/bus/" + machine + "-" + host + "-" + number);
    std::string line, address;
    long pid = 0;
    while (std::getline(in, line)) {
        if (line.rfind("IBUS_ADDRESS=", 0) == 0) address = line.substr(13);
        if (line.rfind("IBUS_DAEMON_PID=", 0) == 0) pid = std::strtol(line.c_str() + 16, nullptr, 10);
    }
    if (address.empty() || pid <= 0 || kill(static_cast<pid_t>(pid), 0) != 0) return std::nullopt;
    return address;
}

std::unique_ptr<IbusFramework> IbusFramework::connect(const std::string& display) {
    const auto address = findAddress(display);
    if (!address) return nullptr;
    auto bus = DbusConnection::atAddress(*address);
    if (!bus || !bus->nameHasOwner(kService)) return nullptr;
    return std::unique_ptr<IbusFramework>(new IbusFramework(std::move(bus)));
}

bool IbusFramework::alive() { return bus_->nameHasOwner(kService); }

std::optional<FrameworkMethod> IbusFramework::globalEngine() {
    auto reply = bus_->property(kService, kPath, kInterface, "GlobalEngine");
    if (!reply) return std::nullopt;
    // A variant holding an IBusEngineDesc: ("IBusEngineDesc", attachments, name, long name,
    // description, language, ...).
    sd_bus_message* message = reply.get();
    if (sd_bus_message_enter_container(message, 'v', nullptr) < 0) return std::nullopt;
    // The property's own type is a variant too: Properties.Get wraps it once more.
    char kind = 0;
    const char* contents = nullptr;
    if (sd_bus_message_peek_type(message, &kind, &contents) < 0) return std::nullopt;
    if (kind == 'v' && sd_bus_message_enter_container(message, 'v', nullptr) < 0) return std::nullopt;
    if (sd_bus_message_enter_container(message, 'r', nullptr) < 0) return std::nullopt;
    const char* type = nullptr;
    if (sd_bus_message_read(message, "s", &type) < 0 || sd_bus_message_skip(message, "a{sv}") < 0) return std::nullopt;
    const char *name = nullptr, *longName = nullptr, *description = nullptr, *language = nullptr;
    if (sd_bus_message_read(message, "ssss", &name, &longName, &description, &language) < 0) return std::nullopt;
    FrameworkMethod method{name, longName, {}, isPlainLayout(name)};
    if (language != nullptr && *language != '\0') method.languages.emplace_back(language);
    return method;
}

std::optional<std::string> IbusFramework::current() {
    if (auto engine = globalEngine()) return engine->identifier;
    return alive() ? std::optional<std::string>("") : std::nullopt;
}

std::vector<FrameworkMethod> IbusFramework::enabled() {
    // The enabled list lives in the user's GSettings, not on the bus: offer the current engine.
    std::vector<FrameworkMethod> methods;
    if (auto engine = globalEngine()) methods.push_back(*engine);
    return methods;
}

bool IbusFramework::select(const std::string& identifier) {
    if (!bus_->call(kService, kPath, kInterface, "SetGlobalEngine", identifier)) return false;
    return current() == identifier;
}

bool IbusFramework::isPlainLayout(const std::string& identifier) const { return identifier.rfind("xkb:", 0) == 0; }

}  // namespace tolva::linux_host
