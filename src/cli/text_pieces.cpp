#include "cli/text_pieces.h"

namespace tolva::cli {
namespace {

// The keys of the Zhuyin layout, in either letter case (conversion lower-cases).
bool is_key_byte(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c == ',' || c == '-' || c == '.' || c == '/' || c == ';';
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::vector<std::string_view> long_text_pieces(std::string_view text, std::size_t max_characters) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t at = start;
        std::size_t characters = 0;
        std::size_t after_break = start;  // just after the piece's last character that is not a key
        while (at < text.size() && characters < max_characters) {
            const auto lead = static_cast<unsigned char>(text[at]);
            std::size_t next = at + 1;
            while (next < text.size() && is_continuation(static_cast<unsigned char>(text[next]))) ++next;
            if (!is_key_byte(lead)) after_break = next;
            at = next;
            ++characters;
        }
        const std::size_t end = at == text.size() || after_break == start ? at : after_break;
        pieces.push_back(text.substr(start, end - start));
        start = end;
    }
    return pieces;
}

}  // namespace tolva::cli
