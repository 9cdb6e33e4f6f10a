#include "engine/english_words.h"

#include <array>
#include <string>
#include <utility>

#include <unicode/utf8.h>

#include "engine/engine.h"
#include "engine/lexicon.h"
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

StringSet english_word_set(std::string_view list) {
    StringSet words;
    words.reserve(list.size() / 9 + 16, list.size());
    // Words are inserted a few lines after their slot was requested, so that
    // the table's memory accesses overlap.
    constexpr std::size_t lag = 8;
    struct Pending {
        std::string word;
        std::size_t hash = 0;
    };
    std::array<Pending, lag> pending;
    std::size_t count = 0;
    for_each_line(list, [&](std::string_view line) {
        line = trim(line);
        if (line.empty() || line.front() == '#') return;
        Pending& slot = pending[count++ % lag];
        if (count > lag) words.emplace_hashed(slot.word, slot.hash);
        slot.word.assign(line);
        for (char& b : slot.word) {
            if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        }
        slot.hash = words.prefetch(slot.word);
    });
    for (std::size_t k = count > lag ? count - lag : 0; k < count; ++k) {
        words.emplace_hashed(pending[k % lag].word, pending[k % lag].hash);
    }
    return words;
}

Engine Engine::with_english(Engine engine, std::string_view list) {
    engine.english = english_word_set(list);
    return engine;
}

}  // namespace tolva::engine
