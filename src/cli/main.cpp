/*
 * Picks a registered command by the first argument, runs it with the remaining ones and returns
 * its result as the exit status. Usage goes to standard output when asked for, but to standard
 * error with status 2 when the command is missing or unknown.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_registry.h"

namespace {

void print_usage(std::ostream& out) {
    out << "usage: tolva COMMAND [ARGS...]\n\ncommands:\n";
    tolva::cli::for_each_command([&](const tolva::cli::Command& command) {
        // Summaries start in one column: "run" gets 7 spaces. A name of 10 or more characters gets
        // one space, and the size test keeps the unsigned subtraction from wrapping around.
        out << "  " << command.name << std::string(command.name.size() < 10 ? 10 - command.name.size() : 1, ' ')
            << command.summary << '\n';
    });
    out << "\n'tolva COMMAND --help' describes one command.\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        print_usage(args.empty() ? std::cerr : std::cout);
        return args.empty() ? 2 : 0;
    }
    const tolva::cli::Command* command = tolva::cli::find_command(args[0]);
    if (command == nullptr) {
        std::cerr << "tolva: unknown command '" << args[0] << "'\n";
        print_usage(std::cerr);
        return 2;
    }
    return command->run(tolva::cli::CommandArgs(args).subspan(1));
}
