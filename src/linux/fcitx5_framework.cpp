/*
 * Reads, lists and switches input methods through fcitx5's controller object on the session bus.
 * Listing joins two replies: the current group gives the identifiers in order, and a table of
 * available methods, kept after its first successful load, supplies names and languages. A missing
 * owner or failed call comes back as nullopt, an empty list or false.
 */
#include "linux/fcitx5_framework.h"

#include <systemd/sd-bus.h>

namespace tolva::linux_host {
namespace {

constexpr const char* kPath = "/controller";
constexpr const char* kInterface = "org.fcitx.Fcitx.Controller1";

}  // namespace

std::unique_ptr<Fcitx5Framework> Fcitx5Framework::connect(DbusConnection& bus) {
    if (!bus.nameHasOwner(kService)) return nullptr;
    return std::unique_ptr<Fcitx5Framework>(new Fcitx5Framework(bus));
}

bool Fcitx5Framework::alive() { return bus_.nameHasOwner(kService); }

std::optional<std::string> Fcitx5Framework::current() {
    // Asked on every read, since fcitx5 may have quit and a call to its unowned name could make
    // the bus start it again.
    if (!alive()) return std::nullopt;
    return bus_.call(kService, kPath, kInterface, "CurrentInputMethod").text();
}

bool Fcitx5Framework::isPlainLayout(const std::string& identifier) const {
    // Searching from position 0 only tests the start: "keyboard-us" matches, "my-keyboard-us" does
    // not.
    return identifier.rfind("keyboard-", 0) == 0;
}

void Fcitx5Framework::loadAvailable() {
    if (availableLoaded_) return;
    auto reply = bus_.call(kService, kPath, kInterface, "AvailableInputMethods");
    // The loaded flag stays false here, so the next enabled() tries again.
    if (!reply) return;
    sd_bus_message* message = reply.get();
    if (sd_bus_message_enter_container(message, 'a', "(ssssssb)") < 0) return;
    const char *unique = nullptr, *name = nullptr, *native = nullptr, *icon = nullptr, *label = nullptr,
               *language = nullptr;
    int configurable = 0;
    // The read gives 0 at the end of the array and a negative value on error; both end the loop.
    while (sd_bus_message_read(message, "(ssssssb)", &unique, &name, &native, &icon, &label, &language, &configurable) >
           0) {
        FrameworkMethod method;
        // These pointers lead into the reply, so the strings are copied before it is released.
        method.identifier = unique;
        method.name = name;
        if (language != nullptr && *language != '\0') method.languages.emplace_back(language);
        method.plainLayout = isPlainLayout(method.identifier);
        available_[method.identifier] = method;
    }
    sd_bus_message_exit_container(message);
    availableLoaded_ = true;
}

std::vector<FrameworkMethod> Fcitx5Framework::enabled() {
    std::vector<FrameworkMethod> methods;
    auto group = bus_.call(kService, kPath, kInterface, "CurrentInputMethodGroup").text();
    if (!group) return methods;
    auto reply = bus_.call(kService, kPath, kInterface, "InputMethodGroupInfo", *group);
    if (!reply) return methods;
    loadAvailable();
    sd_bus_message* message = reply.get();
    const char* layout = nullptr;
    // The group's layout precedes the array and must be read to get past it.
    if (sd_bus_message_read(message, "s", &layout) < 0) return methods;
    if (sd_bus_message_enter_container(message, 'a', "(ss)") < 0) return methods;
    const char *identifier = nullptr, *itemLayout = nullptr;
    while (sd_bus_message_read(message, "(ss)", &identifier, &itemLayout) > 0) {
        auto known = available_.find(identifier);
        if (known != available_.end()) {
            methods.push_back(known->second);
        } else {
            // An identifier missing from the table, as all are when loading it failed, is still
            // listed, with itself as the name and no languages.
            methods.push_back({identifier, identifier, {}, isPlainLayout(identifier)});
        }
    }
    sd_bus_message_exit_container(message);
    return methods;
}

bool Fcitx5Framework::select(const std::string& identifier) {
    // SetCurrentIM ignores names it does not know: only reading back tells.
    if (!bus_.call(kService, kPath, kInterface, "SetCurrentIM", identifier)) return false;
    // A missing answer compares unequal to the identifier, so it counts as a failed switch.
    return current() == identifier;
}

}  // namespace tolva::linux_host
