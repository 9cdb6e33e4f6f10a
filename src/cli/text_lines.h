#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_registry.h"

// Reading the texts a command works on: its arguments, or the lines of
// standard input, each checked to be UTF-8.
namespace tolva::cli {

bool is_valid_utf8(std::string_view bytes);

// True when the arguments ask for help: the first one is "--help" or "-h".
bool wants_help(CommandArgs args);

// The arguments after an optional leading "--" (which lets a text start with a dash).
CommandArgs texts_of(CommandArgs args);

// Reads one line without its line feed (and a carriage return before it).
// Empty when the input is exhausted.
std::optional<std::string> read_line(std::istream& in);

// Replaces line feeds and carriage returns by spaces, so that a result stays
// on one output line.
std::string on_one_line(std::string text);

// Makes standard input and output fast for line-by-line filtering.
void use_fast_standard_streams();

// Writes one line to `out` per text: each element of `texts`, or each line of
// `in` when `texts` is empty. A text that is not valid UTF-8 gets a message on
// `err` naming it ("argument N" or "line N") and an empty output line; the
// others get on_one_line(transform(text)). Returns 0, or 1 when any text was
// invalid.
int transform_each(std::string_view command, CommandArgs texts, std::istream& in, std::ostream& out,
                   std::ostream& err, const std::function<std::string(const std::string&)>& transform);

}  // namespace tolva::cli
