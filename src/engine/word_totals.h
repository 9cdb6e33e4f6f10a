#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/key_table.h"

// The summed freq of every non-symbol word, read from the engine's text
// table: the texts of the trie's words and of the words the trie cut, each
// once, with a total where the word has one (symbol words have none).
namespace tolva::engine {

class WordTotals {
public:
    WordTotals() = default;
    explicit WordTotals(KeyTable texts) : texts_(std::move(texts)) {}

    std::optional<std::int64_t> find(std::string_view word) const { return texts_.value_of(word); }
    bool contains(std::string_view word) const { return find(word).has_value(); }
    const KeyTable& texts() const { return texts_; }

    bool operator==(const WordTotals& other) const { return texts_ == other.texts_; }

private:
    KeyTable texts_;
};

}  // namespace tolva::engine
