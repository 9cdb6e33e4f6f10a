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

bool TextPool::less(TextId a, std::string_view a_piece, TextId b, std::string_view b_piece) const {
    // Near ties are rare: building both texts is cheap enough.
    std::string left = text(a);
    left.append(a_piece);
    std::string right = text(b);
    right.append(b_piece);
    return left < right;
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
    const std::size_t capacity = std::max<std::size_t>(16, slots_.size() * 2);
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
}

// Entries are never removed before the cut and their scores only rise (or
// fall by at most the tolerance on a near tie), so once `beam` entries score
// above some value, anything far enough below it is cut whatever comes later.
void PositionMap::raise_floor(std::size_t beam, std::vector<double>& scratch) {
    floor_due_at_ = entries_.size() + std::max<std::size_t>(beam, 8);
    if (beam == 0 || entries_.size() <= beam) return;
    scratch.clear();
    for (const Candidate& candidate : entries_) scratch.push_back(candidate.score);
    const auto nth = scratch.begin() + static_cast<std::ptrdiff_t>(beam - 1);
    std::nth_element(scratch.begin(), nth, scratch.end(), std::greater<>());
    floor_ = std::max(floor_, *nth - floor_margin);
}

SearchState::SearchState(const Engine& engine, std::span<const char32_t> chars)
    : engine_(engine), chars_(chars), beam_(engine.beam), maps_(chars.size() + 1) {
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
        if (map.floor_due()) map.raise_floor(beam_, scores_);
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
    for (const Candidate& candidate : from) {
        double total = candidate.score + score - cost;
        // Adding a bonus of exactly zero would change nothing.
        if (may_have_pattern(candidate.context, chars)) {
            total += pattern_bonus(candidate.context, chars, engine_.patterns, engine_.pattern);
        }
        if (total < maps_[position].floor()) continue;
        insert(position, candidate.context.extended(chars), total, candidate.text, word.text);
    }
}

void SearchState::beam_cut(std::size_t position, std::size_t beam) {
    std::vector<Candidate>& entries = maps_[position].mutable_entries();
    if (entries.size() <= beam) return;
    // Score descending, then text in byte order, then insertion order: the
    // order a stable sort by score and text gives, as a total order that a
    // partial selection can use.
    std::vector<std::uint32_t> order(entries.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<std::string> texts(entries.size());
    std::vector<bool> built(entries.size(), false);
    const auto text_of = [&](std::uint32_t i) -> const std::string& {
        if (!built[i]) {
            texts[i] = pool_.text(entries[i].text);
            built[i] = true;
        }
        return texts[i];
    };
    const auto before = [&](std::uint32_t a, std::uint32_t b) {
        if (entries[a].score != entries[b].score) return entries[a].score > entries[b].score;
        const int order_of_texts = text_of(a).compare(text_of(b));
        if (order_of_texts != 0) return order_of_texts < 0;
        return a < b;
    };
    const auto kept = order.begin() + static_cast<std::ptrdiff_t>(beam);
    std::nth_element(order.begin(), kept, order.end(), before);
    std::sort(order.begin(), kept, before);
    std::vector<Candidate> survivors;
    survivors.reserve(beam);
    for (auto it = order.begin(); it != kept; ++it) survivors.push_back(entries[*it]);
    entries.swap(survivors);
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
