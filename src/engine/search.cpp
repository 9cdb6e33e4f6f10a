#include <string>

#include "engine/engine.h"
#include "engine/keys.h"
#include "engine/search_state.h"
#include "engine/typo_step.h"
#include "engine/unicode.h"

namespace tolva::engine {
namespace {

constexpr double space_cost = 0.01;
constexpr double other_character_cost = 0.2;
constexpr double kept_digit_cost = 0.02;
constexpr double raw_key_cost = 5.0;
constexpr std::size_t min_kept_digits = 3;

// A number of three or more digits typed before 號 (cl4 or cl6) that the
// lexicon does not spell is kept as digits. Returns the end of the digits,
// or 0 when the rule does not apply at `i`.
std::size_t kept_number_end(const Trie& trie, std::span<const char32_t> ch, std::size_t i) {
    std::size_t f = i;
    while (f < ch.size() && unicode::is_ascii_digit(ch[f])) ++f;
    if (f - i < min_kept_digits) return 0;
    const NodeIndex node = trie.find(std::u32string_view(ch.data() + i, f - i));
    if (node != no_node && !trie.words(node).empty()) return 0;
    if (f + 2 >= ch.size() || ch[f] != U'c' || ch[f + 1] != U'l' || (ch[f + 2] != U'4' && ch[f + 2] != U'6')) {
        return 0;
    }
    return f;
}

// Offers every word whose key string starts at `i` (spaces inside it
// skipped). Returns whether any word was eligible.
bool offer_exact_words(const Engine& engine, SearchState& state, std::span<const char32_t> ch, std::size_t i,
                       bool allow_symbols) {
    const Trie& trie = engine.nodes;
    bool matched = false;
    NodeIndex node = Trie::root;
    for (std::size_t r = i; r < ch.size();) {
        const char32_t x = ch[r++];
        if (x == U' ') continue;
        if (!is_key(x)) break;
        node = trie.child(node, x);
        if (node == no_node) break;
        const WordRange words = trie.words(node);
        for (WordIndex w = words.first; w < words.last; ++w) {
            if (trie.is_symbol(w) && !allow_symbols) continue;
            matched = true;
            state.offer(i, r, w, 0.0);
        }
    }
    return matched;
}

}  // namespace

std::string Engine::search(std::string_view text, bool allow_typos, bool allow_symbols) const {
    const std::u32string ch = unicode::to_lower(unicode::decode(text));
    const std::size_t n = ch.size();
    if (n == 0) return {};

    // Each thread keeps one state and walk, whose buffers serve search after search.
    thread_local SearchState state;
    thread_local TypoWalk walk;
    state.start(*this, ch);
    for (std::size_t i = 0; i < n; ++i) {
        state.settle(i);
        if (state.at(i).empty()) continue;
        state.rank(i, beam);
        // Pushes only go to later positions, so these entries stay put; they are
        // read again when the words offered from here are settled.
        const std::span<const Candidate> from = state.at(i).entries();
        const char32_t c = ch[i];

        if (c == U' ') {
            for (const Candidate& candidate : from) {
                state.push(i + 1, candidate.context, candidate.score - space_cost, candidate.text, {});
            }
        } else if (!is_key(c)) {
            for (const Candidate& candidate : from) {
                state.push(i + 1, Context{}, candidate.score - other_character_cost, candidate.text,
                           state.run_text(i, i + 1));
            }
        } else if (const std::size_t f = unicode::is_ascii_digit(c) ? kept_number_end(nodes, ch, i) : 0; f != 0) {
            const double cost = kept_digit_cost * static_cast<double>(f - i);
            for (const Candidate& candidate : from) {
                state.push(f, candidate.context, candidate.score - cost, candidate.text, state.run_text(i, f));
            }
        } else {
            const bool matched = offer_exact_words(*this, state, ch, i, allow_symbols);
            if (allow_typos) typo_step(*this, state, walk, ch, i, from);
            if (!matched) {
                for (const Candidate& candidate : from) {
                    state.push(i + 1, Context{}, candidate.score - raw_key_cost, candidate.text,
                               state.run_text(i, i + 1));
                }
            }
        }
    }
    state.settle(n);

    std::string result;
    if (!state.best_text(result)) return std::string(text);
    return result;
}

}  // namespace tolva::engine
