#include "engine/search_state.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

#include "engine/engine.h"
#include "engine/scalar_scan.h"
#include "engine/score_bounds.h"
#include "engine/unicode.h"

namespace tolva::engine {
namespace {

constexpr double tolerance = 1e-9;
// Distance kept below the beam-th best score before a push is dropped unseen:
// far more than the score recombination can lose on near ties.
constexpr double floor_margin = 1e-6;

// The order of finite doubles as unsigned integers (-0 taken as +0), which
// compare in fewer steps.
std::uint64_t ordered_bits(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x + 0.0);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// Replaces the top of a heap (the greatest element by `lower` on top) with
// `value`, which is no greater than the old top, and restores the heap.
template <typename T, typename Lower>
void replace_top(std::vector<T>& heap, const T value, const Lower& lower) {
    const std::size_t n = heap.size();
    std::size_t at = 0;
    while (true) {
        std::size_t child = 2 * at + 1;
        if (child >= n) break;
        if (child + 1 < n && lower(heap[child], heap[child + 1])) ++child;
        if (!lower(value, heap[child])) break;
        heap[at] = heap[child];
        at = child;
    }
    heap[at] = value;
}

}  // namespace

TextPool::TextPool() { pieces_.push_back(Piece{empty_text, 0, nullptr}); }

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

TextOrder::Node TextPool::place(TextId id) const {
    if (placed_.size() < pieces_.size()) placed_.resize(pieces_.size(), 0);
    unplaced_.clear();
    TextId at = id;
    while (at != empty_text && placed_[at] == 0) {
        unplaced_.push_back(at);
        at = pieces_[at].parent;
    }
    TextOrder::Node node = at == empty_text ? TextOrder::empty_text : placed_[at] - 1;
    for (auto piece = unplaced_.rbegin(); piece != unplaced_.rend(); ++piece) {
        node = order_.descend(node, std::string_view(pieces_[*piece].data, pieces_[*piece].size));
        placed_[*piece] = node + 1;
    }
    return node;
}

int TextPool::compare(TextId a, std::string_view a_piece, TextId b, std::string_view b_piece) const {
    // Texts share everything up to their nearest common piece; only what
    // follows it needs comparing. A parent is always older than its children.
    // Near ties usually part a few pieces back; when the common piece is
    // further away, the byte order of the placed texts answers instead.
    left_.assign(1, a_piece);
    right_.assign(1, b_piece);
    const TextId a_text = a;
    const TextId b_text = b;
    while (a != b) {
        if (left_.size() + right_.size() > short_walk) {
            return order_.compare(order_.descend(place(a_text), a_piece), order_.descend(place(b_text), b_piece));
        }
        if (a > b) {
            left_.emplace_back(pieces_[a].data, pieces_[a].size);
            a = pieces_[a].parent;
        } else {
            right_.emplace_back(pieces_[b].data, pieces_[b].size);
            b = pieces_[b].parent;
        }
    }
    // Compare the two piece sequences, first piece first, as one byte string each.
    auto l = left_.rbegin();
    auto r = right_.rbegin();
    std::string_view x;
    std::string_view y;
    while (true) {
        while (x.empty() && l != left_.rend()) x = *l++;
        while (y.empty() && r != right_.rend()) y = *r++;
        if (x.empty() || y.empty()) return x.empty() ? (y.empty() ? 0 : -1) : 1;
        const std::size_t common = std::min(x.size(), y.size());
        if (const int order = x.substr(0, common).compare(y.substr(0, common)); order != 0) return order;
        x.remove_prefix(common);
        y.remove_prefix(common);
    }
}

void PositionMap::insert(const Candidate& candidate) {
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    entries_.push_back(candidate);
    entries_.back().arrival = static_cast<std::uint32_t>(entries_.size() - 1);
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash_of(candidate.context) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(entries_.size());
}

void PositionMap::grow() {
    if (entries_.capacity() < 64) entries_.reserve(64);
    const std::size_t capacity = std::max<std::size_t>(128, slots_.size() * 2);
    slots_.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::size_t slot = hash_of(entries_[i].context) & mask;
        while (slots_[slot] != 0) slot = (slot + 1) & mask;
        slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
}

// Entries are never removed before the cut and their scores only rise (or
// fall by at most the tolerance on a near tie), so once `beam` entries have
// scored some value, anything far enough below it is cut whatever comes
// later. Only new entries are counted, each once.
void PositionMap::raise_floor(double score, std::size_t beam) {
    if (beam == 0) return;
    if (best_scores_.size() < beam) {
        // Until `beam` scores are in, nothing can be cut: collect them and
        // make the heap once.
        best_scores_.push_back(score);
        if (best_scores_.size() < beam) return;
        std::make_heap(best_scores_.begin(), best_scores_.end(), std::greater<>());
    } else if (score > best_scores_.front()) {
        replace_top(best_scores_, score, std::greater<>());
    } else {
        return;
    }
    floor_ = best_scores_.front() - floor_margin;
}

void PositionMap::clear() {
    entries_.clear();
    std::fill(slots_.begin(), slots_.end(), 0);
    best_scores_.clear();
    floor_ = -std::numeric_limits<double>::infinity();
}

void TextPool::clear() {
    pieces_.resize(1);
    order_.clear();
    placed_.clear();
}

void SearchState::start(const Engine& engine, std::span<const char32_t> chars) {
    engine_ = &engine;
    chars_ = chars;
    beam_ = engine.beam;
    // Buffers keep their room from earlier searches; only what those used is cleared.
    for (std::size_t k = 0; k < std::min(maps_.size(), chars.size() + 1); ++k) maps_[k].clear();
    maps_.resize(chars.size() + 1);
    for (std::vector<Offer>& offers : offers_) {
        if (offers.capacity() == 0) continue;
        offers.clear();
        spare_offers_.push_back(std::move(offers));
    }
    offers_.assign(chars.size() + 1, {});
    pattern_shapes_.resize(chars.size() + 1);
    pattern_terms_.start(engine.patterns, engine.pattern);
    pool_.clear();
    word_chars_used_ = 0;
    offsets_.clear();
    run_utf8_.clear();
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
    insert_here(position, context, score, parent, piece);
}

// The insert itself, inlined where settle makes most of the pushes.
[[gnu::always_inline]] inline void SearchState::insert_here(std::size_t position, const Context& context, double score,
                                                            TextId parent, std::string_view piece) {
    PositionMap& map = maps_[position];
    bool added = false;
    Candidate& entry = map.find_or_add(context, added);
    if (added) {
        entry.score = score;
        entry.text = pool_.extend(parent, piece);
        map.note_inserted(score, beam_);
        return;
    }
    const bool better = score > entry.score + tolerance ||
                        (std::abs(score - entry.score) <= tolerance && pool_.less(parent, piece, entry.text, {}));
    if (better) {
        entry.score = score;
        entry.text = pool_.extend(parent, piece);
    }
}

void SearchState::offer(std::size_t source, std::size_t target, WordIndex word, double cost) {
    std::vector<Offer>& offers = offers_[target];
    if (offers.capacity() == 0 && !spare_offers_.empty()) {
        offers = std::move(spare_offers_.back());
        spare_offers_.pop_back();
    }
    const Trie& trie = engine_->nodes;
    const std::string_view text = trie.text(word);
    // A word has at most one character per byte: room for that is made once,
    // and the characters are written without a check each.
    const auto chars_at = static_cast<std::uint32_t>(word_chars_used_);
    if (word_chars_.size() - word_chars_used_ < text.size()) {
        word_chars_.resize(std::max(word_chars_.size() * 2, word_chars_used_ + text.size()));
    }
    char32_t* const first = word_chars_.data() + word_chars_used_;
    char32_t* last = first;
    for_each_scalar(text, [&last](char32_t c) { *last++ = c; });
    const auto char_count = static_cast<std::uint32_t>(last - first);
    word_chars_used_ += char_count;
    offers.push_back(Offer{text, chars_at, char_count, static_cast<std::uint32_t>(source), cost,
                           bounded_score(trie.score(word)), true});
}

// The pushes of all offers are made best first. Most pushes get no pattern
// bonus, and of those each offer's next one (its candidates are ranked)
// scores exactly the candidate's score plus the word's score less the cost.
// Taking the offer whose next push scores highest each time raises the floor
// early, and the rest is dropped once no offer reaches it. Pushes that may
// get a bonus are made first, one by one. The order of pushes only matters
// between scores within the tolerance of each other.
void SearchState::settle(std::size_t position) {
    std::vector<Offer>& offers = offers_[position];
    if (offers.empty()) return;
    // Bound descending, then offer ascending (an offer is in the queue once).
    const auto lower = [](const Next& a, const Next& b) {
        return a.order < b.order || (a.order == b.order && a.offer > b.offer);
    };
    const auto next_of = [](double bound, std::uint32_t offer, std::uint32_t candidate) {
        return Next{ordered_bits(bound), offer, candidate};
    };
    std::vector<Next>& queue = queue_;
    queue.clear();
    for (std::uint32_t k = 0; k < offers.size(); ++k) {
        Offer& o = offers[k];
        const std::span<const Candidate> from = maps_[o.source].entries();
        if (from.empty()) continue;
        const std::span<const char32_t> chars = chars_of(o);
        const PatternShapes& shapes = pattern_shapes_[o.source];
        o.check_patterns = shapes.any_repeated || shapes.may_match_any(chars);
        if (o.check_patterns) {
            for (const Candidate& candidate : from) {
                if (may_have_pattern(candidate.context, chars)) push_with_bonus(o, candidate, position);
            }
        }
        queue.push_back(next_of(from.front().score + o.score - o.cost, k, 0));
    }
    std::make_heap(queue.begin(), queue.end(), lower);
    PositionMap& target = maps_[position];
    while (!queue.empty()) {
        const Next next = queue.front();
        const Offer& o = offers[next.offer];
        const std::span<const Candidate> from = maps_[o.source].entries();
        const Candidate& candidate = from[next.candidate];
        // The bound as it was computed for the queue.
        const double bound = candidate.score + o.score - o.cost;
        if (bound < target.floor()) break;
        // Pushes without a bonus (those with one were made above) score exactly
        // their bound, which the floor has just been checked against.
        if (!o.check_patterns || !may_have_pattern(candidate.context, chars_of(o))) {
            insert_here(position, candidate.context.extended(chars_of(o)), bound, candidate.text, o.text);
        }
        // The offer's next push scores no more than this one: it moves down;
        // an offer without more candidates leaves the queue.
        Next replacement{};
        if (const std::uint32_t following = next.candidate + 1; following < from.size()) {
            replacement = next_of(from[following].score + o.score - o.cost, next.offer, following);
        } else {
            replacement = queue.back();
            queue.pop_back();
            if (queue.empty()) break;
        }
        replace_top(queue, replacement, lower);
    }
    // A settled position gets no more offers; its buffer serves a later one.
    offers.clear();
    spare_offers_.push_back(std::move(offers));
}

namespace {

using Filter = std::array<std::uint64_t, 1024 / 64>;

std::size_t filter_bit(char32_t c) { return (static_cast<std::size_t>(c) * 0x9E3779B1u >> 7) % 1024; }
void filter_add(Filter& filter, char32_t c) { filter[filter_bit(c) / 64] |= std::uint64_t{1} << (filter_bit(c) % 64); }
bool filter_has(const Filter& filter, char32_t c) { return (filter[filter_bit(c) / 64] >> (filter_bit(c) % 64)) & 1; }

}  // namespace

bool SearchState::PatternShapes::may_match_any(std::span<const char32_t> word) const {
    // A repeat inside the word itself, or its first (second) character equal to
    // some candidate's second-to-last (last) character.
    for (std::size_t k = 3; k < word.size(); ++k) {
        if (word[k - 3] == word[k - 1]) return true;
    }
    if (!word.empty() && filter_has(prev2, word[0])) return true;
    return word.size() >= 2 && filter_has(prev1, word[1]);
}

void SearchState::PatternShapes::build(std::span<const Candidate> candidates) {
    *this = PatternShapes{};
    for (const Candidate& candidate : candidates) {
        const auto& slots = candidate.context.slots;
        any_repeated = any_repeated || (slots[0] != no_char && slots[0] == slots[2]);
        filter_add(prev2, slots[1]);
        filter_add(prev1, slots[2]);
    }
}

void SearchState::push_with_bonus(const Offer& offer, const Candidate& candidate, std::size_t position) {
    const std::span<const char32_t> chars = chars_of(offer);
    double total = candidate.score + offer.score - offer.cost;
    total += pattern_terms_.bonus(candidate.context, chars);
    if (total < maps_[position].floor()) return;
    insert(position, candidate.context.extended(chars), total, candidate.text, offer.text);
}

void SearchState::rank(std::size_t position, std::size_t beam) {
    std::vector<Candidate>& entries = maps_[position].mutable_entries();
    // Score descending, then text in byte order, then insertion order: the
    // order a stable sort by score and text gives, as a total order that a
    // partial selection can use.
    const auto before = [this](const Candidate& a, const Candidate& b) {
        if (a.score != b.score) return a.score > b.score;
        const int texts = pool_.compare(a.text, {}, b.text, {});
        return texts != 0 ? texts < 0 : a.arrival < b.arrival;
    };
    const auto kept = entries.begin() + static_cast<std::ptrdiff_t>(std::min(beam, entries.size()));
    // Pushes are made best first, so most positions are in order already.
    if (!std::is_sorted(entries.begin(), entries.end(), before)) {
        if (kept != entries.end()) std::nth_element(entries.begin(), kept, entries.end(), before);
        std::sort(entries.begin(), kept, before);
    }
    entries.erase(kept, entries.end());
    pattern_shapes_[position].build(entries);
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
