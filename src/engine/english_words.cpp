#include <cstring>
#include <string>
#include <utility>

#include <unicode/utf8.h>

#include "engine/engine.h"
#include "engine/unicode.h"

namespace tolva::engine {
namespace {

bool is_ascii_space(unsigned char b) { return b == ' ' || (b >= 0x09 && b <= 0x0D); }

// Strips leading and trailing White_Space characters of UTF-8 text.
std::string_view trim(std::string_view line) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
    auto begin = static_cast<std::int32_t>(0);
    auto end = static_cast<std::int32_t>(line.size());
    while (begin < end) {
        if (bytes[begin] < 0x80) {
            if (!is_ascii_space(bytes[begin])) break;
            ++begin;
            continue;
        }
        std::int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, end, c);
        if (c < 0 || !unicode::is_white_space(static_cast<char32_t>(c))) break;
        begin = next;
    }
    while (end > begin) {
        if (bytes[end - 1] < 0x80) {
            if (!is_ascii_space(bytes[end - 1])) break;
            --end;
            continue;
        }
        // Step back to the lead byte of the last character, then decode it forwards.
        std::int32_t previous = end - 1;
        while (previous > begin && end - previous < 4 && (bytes[previous] & 0xC0) == 0x80) --previous;
        std::int32_t next = previous;
        UChar32 c;
        U8_NEXT(bytes, next, end, c);
        if (c < 0 || next != end || !unicode::is_white_space(static_cast<char32_t>(c))) break;
        end = previous;
    }
    return line.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace

Engine Engine::with_english(Engine engine, std::string_view list) {
    StringSet words;
    words.reserve(list.size() / 9 + 16);
    std::string word;
    std::size_t start = 0;
    while (start < list.size()) {
        const void* newline = std::memchr(list.data() + start, '\n', list.size() - start);
        const std::size_t end =
            newline == nullptr ? list.size() : static_cast<std::size_t>(static_cast<const char*>(newline) - list.data());
        std::string_view line = list.substr(start, end - start);
        if (newline != nullptr && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;

        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        word.assign(line);
        for (char& b : word) {
            if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        }
        words.insert(word);
    }
    engine.english = std::move(words);
    return engine;
}

}  // namespace tolva::engine
