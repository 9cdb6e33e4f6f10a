// The shortcuts the search takes on the engine data, each against the plain
// lookup it stands for: the UTF-8 scan, the per-search pattern terms and the
// trie's child lookup.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/pattern_terms.h"
#include "engine/scalar_scan.h"
#include "engine/search_context.h"
#include "engine/unicode.h"

namespace tolva::engine {
namespace {

TEST(ScalarScan, DecodesEveryByteStringAsDecodeDoes) {
    const std::vector<std::string> cases = {
        "ascii",        "\xE4\xB8\xAD\xE6\x96\x87",  // 中文
        "\xC3\xA9",     "\xF0\x9F\x98\x80",
        "\xEF\xBF\xBF", "\xE1\x80\x80",
        "\xE0\xA0\x80", "\xE0\x80\x80",  // shortest three-byte form; an overlong one
        "\xED\x9F\xBF", "\xED\xA0\x80",  // the last before the surrogates; a surrogate
        "\xE4\xB8",     "\xE4",
        "\xE4\x41\x42",  // cut short; no continuation bytes
        "\xE4\xB8\x41", "\x80\xBF",
        "\xFF\xFE",     "a\xE4\xB8\xADz\xE4",
    };
    for (const std::string& bytes : cases) {
        std::u32string scanned;
        for_each_scalar(bytes, [&scanned](char32_t c) { scanned.push_back(c); });
        EXPECT_EQ(scanned, unicode::decode(bytes)) << testing::PrintToString(bytes);
    }
}

PatternTable table_of(std::initializer_list<std::tuple<const char*, const char*, std::int64_t>> rows) {
    PatternWeights weights;
    for (const auto& [a, b, m] : rows) weights.set(a, b, m);
    return PatternTable::of(weights);
}

// Contexts and words over 一 X 一 Y shapes, with pairs of positive, zero,
// negative and no weight.
TEST(PatternTerms, BonusIsPatternBonusSearchAfterSearch) {
    const PatternTable first = table_of({{"一", "樣", 304}, {"不", "好", 0}, {"不", "對", -3}, {"看", "看", 1}});
    const PatternTable second = table_of({{"一", "樣", 5}, {"看", "一", 12}});
    const auto after = [](std::u32string_view text) {
        return Context{}.extended(std::span<const char32_t>(text.data(), text.size()));
    };
    const std::vector<Context> contexts = {Context{}, after(U"一模"), after(U"不好"), after(U"看一"), after(U"x看")};
    const std::vector<std::u32string> words = {U"一樣", U"樣", U"不對", U"好", U"看看", U"一", U"一模一樣", U"看一看"};
    PatternTerms terms;
    for (const PatternTable* table : {&first, &second, &first}) {
        for (const double weight : {1.05, -0.5}) {
            terms.start(*table, weight);
            for (int pass = 0; pass < 2; ++pass) {
                for (const Context& context : contexts) {
                    for (const std::u32string& word : words) {
                        const double expected = pattern_bonus(context, word, *table, weight);
                        EXPECT_EQ(terms.bonus(context, word), expected)
                            << unicode::encode(word) << " after "
                            << unicode::encode(std::u32string(context.slots.begin(), context.slots.end()));
                    }
                }
            }
        }
    }
    EXPECT_EQ(first.find(U'一', U'樣'), first.find("一", "樣"));
    EXPECT_EQ(first.find(U'樣', U'一'), std::nullopt);
}

// The root's table and the search of long child ranges find what a scan of
// the children finds, for every key of the alphabet.
TEST(TrieChild, FindsWhatAScanOfTheChildrenFinds) {
    const EngineOrError built = Engine::from_embedded();
    if (error_of(built) != nullptr) GTEST_SKIP() << *error_of(built);
    const Trie& trie = engine_of(built)->nodes;
    std::u32string alphabet;
    const NodeRange top = trie.children(Trie::root);
    for (NodeIndex c = top.first; c < top.last; ++c) alphabet += trie.key_of(c);
    alphabet += U"A~\u4E2D";  // keys no edge carries
    std::size_t checked = 0;
    for (NodeIndex node = 0; node < trie.node_count(); ++node) {
        const NodeRange children = trie.children(node);
        if (node != Trie::root && children.size() <= 8) continue;
        for (const char32_t key : alphabet) {
            NodeIndex scanned = no_node;
            for (NodeIndex c = children.first; c < children.last && scanned == no_node; ++c) {
                if (trie.key_of(c) == key) scanned = c;
            }
            ASSERT_EQ(trie.child(node, key), scanned) << "node " << node << " key " << static_cast<std::uint32_t>(key);
        }
        ++checked;
    }
    EXPECT_GT(checked, 1u);
}

}  // namespace
}  // namespace tolva::engine
