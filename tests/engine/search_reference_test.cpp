#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/keys.h"
#include "engine/unicode.h"
#include "engine_fixture.h"

namespace tolva::engine {
namespace {

// The search as the rules state it, with nothing made fast: one ordered map per
// position keyed by the last three characters, a stable sort for the beam cut,
// every word on the exact walk, and the typo step over the engine's typo hits
// (which the typo walk's own reference test checks).
struct Candidate {
    std::string text;
    double score = 0.0;
};
using Key = std::tuple<std::string, std::string, std::string>;  // prev3, prev2, prev1
using Column = std::map<Key, std::pair<Last3, Candidate>>;

// The words of a trie node in rank order: the one place that reads the trie's word records.
struct NodeWord {
    std::string_view text;
    bool is_symbol = false;
    double score = 0.0;
};
std::vector<NodeWord> words_at(const Engine& engine, NodeIndex node) {
    std::vector<NodeWord> words;
    for (const Word& w : engine.nodes.words(node)) words.push_back({engine.nodes.text(w), w.is_symbol, engine.word_score(w)});
    return words;
}

void push(Column& column, const Last3& context, Candidate candidate) {
    const auto [at, added] = column.try_emplace({context.prev3, context.prev2, context.prev1}, context, candidate);
    if (added) return;
    const Candidate& kept = at->second.second;
    const bool better = candidate.score > kept.score + 1e-9 ||
                        (std::abs(candidate.score - kept.score) <= 1e-9 && candidate.text < kept.text);
    if (better) at->second.second = std::move(candidate);
}

std::string reference_search(const Engine& engine, std::string_view text, bool allow_typos, bool allow_symbols) {
    const std::u32string ch = unicode::to_lower(unicode::decode(text));
    const std::size_t n = ch.size();
    if (n == 0) return "";
    std::vector<Column> columns(n + 1);
    push(columns[0], {}, {"", 0.0});
    const auto extend = [&](const std::vector<std::pair<Last3, Candidate>>& s, std::size_t to, const NodeWord& w,
                            double cost) {
        for (const auto& [ctx, cand] : s) {
            push(columns[to], Last3::extended(ctx, w.text),
                 {cand.text + std::string(w.text),
                  cand.score + w.score - cost + pattern_log_bonus(ctx, w.text, engine.patterns, engine.pattern)});
        }
    };
    const auto carry = [&](const std::vector<std::pair<Last3, Candidate>>& s, std::size_t to, bool keep_context,
                           const std::u32string& added, double cost) {
        for (const auto& [ctx, cand] : s) {
            push(columns[to], keep_context ? ctx : Last3{}, {cand.text + unicode::encode(added), cand.score - cost});
        }
    };
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<std::pair<Last3, Candidate>> s;
        for (const auto& [key, entry] : columns[i]) s.push_back(entry);
        if (s.empty()) continue;
        std::stable_sort(s.begin(), s.end(), [](const auto& a, const auto& b) {
            return a.second.score != b.second.score ? a.second.score > b.second.score : a.second.text < b.second.text;
        });
        if (s.size() > engine.beam) s.resize(engine.beam);
        const char32_t c = ch[i];
        if (c == U' ') {
            carry(s, i + 1, true, U"", 0.01);
            continue;
        }
        if (!is_key(c)) {
            carry(s, i + 1, false, std::u32string(1, c), 0.2);
            continue;
        }
        if (unicode::is_ascii_digit(c)) {
            std::size_t f = i;
            while (f < n && unicode::is_ascii_digit(ch[f])) ++f;
            const NodeIndex end = engine.nodes.find(std::u32string_view(ch).substr(i, f - i));
            const std::u32string after = ch.substr(f, 3);
            if (f - i >= 3 && (end == no_node || words_at(engine, end).empty()) && (after == U"cl4" || after == U"cl6")) {
                carry(s, f, true, ch.substr(i, f - i), 0.02 * static_cast<double>(f - i));
                continue;
            }
        }
        bool matched = false;
        NodeIndex node = Trie::root;
        for (std::size_t r = i; r < n;) {
            const char32_t x = ch[r++];
            if (x == U' ') continue;
            if (!is_key(x) || (node = engine.nodes.child(node, x)) == no_node) break;
            for (const NodeWord& w : words_at(engine, node)) {
                if (w.is_symbol && !allow_symbols) continue;
                matched = true;
                extend(s, r, w, 0.0);
            }
        }
        if (allow_typos) {
            for (const TypoHit& hit : engine.typo_hits(ch, i)) {
                int used = 0;
                for (const NodeWord& w : words_at(engine, hit.node)) {
                    if (w.is_symbol || used == 3) continue;
                    ++used;
                    extend(s, hit.pos, w, hit.cost);
                }
            }
            if (stray_key(ch, i)) carry(s, i + 1, true, U"", 7.0);
        }
        if (!matched) carry(s, i + 1, false, std::u32string(1, c), 5.0);
    }
    if (columns[n].empty()) return std::string(text);
    Candidate best = columns[n].begin()->second.second;
    for (const auto& [key, entry] : columns[n]) {
        const Candidate& cand = entry.second;
        if (cand.score > best.score + 1e-9 || (std::abs(cand.score - best.score) <= 1e-9 && cand.text < best.text)) {
            best = cand;
        }
    }
    return best.text;
}

TEST(SearchReference, AgreesOnTheWorkedExamples) {
    const Engine engine = fixture::engine(fixture::read("worked_examples.lexicon"));
    for (const char* run : {"5j/jp6", "5j/ jp6", "5J/JP6", "5j/!", "  5j/  jp6 ", "1", "5j/pj6", "5j/jjp6", ""}) {
        for (const bool typos : {false, true}) {
            for (const bool symbols : {false, true}) {
                EXPECT_EQ(engine.search(run, typos, symbols), reference_search(engine, run, typos, symbols))
                    << run << " typos " << typos << " symbols " << symbols;
            }
        }
    }
}

TEST(SearchReference, AgreesOnRandomSmallLexicons) {
    // Few keys and many short words give long chains of ties, recombinations and
    // beam cuts (beam 3 or 5); patterns, boosts, symbol words, digits before cl4
    // and characters that are not keys are all in play.
    const std::u32string keys = U"qwas12cl4";
    const std::string words[] = {"甲", "乙", "丙", "丁", "甲乙", "乙甲", "丙丁甲", "ㄅ", "號"};
    std::mt19937 random(20261216);
    for (int round = 0; round < 30; ++round) {
        std::string entries;
        for (int row = 0; row < 60; ++row) {
            std::string key;
            const std::size_t length = 1 + random() % 4;
            for (std::size_t k = 0; k < length; ++k) unicode::append_utf8(key, keys[random() % keys.size()]);
            const int freq = round % 2 == 0 ? 1 + static_cast<int>(random() % 4) : 1 + static_cast<int>(random() % 100000);
            entries += words[random() % std::size(words)] + "\t" + key + "\t" + std::to_string(freq) + "\t" +
                       std::to_string(random() % 3) + "\n";
        }
        const std::string header = "PARAM\tbeam\t" + std::to_string(round % 3 == 0 ? 3 : 5) + "\nPAT\t甲\t乙\t40\n";
        const Engine engine = fixture::engine(fixture::lexicon(entries, header));
        for (int run_index = 0; run_index < 40; ++run_index) {
            std::u32string run;
            const std::size_t length = 1 + random() % 10;
            for (std::size_t k = 0; k < length; ++k) {
                const auto pick = random() % 16;
                run += pick == 0 ? U' ' : pick == 1 ? U'!' : pick == 2 ? U'Q' : keys[random() % keys.size()];
            }
            const std::string text = unicode::encode(run);
            for (const bool typos : {false, true}) {
                for (const bool symbols : {false, true}) {
                    ASSERT_EQ(engine.search(text, typos, symbols), reference_search(engine, text, typos, symbols))
                        << "round " << round << " run \"" << text << "\" typos " << typos << " symbols " << symbols;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tolva::engine
