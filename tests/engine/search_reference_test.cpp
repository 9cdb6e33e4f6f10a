/*
 * Runs the engine's search and a slow reference search on the same input and requires equal text,
 * first on fixed runs over a stored lexicon, then on random runs over random lexicons. The
 * reference keeps a column of candidates for each position of the lower-cased text. Positions are
 * visited left to right: each column is cut to the beam, then its survivors are pushed into later
 * columns, and the answer is the best entry of the last one. Words, scores, typo hits and pattern
 * bonuses are read from the engine itself, so the comparison covers how candidates are combined,
 * not those values.
 */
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
    // Higher is better: word scores and pattern bonuses are added, costs subtracted.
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
    const WordRange range = engine.nodes.words(node);
    // Index order must be kept, because typo_step takes the first three usable words from this
    // list.
    for (WordIndex w = range.first; w < range.last; ++w) {
        words.push_back({engine.nodes.text(w), engine.nodes.is_symbol(w), engine.nodes.score(w)});
    }
    return words;
}

// Scores within 1e-9 count as equal and the byte-smaller text wins: 2.0 against 2.0 + 5e-10 is
// decided by text alone. The tolerance makes the relation non-transitive, so it is unfit as a sort
// order, and the order of comparisons can decide a winner.
bool better(const Candidate& a, const Candidate& b) {
    return a.score > b.score + 1e-9 || (std::abs(a.score - b.score) <= 1e-9 && a.text < b.text);
}

class ReferenceSearch {
public:
    using Entries = std::vector<std::pair<Last3, Candidate>>;

    // Positions count characters after lower-casing, which can differ in number from those typed.
    ReferenceSearch(const Engine& engine, std::string_view text, bool allow_typos, bool allow_symbols)
        : engine_(engine),
          ch_(unicode::to_lower(unicode::decode(text))),
          typos_(allow_typos),
          symbols_(allow_symbols) {}

    // Expects the same text the constructor got; it is used only as the fallback result.
    std::string run(std::string_view text) {
        const std::size_t n = ch_.size();
        if (n == 0) return "";
        columns_.assign(n + 1, {});
        push(0, {}, {"", 0.0});
        for (std::size_t i = 0; i < n; ++i) {
            const Entries s = beam_cut(i);
            // A column stays empty when no candidate ends there, for instance in the middle of a
            // word's keys.
            if (!s.empty()) step(i, s);
        }
        // With beam 0 nothing leaves column 0, so a non-empty run comes back as typed, not
        // lower-cased.
        if (columns_[n].empty()) return std::string(text);
        Candidate best = columns_[n].begin()->second.second;
        for (const auto& [key, entry] : columns_[n]) {
            if (better(entry.second, best)) best = entry.second;
        }
        return best.text;
    }

private:
    void push(std::size_t at, const Last3& context, Candidate candidate) {
        // The candidate is copied in, not moved, so it is still whole for the comparison below
        // when the key already exists.
        const auto [kept, added] =
            columns_[at].try_emplace({context.prev3, context.prev2, context.prev1}, context, candidate);
        if (!added && better(candidate, kept->second.second)) kept->second.second = std::move(candidate);
    }

    // Map i's entries, best first (stable), at most `beam` of them.
    Entries beam_cut(std::size_t i) const {
        Entries s;
        for (const auto& [key, entry] : columns_[i]) s.push_back(entry);
        // Exact scores are compared here, without the tolerance of better(). Entries equal in
        // score and text keep the map's key order.
        std::stable_sort(s.begin(), s.end(), [](const auto& a, const auto& b) {
            return a.second.score != b.second.score ? a.second.score > b.second.score : a.second.text < b.second.text;
        });
        if (s.size() > engine_.beam) s.resize(engine_.beam);
        return s;
    }

    void step(std::size_t i, const Entries& s) {
        const char32_t c = ch_[i];
        if (c == U' ') return carry(s, i + 1, true, U"", 0.01);
        // Copying a character that is not a key clears the context, so no pattern reaches across
        // it.
        if (!is_key(c)) return carry(s, i + 1, false, std::u32string(1, c), 0.2);
        // Returning here keeps words from starting at the first digit. For "123cl4" at 0, f is 3,
        // so "123" is added at a cost of 0.06.
        if (const std::size_t f = kept_digits_end(i); f != 0)
            return carry(s, f, true, ch_.substr(i, f - i), 0.02 * static_cast<double>(f - i));
        const bool matched = exact_words(i, s);
        if (typos_) typo_step(i, s);
        // Only exact words suppress the raw key; typo hits do not.
        if (!matched) carry(s, i + 1, false, std::u32string(1, c), 5.0);
    }

    void carry(const Entries& s, std::size_t to, bool keep_context, const std::u32string& added, double cost) {
        for (const auto& [ctx, cand] : s) {
            push(to, keep_context ? ctx : Last3{}, {cand.text + unicode::encode(added), cand.score - cost});
        }
    }

    // The bonus depends on the context, so it is worked out for each candidate separately.
    void extend(const Entries& s, std::size_t to, const NodeWord& w, double cost) {
        for (const auto& [ctx, cand] : s) {
            push(to, Last3::extended(ctx, w.text),
                 {cand.text + std::string(w.text),
                  cand.score + w.score - cost + pattern_log_bonus(ctx, w.text, engine_.patterns, engine_.pattern)});
        }
    }

    // The end of three or more digits at i that no word spells and that come before
    // cl4 or cl6; 0 when the digits are not kept as typed.
    std::size_t kept_digits_end(std::size_t i) const {
        std::size_t f = i;
        while (f < ch_.size() && unicode::is_ascii_digit(ch_[f])) ++f;
        if (f - i < 3) return 0;
        const NodeIndex end = engine_.nodes.find(std::u32string_view(ch_).substr(i, f - i));
        // When the digits end the text, f equals the size and substr gives an empty string, so
        // nothing is kept.
        const std::u32string after = ch_.substr(f, 3);
        // A node without words, reached by digits that merely begin a longer key, counts as not
        // spelled. Symbol words count as words here even when they are not allowed.
        const bool no_word = end == no_node || words_at(engine_, end).empty();
        return no_word && (after == U"cl4" || after == U"cl6") ? f : 0;
    }

    bool exact_words(std::size_t i, const Entries& s) {
        bool matched = false;
        NodeIndex node = Trie::root;
        for (std::size_t r = i; r < ch_.size();) {
            const char32_t x = ch_[r++];
            // Skipped spaces leave the node unchanged, so "5j/ jp6" walks the same path as
            // "5j/jp6", but r still moves on and the word ends one position later.
            if (x == U' ') continue;
            if (!is_key(x) || (node = engine_.nodes.child(node, x)) == no_node) break;
            for (const NodeWord& w : words_at(engine_, node)) {
                // A skipped symbol word does not set matched, so the key can still be kept raw.
                if (w.is_symbol && !symbols_) continue;
                matched = true;
                extend(s, r, w, 0.0);
            }
        }
        return matched;
    }

    void typo_step(std::size_t i, const Entries& s) {
        for (const TypoHit& hit : engine_.typo_hits(ch_, i)) {
            int used = 0;
            for (const NodeWord& w : words_at(engine_, hit.node)) {
                // Symbol words are passed over without using up one of the three places, whatever
                // symbols_ says.
                if (w.is_symbol || used == 3) continue;
                ++used;
                extend(s, hit.pos, w, hit.cost);
            }
        }
        // Drops the key at a cost of 7.0 and keeps the context, so a pattern can still span the
        // gap.
        if (stray_key(ch_, i)) carry(s, i + 1, true, U"", 7.0);
    }

    // Held by reference: the engine must outlive this object.
    const Engine& engine_;
    const std::u32string ch_;
    const bool typos_;
    const bool symbols_;
    std::vector<Column> columns_;
};

std::string reference_search(const Engine& engine, std::string_view text, bool allow_typos, bool allow_symbols) {
    return ReferenceSearch(engine, text, allow_typos, allow_symbols).run(text);
}

TEST(SearchReference, AgreesOnTheWorkedExamples) {
    const Engine engine = fixture::engine(fixture::read("worked_examples.lexicon"));
    // Covers a space inside a word, upper case, a character that is not a key, outer spaces, a
    // lone symbol key, swapped keys, a doubled key and the empty run.
    for (const char* run : {"5j/jp6", "5j/ jp6", "5J/JP6", "5j/!", "  5j/  jp6 ", "1", "5j/pj6", "5j/jjp6", ""}) {
        for (const bool typos : {false, true}) {
            for (const bool symbols : {false, true}) {
                EXPECT_EQ(engine.search(run, typos, symbols), reference_search(engine, run, typos, symbols))
                    << run << " typos " << typos << " symbols " << symbols;
            }
        }
    }
}

// Few keys and many short words give long chains of ties, recombinations and beam
// cuts (beam 3 or 5); patterns, boosts, symbol words, digits before cl4 and
// characters that are not keys are all in play.
constexpr std::u32string_view kRandomKeys = U"qwas12cl4";

std::string random_lexicon(std::mt19937& random, int round) {
    const std::string words[] = {"甲", "乙", "丙", "丁", "甲乙", "乙甲", "丙丁甲", "ㄅ", "號"};
    std::string entries;
    for (int row = 0; row < 60; ++row) {
        std::string key;
        const std::size_t length = 1 + random() % 4;
        for (std::size_t k = 0; k < length; ++k) unicode::append_utf8(key, kRandomKeys[random() % kRandomKeys.size()]);
        // Even rounds draw from 1 to 4, which makes equal scores frequent; odd rounds spread up to
        // 100000.
        const auto freq = 1 + random() % (round % 2 == 0 ? 4 : 100000);
        entries += words[random() % std::size(words)] + "\t" + key + "\t" + std::to_string(freq) + "\t" +
                   std::to_string(random() % 3) + "\n";
    }
    return fixture::lexicon(entries, "PARAM\tbeam\t" + std::to_string(round % 3 == 0 ? 3 : 5) + "\nPAT\t甲\t乙\t40\n");
}

std::string random_run(std::mt19937& random) {
    std::u32string run;
    const std::size_t length = 1 + random() % 10;
    for (std::size_t k = 0; k < length; ++k) {
        const auto pick = random() % 16;
        // Of sixteen picks, one each gives a space, a '!' and a 'Q', which lower-cases to a key of
        // the alphabet; the other thirteen draw a key.
        run += pick == 0 ? U' ' : pick == 1 ? U'!' : pick == 2 ? U'Q' : kRandomKeys[random() % kRandomKeys.size()];
    }
    return unicode::encode(run);
}

TEST(SearchReference, AgreesOnRandomSmallLexicons) {
    // The fixed seed repeats the same number sequence, and one generator feeds everything, so an
    // added or removed draw changes all later lexicons and runs.
    std::mt19937 random(20261216);
    for (int round = 0; round < 30; ++round) {
        const Engine engine = fixture::engine(random_lexicon(random, round));
        for (int run_index = 0; run_index < 40; ++run_index) {
            const std::string text = random_run(random);
            const std::pair<bool, bool> flags[] = {{false, false}, {false, true}, {true, false}, {true, true}};
            for (const auto& [typos, symbols] : flags) {
                ASSERT_EQ(engine.search(text, typos, symbols), reference_search(engine, text, typos, symbols))
                    << "round " << round << " run \"" << text << "\" typos " << typos << " symbols " << symbols;
            }
        }
    }
}

}  // namespace
}  // namespace tolva::engine
