#include "engine/search_state.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/engine.h"
#include "engine/unicode.h"
#include "engine/word_score.h"

namespace tolva::engine {
namespace {

constexpr double tolerance = 1e-9;
// Distance kept below the beam-th best score before a push is dropped unseen:
// far more than the score recombination can lose on near ties.
constexpr double floor_margin = 1e-6;

}  // namespace

TextPool::TextPool() { pieces_.push_back(Piece{empty_text, 0, nullptr}); }

TextId TextPool::extend(TextId parent, std::string_view piece) {
    if (piece.empty()) return parent;
    pieces_.push_back(Piece{parent, static_cast<std::uint32_t>(piece.size()), piece.data()});
    return static_cast<TextId>(pieces_.size() - 1);
}

std::string TextPool::text(TextId id) const {
    std::size_t size = 0;
    for (TextId at = id; at != empty_text; at = pieces_[at].parent) size += pieces_[at].size;
    std::string out(size, '\0');
    for (TextId at = id; at != empty_text; at = pieces_[at].parent) {
        size -= pieces_[at].size;
        out.replace(size, pieces_[at].size, pieces_[at].data, pieces_[at].size);
    }
    return out;
}

int TextPool::compare(TextId a, std::string_view a_piece, TextId b, std::string_view b_piece) const {
    // Texts share everything up to their nearest common piece; only what
    // follows it needs comparing. A parent is always older than its children.
    std::string left(a_piece);
    std::string right(b_piece);
    const auto prepend = [this](std::string& text, TextId& at) {
        text.insert(0, pieces_[at].data, pieces_[at].size);
        at = pieces_[at].parent;
    };
    while (a != b) {
        if (a > b) {
            prepend(left, a);
        } else {
            prepend(right, b);
        }
    }
    return left.compare(right);
}

Candidate* PositionMap::find(const Context& context) {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash_of(context) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t index = slots_[slot];
        if (index == 0) return nullptr;
        if (entries_[index - 1].context == context) return &entries_[index - 1];
    }
}

void PositionMap::insert(const Candidate& candidate) {
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    entries_.push_back(candidate);
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash_of(candidate.context) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(entries_.size());
}

void PositionMap::grow() {
    const std::size_t capacity = std::max<std::size_t>(128, slots_.size() * 2);
    slots_.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::size_t slot = hash_of(entries_[i].context) & mask;
        while (slots_[slot] != 0) slot = (slot + 1) & mask;
        slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
}

void PositionMap::release() {
    entries_ = {};
    slots_ = {};
    best_scores_ = {};
}

// Entries are never removed before the cut and their scores only rise (or
// fall by at most the tolerance on a near tie), so once `beam` entries have
// scored some value, anything far enough below it is cut whatever comes
// later. Only new entries are counted, each once.
void PositionMap::note_inserted(double score, std::size_t beam) {
    if (beam == 0) return;
    if (best_scores_.size() < beam) {
        best_scores_.push_back(score);
        std::push_heap(best_scores_.begin(), best_scores_.end(), std::greater<>());
    } else if (score > best_scores_.front()) {
        std::pop_heap(best_scores_.begin(), best_scores_.end(), std::greater<>());
        best_scores_.back() = score;
        std::push_heap(best_scores_.begin(), best_scores_.end(), std::greater<>());
    } else {
        return;
    }
    if (best_scores_.size() == beam) floor_ = best_scores_.front() - floor_margin;
}

SearchState::SearchState(const Engine& engine, std::span<const char32_t> chars)
    : engine_(engine),
      chars_(chars),
      beam_(engine.beam),
      maps_(chars.size() + 1),
      // A little above the true bound, for the rounding of the bonus sums.
      bonus_per_char_(engine.patterns.max_weight() > 0 && engine.pattern > 0
                          ? std::log(static_cast<double>(engine.patterns.max_weight()) + 1.0) * engine.pattern + 1e-9
                          : 1e-9) {
    offsets_.reserve(chars.size() + 1);
    run_utf8_.reserve(chars.size());
    for (char32_t c : chars) {
        offsets_.push_back(static_cast<std::uint32_t>(run_utf8_.size()));
        unicode::append_utf8(run_utf8_, c);
    }
    offsets_.push_back(static_cast<std::uint32_t>(run_utf8_.size()));
    maps_[0].insert(Candidate{});
}

std::string_view SearchState::run_text(std::size_t begin, std::size_t end) const {
    return std::string_view(run_utf8_).substr(offsets_[begin], offsets_[end] - offsets_[begin]);
}

void SearchState::insert(std::size_t position, const Context& context, double score, TextId parent,
                         std::string_view piece) {
    PositionMap& map = maps_[position];
    Candidate* old = map.find(context);
    if (old == nullptr) {
        map.insert(Candidate{context, score, pool_.extend(parent, piece)});
        map.note_inserted(score, beam_);
        return;
    }
    const bool better = score > old->score + tolerance ||
                        (std::abs(score - old->score) <= tolerance && pool_.less(parent, piece, old->text, {}));
    if (better) {
        old->score = score;
        old->text = pool_.extend(parent, piece);
    }
}

void SearchState::push_word(std::span<const Candidate> from, std::size_t position, const Word& word,
                            const WordShape& shape, double cost) {
    const std::span<const char32_t> chars = engine_.nodes.word_chars(shape);
    const double score =
        combine_word_score(shape.log_freq, shape.char_count, word.boost, engine_.log_total, engine_.beta);
    const double most_bonus = bonus_per_char_ * static_cast<double>(chars.size());
    const PositionMap& target = maps_[position];
    for (const Candidate& candidate : from) {
        double total = candidate.score + score - cost;
        // `from` is ranked: once even the largest bonus cannot lift a candidate
        // to the floor, none of the rest can get there.
        if (total + most_bonus < target.floor()) break;
        // Adding a bonus of exactly zero would change nothing.
        if (may_have_pattern(candidate.context, chars)) {
            total += pattern_bonus(candidate.context, chars, engine_.patterns, engine_.pattern);
        }
        if (total < target.floor()) continue;
        insert(position, candidate.context.extended(chars), total, candidate.text, word.text);
    }
}

void SearchState::rank(std::size_t position, std::size_t beam) {
    std::vector<Candidate>& entries = maps_[position].mutable_entries();
    // Score descending, then text in byte order, then insertion order: the
    // order a stable sort by score and text gives, as a total order that a
    // partial selection can use.
    std::vector<std::uint32_t>& order = order_;
    order.resize(entries.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        if (entries[a].score != entries[b].score) return entries[a].score > entries[b].score;
        const int texts = pool_.compare(entries[a].text, {}, entries[b].text, {});
        return texts != 0 ? texts < 0 : a < b;
    };
    const auto kept = order.begin() + static_cast<std::ptrdiff_t>(std::min(beam, order.size()));
    if (kept != order.end()) std::nth_element(order.begin(), kept, order.end(), before);
    std::sort(order.begin(), kept, before);
    survivors_.clear();
    for (auto it = order.begin(); it != kept; ++it) survivors_.push_back(entries[*it]);
    entries.assign(survivors_.begin(), survivors_.end());
    // No later push reaches an expanded position, so the index is not rebuilt.
}

bool SearchState::best_text(std::string& out) const {
    const std::span<const Candidate> entries = maps_.back().entries();
    if (entries.empty()) return false;
    const Candidate* best = &entries.front();
    for (const Candidate& candidate : entries.subspan(1)) {
        if (candidate.score > best->score + tolerance ||
            (std::abs(candidate.score - best->score) <= tolerance && pool_.less(candidate.text, {}, best->text, {}))) {
            best = &candidate;
        }
    }
    out = pool_.text(best->text);
    return true;
}

}  // namespace tolva::engine
