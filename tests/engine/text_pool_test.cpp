#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/search_state.h"

namespace tolva::engine {
namespace {

int sign(int order) { return (order > 0) - (order < 0); }

// A pool with the plain text of every id beside it, to check compare against.
class PoolFixture : public ::testing::Test {
protected:
    TextId extend(TextId parent, const std::string& piece) {
        const std::string& kept = pieces_.emplace_back(piece);
        const TextId id = pool_.extend(parent, kept);
        if (id >= texts_.size()) texts_.resize(id + 1);
        texts_[id] = texts_[parent] + piece;
        return id;
    }

    // A chain of `length` pieces after `parent`, the first one `first`.
    TextId chain(TextId parent, const std::string& first, int length, std::mt19937& random) {
        TextId at = extend(parent, first);
        for (int k = 1; k < length; ++k) at = extend(at, some_piece(random));
        return at;
    }

    std::string some_piece(std::mt19937& random) const {
        // Pieces that are prefixes of one another, multi-byte characters,
        // and bytes that are not UTF-8.
        static const char* const pieces[] = {"a",    "ab",       "abc",  "b",    "中", "中文", "文",
                                             "\xe4", "\xe4\xb8", "\xff", "\x80", "z",  "嗯",   "摁"};
        return pieces[random() % std::size(pieces)];
    }

    void expect_order(TextId a, const std::string& a_piece, TextId b, const std::string& b_piece) {
        const int expected = sign((texts_[a] + a_piece).compare(texts_[b] + b_piece));
        ASSERT_EQ(sign(pool_.compare(a, a_piece, b, b_piece)), expected)
            << "'" << texts_[a] << "' + '" << a_piece << "' against '" << texts_[b] << "' + '" << b_piece << "'";
    }

    TextPool pool_;
    std::deque<std::string> pieces_;
    std::vector<std::string> texts_{""};
};

TEST_F(PoolFixture, CompareIsByteOrderOfTheWholeTexts) {
    // Short and long texts, from one parent or from parents far apart, equal
    // texts made of different pieces, with and without an extra piece.
    std::mt19937 random(20261216);
    std::vector<TextId> ids{TextPool::empty_text};
    for (int k = 0; k < 3000; ++k) {
        const TextId parent = ids[random() % ids.size()];
        ids.push_back(k % 50 == 0 ? chain(parent, some_piece(random), 60, random) : extend(parent, some_piece(random)));
    }
    for (int k = 0; k < 20000; ++k) {
        const TextId a = ids[random() % ids.size()];
        const TextId b = k % 4 == 0 ? a : ids[random() % ids.size()];
        expect_order(a, k % 3 == 0 ? some_piece(random) : "", b, k % 5 == 0 ? some_piece(random) : "");
    }
    // The same ids still compare right after the pool is cleared and refilled.
    pool_.clear();
    texts_.assign(1, "");
    pieces_.clear();
    const TextId x = chain(TextPool::empty_text, "b", 80, random);
    const TextId y = chain(TextPool::empty_text, "a", 80, random);
    expect_order(x, "", y, "");
    expect_order(y, "z", x, "");
}

TEST_F(PoolFixture, CompareStaysRightWhenTextsCrowdOnePlace) {
    // Long texts that differ far back and are compared in ascending and in
    // descending order of their first differing byte: each new one is placed
    // next to the last, which uses up the room between order labels.
    std::mt19937 random(7);
    const TextId stem = chain(TextPool::empty_text, "stem", 40, random);
    std::vector<TextId> ascending;
    std::vector<TextId> descending;
    for (int byte = 1; byte < 256; ++byte) {
        ascending.push_back(chain(stem, std::string(1, static_cast<char>(byte)), 40, random));
        expect_order(ascending.back(), "", stem, "x");
        descending.push_back(chain(stem, std::string(1, static_cast<char>(256 - byte)) + "\x01", 40, random));
        expect_order(descending.back(), "", stem, "x");
        // At the top, where the greatest texts meet the end of the labels.
        ascending.push_back(chain(TextPool::empty_text, std::string(1, static_cast<char>(byte)), 40, random));
        expect_order(ascending.back(), "", stem, "x");
        // Each one one level deeper under the last: a long path of single children.
        ascending.push_back(chain(ascending.back(), "\x01", 40, random));
        expect_order(ascending.back(), "", stem, "x");
    }
    std::vector<TextId> all = ascending;
    all.insert(all.end(), descending.begin(), descending.end());
    for (std::size_t i = 0; i < all.size(); i += 3) {
        for (std::size_t j = 0; j < all.size(); j += 7) expect_order(all[i], "", all[j], "");
    }
}

}  // namespace
}  // namespace tolva::engine
