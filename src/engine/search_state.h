#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search_context.h"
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
    // The text of `parent` followed by `piece`; `piece` must outlive the pool.
    TextId extend(TextId parent, std::string_view piece);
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
    std::vector<Piece> pieces_;
};

struct Candidate {
    Context context;
    double score = 0.0;
    TextId text = TextPool::empty_text;
};

// The candidates of one position, in insertion order, with an index by context.
class PositionMap {
public:
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    std::span<const Candidate> entries() const { return entries_; }
    std::vector<Candidate>& mutable_entries() { return entries_; }
    // The entry with this context, or nullptr.
    Candidate* find(const Context& context);
    void insert(const Candidate& candidate);
    void release();

    // Scores below the floor cannot survive this position's beam cut.
    double floor() const { return floor_; }
    // Keeps the floor just below the beam-th best score inserted so far.
    void note_inserted(double score, std::size_t beam);

private:
    void grow();

    std::vector<Candidate> entries_;
    std::vector<std::uint32_t> slots_;  // entry index + 1; 0 is free
    std::vector<double> best_scores_;   // min-heap of the best `beam` scores at insertion
    double floor_ = -std::numeric_limits<double>::infinity();
};

class SearchState {
public:
    // `chars` is the lower-cased run; it and `engine` must outlive the state.
    SearchState(const Engine& engine, std::span<const char32_t> chars);

    std::size_t size() const { return chars_.size(); }
    PositionMap& at(std::size_t position) { return maps_[position]; }

    // The recombination insert: keeps, per context, the higher score (beyond
    // 1e-9), or on a near tie the byte-smaller text.
    void push(std::size_t position, const Context& context, double score, TextId parent, std::string_view piece) {
        if (score >= maps_[position].floor()) insert(position, context, score, parent, piece);
    }

    // Pushes every candidate of `from`, extended by the word, to `position`.
    // `cost` is subtracted after the word score, before the pattern bonus.
    // `from` must be ranked (see rank).
    void push_word(std::span<const Candidate> from, std::size_t position, const Word& word, const WordShape& shape,
                   double cost);

    // Ranks a position's candidates by score descending, then text in byte
    // order, and keeps the best `beam` of them (the beam cut).
    void rank(std::size_t position, std::size_t beam);

    // The UTF-8 of run characters [begin, end), valid as long as the state.
    std::string_view run_text(std::size_t begin, std::size_t end) const;

    // The best candidate's text at the last position, or nothing when it is empty.
    bool best_text(std::string& out) const;

private:
    void insert(std::size_t position, const Context& context, double score, TextId parent, std::string_view piece);

    const Engine& engine_;
    std::span<const char32_t> chars_;
    std::size_t beam_;
    std::string run_utf8_;
    std::vector<std::uint32_t> offsets_;  // byte offset of every character, and the end
    std::vector<PositionMap> maps_;
    TextPool pool_;
    std::vector<std::uint32_t> order_;  // scratch for rank
    std::vector<Candidate> survivors_;  // scratch for rank
    double bonus_per_char_;             // the most a word's character can gain from patterns
};

}  // namespace tolva::engine
