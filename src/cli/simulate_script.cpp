/*
 * Reads one script line into a statement word with decoded arguments, and turns texts back into
 * quoted form for printing. parseScriptLine cuts off the first word and leaves the remainder to
 * readArguments, which calls readQuoted for each quoted text. unquoteText uses the same reader, so
 * both decode the same escapes. readQuoted moves the position it is given past the closing quote,
 * which tells its callers where to go on. Nothing is kept from one call to the next.
 */
#include "cli/simulate_script.h"

#include <cstdint>
#include <cstdio>

namespace tolva::cli {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Does not check its input; hexScalar has already turned away surrogates and values above
// 0x10FFFF. For example 0x6253 falls in the three-byte range and becomes E6 89 93.
void appendUtf8(std::string& out, char32_t scalar) {
    if (scalar < 0x80) {
        out += static_cast<char>(scalar);
    } else if (scalar < 0x800) {
        out += static_cast<char>(0xC0 | (scalar >> 6));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    } else if (scalar < 0x10000) {
        out += static_cast<char>(0xE0 | (scalar >> 12));
        out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (scalar >> 18));
        out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    }
}

// The caller passes 4 or 8 digits, so at most eight shifts by 4 bits fill the 32-bit value and no
// digit is lost.
std::optional<char32_t> hexScalar(std::string_view digits) {
    char32_t value = 0;
    for (char c : digits) {
        value <<= 4;
        if (c >= '0' && c <= '9') {
            value |= static_cast<char32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            value |= static_cast<char32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            value |= static_cast<char32_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
    }
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return value;
}

// Reads a quoted text starting at text[at] == '"'; on success `at` is past
// the closing quote.
std::optional<std::string> readQuoted(std::string_view text, std::size_t& at) {
    std::string out;
    std::size_t i = at + 1;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            at = i + 1;
            return out;
        }
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) return std::nullopt;
        const char escape = text[i + 1];
        // Skips the backslash and the letter together, so i stands at the first hex digit when u
        // or U reads its digits.
        i += 2;
        switch (escape) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'u':
            case 'U': {
                const std::size_t length = escape == 'u' ? 4 : 8;
                // Too few characters left for the digits make the whole text unreadable.
                if (i + length > text.size()) return std::nullopt;
                const auto scalar = hexScalar(text.substr(i, length));
                if (!scalar) return std::nullopt;
                appendUtf8(out, *scalar);
                i += length;
                break;
            }
            default: return std::nullopt;
        }
    }
    // The text ended before a closing quote, and `at` has not been moved.
    return std::nullopt;
}

// Reads the words and quoted texts from text[at] on into the statement's arguments.
std::optional<ScriptError> readArguments(std::string_view text, std::size_t at, ScriptStatement& statement) {
    while (true) {
        while (at < text.size() && isBlank(text[at])) ++at;
        if (at == text.size()) break;
        if (text[at] == '"') {
            auto quoted = readQuoted(text, at);
            if (!quoted) return ScriptError{statement.line, "a quoted text is not closed or has a bad escape"};
            // A closing quote must be followed by a blank or the end, so "a"b is an error and not
            // two arguments. A quote inside a word, as in a"b, is an ordinary character to the
            // loop below.
            if (at < text.size() && !isBlank(text[at])) {
                return ScriptError{statement.line, "a quoted text runs into a word"};
            }
            statement.args.push_back(std::move(*quoted));
            // Pushed along with every argument, so that quoted[i] describes args[i].
            statement.quoted.push_back(true);
            continue;
        }
        const std::size_t start = at;
        while (at < text.size() && !isBlank(text[at])) ++at;
        statement.args.emplace_back(text.substr(start, at - start));
        statement.quoted.push_back(false);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::variant<ScriptStatement, ScriptError>> parseScriptLine(std::string_view text, std::size_t line) {
    // A line from a file with CRLF endings still has its \r after a split at \n; isBlank does not
    // count it, so it would become part of the last word.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at])) ++at;
    if (at == text.size() || text[at] == '#') return std::nullopt;

    ScriptStatement statement;
    statement.line = line;
    const std::size_t wordStart = at;
    while (at < text.size() && !isBlank(text[at])) ++at;
    statement.word = std::string(text.substr(wordStart, at - wordStart));
    // at is below the size here, so at + 1 is at most the size and substr cannot throw; a single
    // trailing blank gives an empty rest.
    if (at < text.size()) statement.rest = std::string(text.substr(at + 1));

    if (auto error = readArguments(text, at, statement)) return *error;
    return statement;
}

std::optional<std::string> unquoteText(std::string_view quoted) {
    if (quoted.empty() || quoted.front() != '"') return std::nullopt;
    std::size_t at = 0;
    auto text = readQuoted(quoted, at);
    // Anything after the closing quote makes the text ill-formed, even a blank, so a caller has to
    // trim first.
    if (!text || at != quoted.size()) return std::nullopt;
    return text;
}

std::string quoteText(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        switch (c) {
            case '"': quoted += "\\\""; break;
            case '\\': quoted += "\\\\"; break;
            case '\n': quoted += "\\n"; break;
            case '\r': quoted += "\\r"; break;
            case '\t': quoted += "\\t"; break;
            default:
                // The cast matters where char is signed: the bytes of non-ASCII UTF-8 would be
                // negative there, count as below 0x20 and be escaped.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x",
                                  static_cast<unsigned>(static_cast<unsigned char>(c)));
                    quoted += escape;
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + "\"";
}

}  // namespace tolva::cli
