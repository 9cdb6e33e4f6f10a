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

// The longest line the text commands and the session keep, in bytes.
constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

struct BoundedLine {
    std::string text;  // empty when the line is too long
    bool too_long = false;
};

// Reads one line as read_line does, keeping it only when it has at most
// `max_bytes` bytes: the rest of a longer line is read and dropped, so that
// memory stays bounded whatever the input.
std::optional<BoundedLine> read_bounded_line(std::istream& in, std::size_t max_bytes = kMaxLineBytes);

// Number of characters (UTF-8 lead bytes) of a valid UTF-8 text.
std::size_t character_count(std::string_view text);

// Replaces line feeds and carriage returns by spaces, so that a result stays
// on one output line.
std::string on_one_line(std::string text);

// Makes standard input and output fast for line-by-line filtering.
void use_fast_standard_streams();

// Why a text cannot be given to a command: more than kMaxLineBytes bytes,
// not valid UTF-8, a NUL character (which would cut the text short), or more
// than `max_characters` characters (0: no limit). Nothing when it can.
std::optional<std::string> text_problem(std::string_view text, std::size_t max_characters = 0);

// Writes one line to `out` per text: each element of `texts`, or each line of
// `in` when `texts` is empty, flushed as soon as it is known. A text with a
// text_problem (or whose transform runs out of memory) gets a message on `err`
// naming it ("argument N" or "line N") and an empty output line; the others
// get on_one_line(transform(text)). Returns 0, or 1 when any text failed.
int transform_each(std::string_view command, CommandArgs texts, std::istream& in, std::ostream& out, std::ostream& err,
                   const std::function<std::string(const std::string&)>& transform, std::size_t max_characters = 0);

}  // namespace tolva::cli
