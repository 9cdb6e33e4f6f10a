#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

// Subcommands of the tolva executable. Each command file defines one static
// CommandRegistration; main() looks commands up by name.
namespace tolva::cli {

using CommandArgs = std::span<const std::string>;
using CommandFunction = std::function<int(CommandArgs args)>;

struct Command {
    std::string_view name;
    std::string_view summary;  // one line for `tolva --help`
    CommandFunction run;       // receives the arguments after the command name
};

class CommandRegistration {
public:
    explicit CommandRegistration(Command command);
};

const Command* find_command(std::string_view name);
void for_each_command(const std::function<void(const Command&)>& visit);

}  // namespace tolva::cli
