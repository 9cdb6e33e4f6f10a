#include "cli/text_lines.h"

#include <algorithm>
#include <cstddef>
#include <iostream>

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
        if (n - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3Fu);
        }
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

bool wants_help(CommandArgs args) { return !args.empty() && (args[0] == "--help" || args[0] == "-h"); }

CommandArgs texts_of(CommandArgs args) { return !args.empty() && args[0] == "--" ? args.subspan(1) : args; }

std::optional<std::string> read_line(std::istream& in) {
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string on_one_line(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

void use_fast_standard_streams() {
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
}

int transform_each(std::string_view command, CommandArgs texts, std::istream& in, std::ostream& out,
                   std::ostream& err, const std::function<std::string(const std::string&)>& transform) {
    int status = 0;
    auto one = [&](const std::string& text, std::string_view what, std::size_t number) {
        if (!is_valid_utf8(text)) {
            err << "tolva " << command << ": " << what << ' ' << number
                << " is not valid UTF-8; printed an empty line\n";
            out << '\n';
            status = 1;
            return;
        }
        out << on_one_line(transform(text)) << '\n';
    };
    if (!texts.empty()) {
        for (std::size_t i = 0; i < texts.size(); ++i) one(texts[i], "argument", i + 1);
    } else {
        std::size_t number = 0;
        while (auto line = read_line(in)) one(*line, "line", ++number);
    }
    out.flush();
    return status;
}

}  // namespace tolva::cli
