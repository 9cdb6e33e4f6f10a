#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The lines of a `tolva simulate` script: a statement word followed by words
// and double-quoted texts.
namespace tolva::cli {

struct ScriptStatement {
    std::size_t line = 0;           // 1-based
    std::string word;               // the statement, e.g. "type"
    std::vector<std::string> args;  // the words after it, quoted texts decoded
    std::vector<bool> quoted;       // for each of args: whether it was a quoted text
    std::string rest;               // everything after the statement word and one blank, as written
};

struct ScriptError {
    std::size_t line = 0;
    std::string message;
};

// One line of a script: nothing for a blank line or a comment (first
// non-blank character "#"), else the statement or why it cannot be read.
// Quoted texts take the escapes \n \r \t \\ \" \uXXXX and \UXXXXXXXX.
std::optional<std::variant<ScriptStatement, ScriptError>> parseScriptLine(std::string_view text, std::size_t line);

// The text between double quotes with those escapes decoded; nothing when
// `quoted` is not exactly one well-formed quoted text.
std::optional<std::string> unquoteText(std::string_view quoted);

// The text as a double-quoted JSON string (non-ASCII kept as UTF-8), so that
// any text prints on one line.
std::string quoteText(std::string_view text);

}  // namespace tolva::cli
