#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pattern_terms.h"
#include "engine/search_context.h"
#include "engine/text_order.h"
#include "engine/trie.h"

// The state table of one conversion search: for every position of the run,
// the candidates that consumed exactly that many characters, one per
// context. Candidate texts share their prefixes in a tree of pieces, so
// extending a candidate copies nothing.
namespace tolva::engine {

class Engine;

using TextId = std::uint32_t;

class TextPool {
public:
    static constexpr TextId empty_text = 0;

    TextPool();
    // Back to the empty text alone, keeping the room.
    void clear();
    // The text of `parent` followed by `piece`; `piece` must outlive the pool.
    TextId extend(TextId parent, std::string_view piece) {
        if (piece.empty()) return parent;
        pieces_.push_back(Piece{parent, static_cast<std::uint32_t>(piece.size()), piece.data()});
        return static_cast<TextId>(pieces_.size() - 1);
    }
    std::string text(TextId id) const;
    // Byte order of text(a) + a_piece against text(b) + b_piece: negative,
    // zero or positive.
    int compare(TextId a, std::string_view a_piece, TextId b, std::string_view b_piece) const;
    bool less(TextId a, std::string_view a_piece, TextId b, std::string_view b_piece) const {
        return compare(a, a_piece, b, b_piece) < 0;
    }

private:
    struct Piece {
        TextId parent;
        std::uint32_t size;
        const char* data;
    };
    // Pieces a comparison walks back before it asks `order_`.
    static constexpr std::size_t short_walk = 32;
    // The node of a text in `order_`, placing it and its unplaced ancestors.
    TextOrder::Node place(TextId id) const;

    std::vector<Piece> pieces_;
    // Texts that took part in a comparison, in byte order; each piece is
    // placed once, so comparing costs no more as texts grow longer.
    mutable TextOrder order_;
    mutable std::vector<TextOrder::Node> placed_;  // by piece: its node + 1, or 0 before placing
    mutable std::vector<TextId> unplaced_;         // scratch for place
    // Scratch for compare: the pieces after the common ancestor, last first.
    mutable std::vector<std::string_view> left_;
    mutable std::vector<std::string_view> right_;
};

struct Candidate {
    Context context;
    double score = 0.0;
    TextId text = TextPool::empty_text;
    std::uint32_t arrival = 0;  // insertion order within its position
};

// The candidates of one position, in insertion order, with an index by context.
class PositionMap {
public:
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    std::span<const Candidate> entries() const { return entries_; }
    std::vector<Candidate>& mutable_entries() { return entries_; }
    void insert(const Candidate& candidate);
    // The entry with this context; when there was none, `added` is set and a
    // new entry with that context (and the score and text of Candidate{}) is
    // at the end.
    Candidate& find_or_add(const Context& context, bool& added) {
        // Room for one more first, so that the probe's free slot stays valid.
        if ((entries_.size() + 1) * 2 > slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        std::uint32_t* const slots = slots_.data();
        std::size_t slot = hash_of(context) & mask;
        for (std::uint32_t at = slots[slot]; at != 0; at = slots[slot]) {
            Candidate& entry = entries_[at - 1];
            if (entry.context == context) {
                added = false;
                return entry;
            }
            slot = (slot + 1) & mask;
        }
        added = true;
        const auto arrival = static_cast<std::uint32_t>(entries_.size());
        slots[slot] = arrival + 1;
        return entries_.emplace_back(Candidate{context, 0.0, TextPool::empty_text, arrival});
    }
    // Empty again, keeping the room.
    void clear();

    // Scores below the floor cannot survive this position's beam cut.
    double floor() const { return floor_; }
    // Keeps the floor just below the beam-th best score inserted so far.
    void note_inserted(double score, std::size_t beam) {
        // Until `beam` scores are in, nothing can be cut: they are collected
        // here and made a heap once.
        if (best_scores_.size() + 1 < beam) {
            best_scores_.push_back(score);
            return;
        }
        // Once `beam` scores are in, most new ones are below the beam-th best.
        if (best_scores_.size() >= beam && (beam == 0 || score <= best_scores_.front())) return;
        raise_floor(score, beam);
    }

private:
    void grow();
    void raise_floor(double score, std::size_t beam);

    std::vector<Candidate> entries_;
    std::vector<std::uint32_t> slots_;  // entry index + 1; 0 is free
    std::vector<double> best_scores_;   // min-heap of the best `beam` scores at insertion
    double floor_ = -std::numeric_limits<double>::infinity();
};

class SearchState {
public:
    // Starts a search of `chars`, the lower-cased run; it and `engine` must
    // outlive the search. A state may serve one search after another: its
    // buffers keep their room.
    void start(const Engine& engine, std::span<const char32_t> chars);

    std::size_t size() const { return chars_.size(); }
    PositionMap& at(std::size_t position) { return maps_[position]; }

    // The recombination insert: keeps, per context, the higher score (beyond
    // 1e-9), or on a near tie the byte-smaller text.
    void push(std::size_t position, const Context& context, double score, TextId parent, std::string_view piece) {
        if (score >= maps_[position].floor()) insert(position, context, score, parent, piece);
    }

    // Offers a word that starts at `source` and ends at `target`: every
    // candidate of `source` is pushed extended by it when `target` is
    // settled. `cost` is subtracted after the word score, before the
    // pattern bonus.
    void offer(std::size_t source, std::size_t target, WordIndex word, double cost);

    // Makes the pushes offered to `position`. Call once per position, before
    // ranking it; `source` positions must have been ranked.
    void settle(std::size_t position);

    // Ranks a position's candidates by score descending, then text in byte
    // order, and keeps the best `beam` of them (the beam cut).
    void rank(std::size_t position, std::size_t beam);

    // The UTF-8 of run characters [begin, end), valid as long as the state.
    std::string_view run_text(std::size_t begin, std::size_t end) const;

    // The best candidate's text at the last position, or nothing when it is empty.
    bool best_text(std::string& out) const;

private:
    struct Offer {
        std::string_view text;   // the word's UTF-8 text
        std::uint32_t chars_at;  // the word's characters in word_chars_
        std::uint32_t char_count;
        std::uint32_t source;
        double cost;
        double score;                // the word's score, bounded
        bool check_patterns = true;  // some candidate may get a pattern bonus with this word
    };
    // The next push of an offer, by the most it can score.
    struct Next {
        std::uint64_t order;  // the order of the bound: the candidate's score plus the word's, less the cost
        std::uint32_t offer;
        std::uint32_t candidate;
    };

    void insert(std::size_t position, const Context& context, double score, TextId parent, std::string_view piece);
    void insert_here(std::size_t position, const Context& context, double score, TextId parent, std::string_view piece);
    // Pushes a candidate extended by an offer's word when its pattern bonus may be non-zero.
    void push_with_bonus(const Offer& offer, const Candidate& candidate, std::size_t position);
    std::span<const char32_t> chars_of(const Offer& offer) const {
        return {word_chars_.data() + offer.chars_at, offer.char_count};
    }

    const Engine* engine_ = nullptr;
    std::span<const char32_t> chars_;
    std::size_t beam_ = 0;
    std::string run_utf8_;
    std::vector<std::uint32_t> offsets_;  // byte offset of every character, and the end
    std::vector<PositionMap> maps_;
    std::vector<std::vector<Offer>> offers_;        // by target position
    std::vector<std::vector<Offer>> spare_offers_;  // emptied buffers of settled positions
    // Which candidates of a ranked position may get a pattern bonus with a
    // word: a filter that may answer yes wrongly but never no wrongly.
    struct PatternShapes {
        static constexpr std::size_t bits = 1024;
        bool any_repeated = false;                     // some candidate's prev3 equals its prev1
        std::array<std::uint64_t, bits / 64> prev2{};  // filter of the candidates' prev2
        std::array<std::uint64_t, bits / 64> prev1{};  // filter of the candidates' prev1
        void build(std::span<const Candidate> candidates);
        bool may_match_any(std::span<const char32_t> word) const;
    };
    std::vector<PatternShapes> pattern_shapes_;
    PatternTerms pattern_terms_;
    TextPool pool_;
    std::vector<Next> queue_;           // scratch for settle
    std::vector<char32_t> word_chars_;  // the characters of the words offered, decoded once per offer
    std::size_t word_chars_used_ = 0;   // how many of word_chars_ hold them
};

}  // namespace tolva::engine
