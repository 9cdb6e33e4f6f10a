#include <algorithm>
#include <limits>
#include <vector>

#include "engine/engine.h"
#include "engine/keys.h"
#include "engine/score_bounds.h"
#include "engine/typo_step.h"

namespace tolva::engine {
namespace {

constexpr double substitution_cost = 7.0;
constexpr double transposition_cost = 6.0;
constexpr double stray_cost = 7.0;
constexpr double insertion_cost = 7.5;
constexpr std::size_t min_hit_depth = 2;
constexpr double cheapest_edit_cost = std::min({substitution_cost, transposition_cost, stray_cost, insertion_cost});

}  // namespace

std::vector<TypoHit> Engine::typo_hits(std::span<const char32_t> chars, std::size_t i) const {
    TypoWalk walk;
    const std::span<const TypoHit> hits = walk.run(*this, chars, i);
    return {hits.begin(), hits.end()};
}

std::span<const TypoHit> TypoWalk::run(const Engine& engine, std::span<const char32_t> chars, std::size_t i) {
    const Trie& nodes = engine.nodes;
    const std::size_t n = chars.size();
    hits_.clear();
    if (nodes.node_count() == 0) return {};
    top_ = 0;
    push(Frame{0.0, Trie::root, static_cast<std::uint32_t>(i), 0});
    std::vector<TypoHit>& hits = hits_;

    // The hits ordered best first: rank descending, then pos, then node in
    // the order the lexicon created the nodes.
    const auto ranks_before = [&nodes](const TypoHit& a, const TypoHit& b) {
        if (a.rank != b.rank) return a.rank > b.rank;
        if (a.pos != b.pos) return a.pos < b.pos;
        return nodes.creation_order(a.node) < nodes.creation_order(b.node);
    };
    // `hits` holds the best max_typo_hits (pos, node) pairs recorded so far,
    // each at its lowest cost; once it is full, the worst of them is the bar
    // every later hit has to clear.
    std::size_t worst = 0;
    // The rank of hits[worst] once `hits` is full; until then nothing is below it.
    double bar = -std::numeric_limits<double>::infinity();
    const auto record = [&](const Frame& frame) {
        const TypoHit hit{frame.pos, frame.node, frame.cost,
                          bounded_score(nodes.score(nodes.words(frame.node).first)) - frame.cost};
        // Below the bar it neither enters nor improves a hit held for its
        // (pos, node), which ranks at least at the bar with a lower cost.
        if (hit.rank < bar) return;
        const auto same = std::find_if(hits.begin(), hits.end(), [&hit](const TypoHit& held) {
            return held.pos == hit.pos && held.node == hit.node;
        });
        if (same != hits.end()) {
            if (hit.cost >= same->cost) return;
            *same = hit;
        } else if (hits.size() < max_typo_hits) {
            hits.push_back(hit);
        } else if (ranks_before(hit, hits[worst])) {
            hits[worst] = hit;
        } else {
            return;
        }
        worst = 0;
        for (std::size_t k = 1; k < hits.size(); ++k) {
            if (ranks_before(hits[worst], hits[k])) worst = k;
        }
        if (hits.size() == max_typo_hits) bar = hits[worst].rank;
    };
    // Whether nothing below the frame's node can make the cut: every hit
    // there scores at most the subtree's best word, less the edit's cost
    // (at least the cheapest edit's while none has been made).
    const auto hopeless = [&](NodeIndex node, double cost) {
        const double least_cost = cost > 0 ? cost : cheapest_edit_cost;
        return nodes.subtree_best(node) - least_cost < bar;
    };

    // A frame that is hopeless now stays so (the bar only rises), so children
    // that are hopeless already are not pushed at all.
    const auto insert_every_child = [&](const Frame& frame) {
        const NodeRange children = nodes.children(frame.node);
        for (NodeIndex child = children.first; child < children.last; ++child) {
            if (!hopeless(child, insertion_cost)) push(Frame{insertion_cost, child, frame.pos, frame.depth + 1});
        }
    };

    while (top_ != 0) {
        const Frame frame = stack_[--top_];
        if (hopeless(frame.node, frame.cost)) continue;
        const bool at_root = frame.node == Trie::root;
        if (frame.cost > 0 && !at_root && frame.depth >= min_hit_depth && !nodes.words(frame.node).empty()) {
            record(frame);
        }

        const bool at_end = frame.pos >= n;
        const char32_t b = at_end ? 0 : chars[frame.pos];
        if (!at_end && b == U' ') {
            // A space inside a word is skipped; none is read before the word's first key.
            if (!at_root) push(Frame{frame.cost, frame.node, frame.pos + 1, frame.depth});
            continue;
        }
        if (at_end || !is_key(b)) {
            if (!at_root && frame.cost <= 0) insert_every_child(frame);
            continue;
        }

        if (const NodeIndex child = nodes.child(frame.node, b); child != no_node) {
            push(Frame{frame.cost, child, frame.pos + 1, frame.depth + 1});
        }
        if (frame.cost > 0) continue;

        for (const char32_t k : neighbours(b)) {
            if (const NodeIndex child = nodes.child(frame.node, k); child != no_node) {
                push(Frame{substitution_cost, child, frame.pos + 1, frame.depth + 1});
            }
        }
        if (frame.pos + 1 < n) {
            const char32_t b2 = chars[frame.pos + 1];
            if (b2 != b && is_key(b2)) {
                if (const NodeIndex c1 = nodes.child(frame.node, b2); c1 != no_node) {
                    if (const NodeIndex c2 = nodes.child(c1, b); c2 != no_node) {
                        push(Frame{transposition_cost, c2, frame.pos + 2, frame.depth + 2});
                    }
                }
            }
            if (!at_root) {
                if (stray_key(chars, frame.pos)) {
                    push(Frame{stray_cost, frame.node, frame.pos + 1, frame.depth});
                }
                insert_every_child(frame);
            }
        } else if (!at_root) {
            insert_every_child(frame);
        }
    }

    std::sort(hits.begin(), hits.end(), ranks_before);
    return hits;
}

void TypoWalk::grow() { stack_.resize(std::max<std::size_t>(64, stack_.size() * 2)); }

void typo_step(const Engine& engine, SearchState& state, TypoWalk& walk, std::span<const char32_t> chars, std::size_t i,
               std::span<const Candidate> from) {
    for (const TypoHit& hit : walk.run(engine, chars, i)) {
        const WordRange words = engine.nodes.words(hit.node);
        std::size_t used = 0;
        for (WordIndex w = words.first; w < words.last && used < words_per_typo_hit; ++w) {
            if (engine.nodes.is_symbol(w)) continue;
            ++used;
            state.offer(i, hit.pos, w, hit.cost);
        }
    }
    if (stray_key(chars, i)) {
        for (const Candidate& candidate : from) {
            state.push(i + 1, candidate.context, candidate.score - stray_cost, candidate.text, {});
        }
    }
}

}  // namespace tolva::engine
