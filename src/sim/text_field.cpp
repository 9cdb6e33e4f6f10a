/*
 * Holds the text as a list of grapheme clusters, with the caret as an index between them, from 0
 * to the number of clusters. Moving and deleting work on whole list entries, while insert has to
 * segment again around the caret because new text can merge with its neighbours. The methods clamp
 * or do nothing at the ends instead of failing.
 */
#include "sim/text_field.h"

#include <algorithm>
#include <iterator>

#include "platform/text.h"

namespace tolva::sim {

std::string TextField::text() const {
    std::string joined;
    for (const std::string& cluster : clusters_) joined += cluster;
    return joined;
}

void TextField::insert(std::string_view utf8) {
    if (utf8.empty()) return;
    // Re-segment the new text together with its neighbours so that marks join
    // the character before them and a following mark joins the new text.
    const std::size_t from = caret_ > 0 ? caret_ - 1 : 0;
    // At most one cluster on each side is taken; at the start or end of the text that side stays
    // empty.
    const std::size_t to = std::min(caret_ + 1, clusters_.size());
    std::string before;
    for (std::size_t i = from; i < caret_; ++i) before += clusters_[i];
    std::string after;
    for (std::size_t i = caret_; i < to; ++i) after += clusters_[i];
    const std::string joined = before + std::string(utf8) + after;

    std::vector<std::string> pieces;
    for (std::string_view cluster : platform::graphemeClusters(joined)) pieces.emplace_back(cluster);

    // The caret ends behind the inserted bytes.
    const std::size_t caretByte = before.size() + utf8.size();
    // Counts pieces until the inserted bytes are covered. With "ex", the caret at 1 and a two-byte
    // combining accent inserted, caretByte is 3; the first piece has 3 bytes, so the caret stays
    // at 1, behind the accented letter. If the insertion ends inside a piece, the caret goes
    // behind that whole piece.
    std::size_t newCaret = from;
    std::size_t offset = 0;
    for (const std::string& piece : pieces) {
        if (offset >= caretByte) break;
        offset += piece.size();
        ++newCaret;
    }
    // Erase first: to is an index into the list as it was before the insertion.
    clusters_.erase(clusters_.begin() + static_cast<std::ptrdiff_t>(from),
                    clusters_.begin() + static_cast<std::ptrdiff_t>(to));
    clusters_.insert(clusters_.begin() + static_cast<std::ptrdiff_t>(from), std::make_move_iterator(pieces.begin()),
                     std::make_move_iterator(pieces.end()));
    caret_ = newCaret;
}

void TextField::deleteBackward() {
    if (caret_ == 0) return;
    clusters_.erase(clusters_.begin() + static_cast<std::ptrdiff_t>(caret_ - 1));
    // Keeps the caret between the same neighbours: "abc" at 2 becomes "ac" at 1.
    --caret_;
}

void TextField::deleteForward() {
    if (caret_ < clusters_.size()) clusters_.erase(clusters_.begin() + static_cast<std::ptrdiff_t>(caret_));
}

void TextField::moveLeft() {
    if (caret_ > 0) --caret_;
}

void TextField::moveRight() {
    if (caret_ < clusters_.size()) ++caret_;
}

void TextField::moveTo(std::size_t caret) { caret_ = std::min(caret, clusters_.size()); }

void TextField::clear() {
    clusters_.clear();
    caret_ = 0;
}

}  // namespace tolva::sim
