/*
 * Sums the pattern bonus of a word through a per-search memo kept in an open-addressing hash table
 * with linear probing. start() must run before term() or bonus(): it sets the pattern table and
 * weight and allocates the slots. bonus() asks term() for each pair, and term() calls look_up() on
 * a miss and grow() once over half the slots are taken.
 */
#include "engine/pattern_terms.h"

#include <cmath>

namespace tolva::engine {
namespace {

std::size_t slot_of(std::uint64_t pair) {
    pair ^= pair >> 29;
    pair *= 0xBF58476D1CE4E5B9ull;
    pair ^= pair >> 32;
    return static_cast<std::size_t>(pair);
}

}  // namespace

void PatternTerms::start(const PatternTable& patterns, double weight) {
    patterns_ = &patterns;
    weight_ = weight;
    used_ = 0;
    if (slots_.empty()) slots_.resize(256);
    // Slots of earlier searches stay as they are, unused once the generation moves on.
    if (++generation_ == 0) {
        // When the counter wraps, stamps from long ago could match again, so all are cleared; 0
        // never counts as current.
        for (Slot& slot : slots_) slot.generation = 0;
        generation_ = 1;
    }
}

double PatternTerms::look_up(char32_t a, char32_t b) const {
    const auto m = patterns_->find(a, b);
    return m && *m > 0 ? std::log(static_cast<double>(*m) + 1.0) * weight_ : 0.0;
}

double PatternTerms::term(char32_t a, char32_t b) {
    const std::uint64_t pair = std::uint64_t{a} << 32 | b;
    // Sizes start at 256 and only double, so the mask acts as a modulo.
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = slot_of(pair) & mask;
    for (; slots_[at].generation == generation_; at = (at + 1) & mask) {
        if (slots_[at].pair == pair) return slots_[at].term;
    }
    const double value = look_up(a, b);
    slots_[at] = Slot{pair, generation_, value};
    // The 129th pair in 256 slots triggers doubling to 512. Free slots therefore remain, which is
    // what ends the probe loops.
    if (++used_ * 2 > slots_.size()) grow();
    return value;
}

void PatternTerms::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        // Stale slots are dropped; used_ counted only current ones, so it stays right.
        if (slot.generation != generation_) continue;
        std::size_t at = slot_of(slot.pair) & mask;
        while (slots_[at].generation == generation_) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

double PatternTerms::bonus(const Context& context, std::span<const char32_t> word) {
    // The sequence is prev3, prev2, prev1, word[0], word[1], ...; the terms
    // are added in the order pattern_bonus adds them.
    const auto at = [&](std::size_t j) { return j < 3 ? context.slots[j] : word[j - 3]; };
    double bonus = 0.0;
    for (std::size_t j = 3; j < 3 + word.size(); ++j) {
        const char32_t a = at(j - 3);
        // For x, y, x, z the pair looked up is (x, z).
        if (a == no_char || a != at(j - 1)) continue;
        const double t = term(a, at(j));
        if (t != 0.0) bonus += t;
    }
    return bonus;
}

}  // namespace tolva::engine
