/*
 * Turns a word list into the hashes of its cleaned-up words and gives an engine a new English set
 * made from them. The engine's data is written anew with these hashes and the list's digest, and a
 * fresh engine is opened over the result.
 */
#include "engine/english_words.h"

#include <string>
#include <utility>
#include <variant>

#include <unicode/utf8.h>

#include "engine/data_hash.h"
#include "engine/engine.h"
#include "engine/engine_data.h"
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
        // A negative c marks ill-formed UTF-8, which ends the trimming and stays in the word.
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
        // The decoded character must end exactly at `end`. For "ab" followed by U+3000 (E3 80 80),
        // end is 5, previous steps back to 2, decoding reaches 5 again, and end becomes 2.
        if (c < 0 || next != end || !unicode::is_white_space(static_cast<char32_t>(c))) break;
        end = previous;
    }
    return line.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace

std::vector<std::uint64_t> english_word_hashes(std::string_view list) {
    std::vector<std::uint64_t> hashes;
    // Only a guess at the word count: 9000 bytes reserve 1016 places.
    hashes.reserve(list.size() / 9 + 16);
    std::string word;
    for_each_line(list, [&](std::string_view line) {
        line = trim(line);
        // Tested after trimming, so an indented # also starts a skipped line.
        if (line.empty() || line.front() == '#') return;
        word.assign(line);
        for (char& b : word) {
            // Bytes of multi-byte characters are 0x80 or above and stay unchanged.
            if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        }
        hashes.push_back(data_hash(word));
    });
    return hashes;
}

// The keeper passed on keeps the new bytes alive after `data` goes out of scope.
Engine Engine::with_english(Engine engine, std::string_view list) {
    OwnedData data = own_data(with_english_data(engine.data(), english_word_hashes(list), source_digest(list)));
    // The data is the engine's own with a new set: it reads as before.
    return std::get<Engine>(engine_from_data(data.bytes, DataChecks{false}, data.keeper));
}

}  // namespace tolva::engine
