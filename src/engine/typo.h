#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/trie.h"

namespace tolva::engine {

// A word the user may have meant, with one typing error inside it.
struct TypoHit {
    std::size_t pos = 0;  // run position just after the last character consumed
    NodeIndex node = 0;   // trie node reached
    double cost = 0.0;    // penalty of the one edit
    double rank = 0.0;    // score of the node's best word minus cost
};

inline constexpr std::size_t max_typo_hits = 8;
inline constexpr std::size_t words_per_typo_hit = 3;

class Engine;

// The walk behind Engine::typo_hits with its buffers, which a search keeps
// from one position to the next instead of allocating them each time.
class TypoWalk {
public:
    // The hits of typo_hits(chars, i), valid until the next call.
    std::span<const TypoHit> run(const Engine& engine, std::span<const char32_t> chars, std::size_t i);

private:
    struct Frame {
        double cost;  // 0 until the path's one edit
        NodeIndex node;
        std::uint32_t pos;
        std::uint32_t depth;
    };
    // The walk's stack: frames [0, top_) of stack_, which only grows.
    void push(const Frame& frame) {
        if (top_ == stack_.size()) grow();
        stack_[top_++] = frame;
    }
    void grow();
    std::vector<Frame> stack_;
    std::size_t top_ = 0;
    std::vector<TypoHit> hits_;
};

}  // namespace tolva::engine
