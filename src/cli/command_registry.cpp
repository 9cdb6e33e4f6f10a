/*
 * Keeps the commands in one map ordered by name, filled by static registrations and read by the
 * lookup and the help listing. The map's keys are views, so each name's characters must outlive
 * it.
 */
#include "cli/command_registry.h"

#include <map>

namespace tolva::cli {
namespace {

std::map<std::string_view, Command>& registry() {
    // Created on first use, so registrations work whatever order the files' static initializers
    // run in.
    static std::map<std::string_view, Command> commands;
    return commands;
}

}  // namespace

CommandRegistration::CommandRegistration(Command command) { registry().emplace(command.name, std::move(command)); }

const Command* find_command(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : &it->second;
}

void for_each_command(const std::function<void(const Command&)>& visit) {
    for (const auto& [name, command] : registry()) visit(command);
}

}  // namespace tolva::cli
