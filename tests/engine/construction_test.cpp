#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine_fixture.h"

namespace tolva::engine {
namespace {

std::vector<std::string> texts(const Trie& trie, WordRange words) {
    std::vector<std::string> out;
    for (WordIndex w = words.first; w < words.last; ++w) out.emplace_back(trie.text(w));
    return out;
}

NodeIndex node_of(const Engine& engine, std::u32string_view keys) { return engine.nodes.find(keys); }

TEST(Construction, PruneKeepsTenByFrequencyThenBytes) {
    // Twelve words under one key string; 乙 and 甲 tie on freq (乙 is byte-smaller),
    // the two 丙丁 rows tie on both and keep file order (told apart by boost,
    // which raises the score of a word of two characters).
    const std::string lexicon = fixture::lexicon(
        "子\tk\t1\t0\n"
        "甲\tk\t50\t0\n"
        "丑\tk\t2\t0\n"
        "乙\tk\t50\t0\n"
        "丙丁\tk\t40\t1\n"
        "丙丁\tk\t40\t2\n"
        "寅\tk\t30\t0\n"
        "卯\tk\t29\t0\n"
        "辰\tk\t28\t0\n"
        "巳\tk\t27\t0\n"
        "午\tk\t26\t0\n"
        "未\tk\t25\t0\n",
        "PARAM\ttop\t3\n");
    const Engine engine = fixture::engine(lexicon);
    const WordRange words = engine.nodes.words(node_of(engine, U"k"));
    EXPECT_EQ(texts(engine.nodes, words),
              (std::vector<std::string>{"乙", "甲", "丙丁", "丙丁", "寅", "卯", "辰", "巳", "午", "未"}));
    const double two_chars = std::log(40.0) - engine.log_total + engine.beta;
    EXPECT_DOUBLE_EQ(engine.nodes.score(words.first + 2), two_chars + 0.35 * std::log(2.0));
    EXPECT_DOUBLE_EQ(engine.nodes.score(words.first + 3), two_chars + 0.35 * std::log(3.0));
    // The cut words still count towards the totals.
    EXPECT_EQ(engine.word_totals.find("子"), 1);
}

TEST(Construction, FileOrderHoldsAcrossTheWholeText) {
    // The entry lines are read in two parts at once: rows that tie on freq and
    // text still rank in file order, nodes are numbered in the order their key
    // strings first appear, and totals see every row, whatever the line ends.
    for (const std::string end : {"\n", "\r\n"}) {
        std::string rows;
        for (int row = 0; row < 400; ++row) {
            rows += "字母\tk\t7\t" + std::to_string(row) + end;
            rows += "詞\t" + std::string(1, static_cast<char>('a' + row % 26)) + std::to_string(row) + "\t3\t0" + end;
        }
        // NOLINTNEXTLINE(performance-inefficient-string-concatenation): a test text, made twice
        const Engine engine = fixture::engine("# header" + end + "TOTAL\t1000000" + end + "ENTRIES" + end + rows);
        // The first ten rows, in file order: their boosts 0 to 9 raise the scores.
        const WordRange words = engine.nodes.words(node_of(engine, U"k"));
        ASSERT_EQ(words.size(), 10u);
        const double base = std::log(7.0) - engine.log_total + engine.beta;
        for (std::size_t k = 0; k < words.size(); ++k) {
            const double boost = k > 0 ? 0.35 * std::log(static_cast<double>(k) + 1.0) : 0.0;
            EXPECT_DOUBLE_EQ(engine.nodes.score(words.first + static_cast<WordIndex>(k)), base + boost) << k;
        }
        EXPECT_EQ(engine.word_totals.find("字母"), 400 * 7);
        EXPECT_EQ(engine.word_totals.find("詞"), 400 * 3);
        // Key strings a0, b1, ... appear in file order, each creating two nodes.
        const auto created = [&](std::u32string_view keys) {
            return engine.nodes.creation_order(node_of(engine, keys));
        };
        EXPECT_LT(created(U"a0"), created(U"b1"));
        EXPECT_LT(created(U"v385"), created(U"w386"));
        EXPECT_LT(created(U"a390"), created(U"b391"));
    }
}

TEST(Construction, NodesHoldExactlyTheirKeyString) {
    const Engine engine = fixture::engine(fixture::read("worked_examples.lexicon"));
    const Trie& trie = engine.nodes;
    EXPECT_EQ(texts(trie, trie.words(node_of(engine, U"5j/"))), (std::vector<std::string>{"中"}));
    EXPECT_EQ(texts(trie, trie.words(node_of(engine, U"5j/4"))), (std::vector<std::string>{"中"}));
    EXPECT_EQ(texts(trie, trie.words(node_of(engine, U"5j/jp6"))), (std::vector<std::string>{"中文"}));
    EXPECT_TRUE(trie.words(node_of(engine, U"5j")).empty());
    EXPECT_TRUE(trie.words(Trie::root).empty());
    EXPECT_EQ(node_of(engine, U"5x"), no_node);
    EXPECT_EQ(trie.child(node_of(engine, U"5j"), U'x'), no_node);
    EXPECT_EQ(node_of(engine, U""), Trie::root);

    // The order in which the entries created the nodes is kept; children
    // ascend by key and are found by it.
    EXPECT_EQ(trie.creation_order(node_of(engine, U"5j/")), 3u);
    EXPECT_EQ(trie.creation_order(node_of(engine, U"5j/4")), 4u);
    const auto keys_of = [&trie](NodeIndex node) {
        std::u32string keys;
        const NodeRange children = trie.children(node);
        for (NodeIndex c = children.first; c < children.last; ++c) {
            keys += trie.key_of(c);
            EXPECT_EQ(trie.child(node, trie.key_of(c)), c);
        }
        return keys;
    };
    EXPECT_EQ(keys_of(node_of(engine, U"5j/")), U"4j");
    const std::u32string root_keys = keys_of(Trie::root);
    EXPECT_TRUE(std::is_sorted(root_keys.begin(), root_keys.end()));
}

TEST(Construction, DerivedTables) {
    const std::string lexicon = fixture::lexicon(
        "中\t5j/\t80888\t0\n"
        "中\t5j/4\t80888\t0\n"
        "中文\t5j/jp6\t1960\t14\n"
        "ㄅ\t1\t41\t0\n"
        "ˇ\t3\t48\t0\n"
        "ㄅㄆㄇㄈㄉㄊㄋㄌㄍ\tqaz\t5\t0\n"  // a long symbol word: no effect on max_word_len
        "\t\t3\t0\n"                       // empty word and keys: the root
        "網\t網\t2\t0\n");                 // keys need not be layout keys
    const Engine engine = fixture::engine(lexicon);
    EXPECT_EQ(engine.word_totals.find("中"), 2 * 80888);
    EXPECT_EQ(engine.word_totals.find("中文"), 1960);
    EXPECT_EQ(engine.word_totals.find(""), 3);
    EXPECT_FALSE(engine.word_totals.contains("ㄅ"));
    EXPECT_FALSE(engine.word_totals.contains("ˇ"));
    EXPECT_EQ(engine.max_word_len, 2u);

    for (std::string_view keys : {"5j/", "5j/4", "1", "3", "網"})
        EXPECT_TRUE(engine.syllable_keys.contains(keys)) << keys;
    EXPECT_FALSE(engine.syllable_keys.contains("5j/jp6"));
    EXPECT_FALSE(engine.syllable_keys.contains(""));
    EXPECT_EQ(engine.syllable_keys.size(), 5u);

    const WordRange symbol = engine.nodes.words(node_of(engine, U"1"));
    ASSERT_EQ(symbol.size(), 1u);
    EXPECT_EQ(engine.nodes.text(symbol.first), "ㄅ");
    EXPECT_DOUBLE_EQ(engine.nodes.score(symbol.first), std::log(41.0) - engine.log_total);
    EXPECT_TRUE(engine.nodes.is_symbol(symbol.first));
    EXPECT_FALSE(engine.nodes.is_symbol(engine.nodes.words(node_of(engine, U"5j/")).first));
    EXPECT_EQ(texts(engine.nodes, engine.nodes.words(Trie::root)), (std::vector<std::string>{""}));
    EXPECT_EQ(texts(engine.nodes, engine.nodes.words(node_of(engine, U"網"))), (std::vector<std::string>{"網"}));

    EXPECT_DOUBLE_EQ(engine.log_total, std::log(1000000.0));
    EXPECT_TRUE(engine.english.empty());
}

TEST(Construction, WordTextsOfEveryLengthTheDataHolds) {
    // A word's record holds where its text's bytes are when it has fewer than
    // 127 of them, else the text's index; the data holds no text over 255 bytes.
    std::string rows;
    const std::size_t sizes[] = {1, 126, 127, 128, 255};
    for (std::size_t k = 0; k < std::size(sizes); ++k) {
        rows += std::string(sizes[k], static_cast<char>('a' + k)) + "\tk" + std::to_string(k) + "\t5\t0\n";
    }
    const Engine engine = fixture::engine(fixture::lexicon(rows));
    for (std::size_t k = 0; k < std::size(sizes); ++k) {
        const std::string text(sizes[k], static_cast<char>('a' + k));
        const WordRange words =
            engine.nodes.words(node_of(engine, U"k" + std::u32string(1, static_cast<char32_t>(U'0' + k))));
        EXPECT_EQ(texts(engine.nodes, words), std::vector<std::string>{text}) << sizes[k];
        EXPECT_EQ(engine.word_totals.find(text), 5) << sizes[k];
    }

    const EngineOrError too_long =
        Engine::from_sources(fixture::lexicon(std::string(256, 'z') + "\tk\t5\t0\n"), fixture::flat_detector());
    ASSERT_NE(error_of(too_long), nullptr);
    EXPECT_NE(error_of(too_long)->find("more than 255 bytes"), std::string::npos) << *error_of(too_long);
}

TEST(Construction, LongestWordIsCappedAtEight) {
    const struct {
        const char* entries;
        std::size_t expected;
    } cases[] = {
        {"ㄅ\t1\t5\t0\n", 1},  // only symbols: at least 1
        {"巧婦難為無米之炊\tful3\t2\t0\n", 8},
        {"一二三四五六七八九\tu\t2\t0\n", 8},
        {"ab\tk\t2\t0\n", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(fixture::engine(fixture::lexicon(c.entries)).max_word_len, c.expected);
}

TEST(Construction, ParametersAndPatternsReachTheEngine) {
    const Engine engine = fixture::engine(
        fixture::lexicon("中\t5j/\t1\t0\n", "PARAM\tbeta\t0.5\nPARAM\tpattern\t2\nPARAM\tbeam\t7\nPAT\t一\t樣\t304\n"));
    EXPECT_EQ(engine.beta, 0.5);
    EXPECT_EQ(engine.pattern, 2.0);
    EXPECT_EQ(engine.beam, 7u);
    EXPECT_EQ(engine.patterns.find("一", "樣"), 304);
}

TEST(Construction, EngineCopiesAreIndependent) {
    const Engine original = fixture::engine(fixture::read("worked_examples.lexicon"));
    Engine copy = Engine::with_english(original, "hello\n");
    EXPECT_EQ(copy.search("5j/jp6", false, true), "中文");
    EXPECT_EQ(copy.word_totals.find("中"), original.word_totals.find("中"));
    EXPECT_TRUE(copy.english.contains("hello"));
    EXPECT_TRUE(original.english.empty());
    // Copies share the data, which lives as long as any of them.
    auto copied = std::make_unique<Engine>(original);
    const Engine survivor = *copied;
    copied.reset();
    EXPECT_EQ(survivor.search("5j/jp6", false, true), "中文");
    EXPECT_EQ(texts(survivor.nodes, survivor.nodes.words(survivor.nodes.find(U"5j/jp6"))),
              (std::vector<std::string>{"中文"}));
}

TEST(Construction, EnglishWordList) {
    const Engine base = fixture::engine(fixture::read("worked_examples.lexicon"));
    const std::string list =
        "# sources\n"
        "hello\n"
        "World\r\n"               // CRLF; ASCII lower-cased
        "  test  \n"              // trimmed
        "\t\n"                    // blank after trimming
        "  # indented comment\n"  // a comment once trimmed
        "\xE3\x80\x80"
        "code\xC2\xA0\n"  // U+3000 and U+00A0 are whitespace too
        "ÉCOLE\n"         // only A-Z change
        "two words\n"
        "last";
    const Engine engine = Engine::with_english(base, list);
    EXPECT_EQ(engine.english.size(), 7u);
    for (std::string_view word : {"hello", "world", "test", "code", "two words", "last"}) {
        EXPECT_TRUE(engine.english.contains(word)) << word;
    }
    EXPECT_TRUE(
        engine.english.contains("\xC3\x89"
                                "cole"));  // École
    EXPECT_FALSE(engine.english.contains("World"));
    EXPECT_FALSE(engine.english.contains("# sources"));
    // A second list replaces the first.
    const Engine replaced = Engine::with_english(engine, "other\n");
    EXPECT_EQ(replaced.english.size(), 1u);
    EXPECT_TRUE(replaced.english.contains("other"));
}

TEST(Construction, EnglishFixtureFile) {
    const Engine engine =
        Engine::with_english(fixture::engine(fixture::lexicon("中\t5j/\t1\t0\n")), fixture::read("english_words.txt"));
    for (std::string_view word : {"hello", "world", "test", "code"}) EXPECT_TRUE(engine.english.contains(word));
    EXPECT_EQ(engine.english.size(), 4u);
}

}  // namespace
}  // namespace tolva::engine
