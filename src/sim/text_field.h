#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolva::sim {

// A single text field with a caret. It edits by user-perceived characters
// (extended grapheme clusters), as a desktop text field does: Backspace removes
// the whole character before the caret, be it one scalar, a surrogate pair or
// a base letter with its combining marks.
class TextField {
public:
    std::string text() const;
    std::size_t caret() const { return caret_; }             // in characters from the start
    std::size_t length() const { return clusters_.size(); }  // in characters

    // Types the text at the caret and moves the caret behind it. A combining
    // mark typed after a letter joins that letter's character.
    void insert(std::string_view utf8);
    void deleteBackward();
    void deleteForward();
    void moveLeft();
    void moveRight();
    void moveToStart() { caret_ = 0; }
    void moveToEnd() { caret_ = clusters_.size(); }
    void moveTo(std::size_t caret);
    void clear();

private:
    std::vector<std::string> clusters_;
    std::size_t caret_ = 0;
};

}  // namespace tolva::sim
