/*
 * Applies a text transform to each command argument, or to each input line when there are no
 * arguments, and prints exactly one output line per item. transform_each drives it: lines come
 * through read_bounded_line, which caps the memory one line can take, then text_problem vets
 * length, encoding, NULs and character count before the transform sees the text. An item that is
 * refused still yields an empty line and turns the exit status to 1, so output line n keeps
 * answering item n.
 */
#include "cli/text_lines.h"

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <new>
#include <streambuf>

namespace tolva::cli {

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        // Sequence length, payload bits of the lead byte and the smallest value
        // that needs this length (shorter encodings are overlong).
        std::size_t length = 4;
        // The defaults describe a four-byte sequence, which is what remains for leads F0 to F4;
        // stray continuation bytes, C0, C1 and F5 upwards match no branch and are rejected.
        char32_t c = b & 0x07u;
        char32_t minimum = 0x10000;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            c = b & 0x1Fu;
            minimum = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            c = b & 0x0Fu;
            minimum = 0x800;
        } else if (b < 0xF0 || b > 0xF4) {
            return false;
        }
        // Cannot wrap, since i < n here; it keeps the loop below from reading past the end of a
        // truncated sequence.
        if (n - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            c = (c << 6) | (next & 0x3Fu);
        }
        // The lead byte alone cannot rule these out: E0 80 80 decodes to 0 (overlong), ED A0 80 to
        // the surrogate 0xD800, F4 90 80 80 to 0x110000.
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

bool wants_help(CommandArgs args) { return !args.empty() && (args[0] == "--help" || args[0] == "-h"); }

// Drops only the first "--", so a text such as "--help" can still be passed after it.
CommandArgs texts_of(CommandArgs args) { return !args.empty() && args[0] == "--" ? args.subspan(1) : args; }

std::optional<std::string> read_line(std::istream& in) {
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::optional<BoundedLine> read_bounded_line(std::istream& in, std::size_t max_bytes) {
    std::streambuf* const buffer = in.rdbuf();
    BoundedLine line;
    bool any = false;
    bool ended = false;
    // One byte more than the limit may be a carriage return that is dropped.
    while (true) {
        // Reading the buffer directly bypasses the stream's own state handling, which is why the
        // flags are set by hand below.
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) break;
        any = true;
        if (c == '\n') {
            ended = true;
            break;
        }
        // With a limit of 4, "abcd\r" is stored whole and passes once the '\r' goes, while "abcde"
        // fails the size check below. Excess bytes are still consumed, so the next call starts on
        // the next line.
        if (line.text.size() <= max_bytes) {
            line.text.push_back(static_cast<char>(c));
        } else {
            line.too_long = true;
        }
    }
    if (!any) {
        in.setstate(std::ios::eofbit | std::ios::failbit);
        return std::nullopt;
    }
    if (!ended) in.setstate(std::ios::eofbit);
    if (!line.too_long && !line.text.empty() && line.text.back() == '\r') line.text.pop_back();
    if (line.too_long || line.text.size() > max_bytes) {
        line.too_long = true;
        line.text.clear();
        line.text.shrink_to_fit();
    }
    return line;
}

// Counts the bytes that are not continuation bytes, which equals the number of code points only in
// valid UTF-8; text_problem therefore validates first.
std::size_t character_count(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::optional<std::string> text_problem(std::string_view text, std::size_t max_characters) {
    if (text.size() > kMaxLineBytes) return "is longer than " + std::to_string(kMaxLineBytes) + " bytes";
    if (!is_valid_utf8(text)) return "is not valid UTF-8";
    if (text.find('\0') != std::string_view::npos) return "holds a NUL character";
    // A maximum of 0 means no character limit.
    if (max_characters != 0 && character_count(text) > max_characters) {
        return "is longer than " + std::to_string(max_characters) + " characters";
    }
    return std::nullopt;
}

std::string on_one_line(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

void use_fast_standard_streams() {
    // Has to run before any input or output on the standard streams.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
}

int transform_each(std::string_view command, CommandArgs texts, std::istream& in, std::ostream& out, std::ostream& err,
                   const std::function<std::string(const std::string&)>& transform, std::size_t max_characters) {
    int status = 0;
    auto refuse = [&](std::string_view what, std::size_t number, std::string_view problem) {
        err << "tolva " << command << ": " << what << ' ' << number << ' ' << problem << "; printed an empty line\n";
        out << '\n';
        status = 1;
    };
    auto one = [&](const std::string& text, std::string_view what, std::size_t number) {
        if (const auto problem = text_problem(text, max_characters)) {
            refuse(what, number, *problem);
        } else {
            try {
                out << on_one_line(transform(text)) << '\n';
            } catch (const std::bad_alloc&) {
                refuse(what, number, "needs more memory than there is");
            }
        }
        // A result is worth having even if a later line fails.
        out.flush();
    };
    if (!texts.empty()) {
        for (std::size_t i = 0; i < texts.size(); ++i) one(texts[i], "argument", i + 1);
    } else {
        std::size_t number = 0;
        while (auto line = read_bounded_line(in)) {
            ++number;
            // The text of an overlong line has been cleared, so without this branch it would be
            // transformed as an empty one.
            if (line->too_long) {
                refuse("line", number, "is longer than " + std::to_string(kMaxLineBytes) + " bytes");
                out.flush();
                continue;
            }
            one(line->text, "line", number);
        }
    }
    out.flush();
    return status;
}

}  // namespace tolva::cli
