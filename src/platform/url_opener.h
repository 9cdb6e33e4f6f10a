#pragma once

#include <string_view>

namespace tolva::platform {

// Opens addresses with the application that handles their scheme (the system settings pages among
// them).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // Whether the text is a well-formed address: a scheme of a letter followed by letters, digits,
    // "+", "-" or ".", then ":" and at least one more character, with no blanks or control
    // characters anywhere.
    static bool parses(std::string_view address);

    // False when no application could open it.
    virtual bool open(std::string_view address) = 0;

protected:
    UrlOpener() = default;
};

inline bool UrlOpener::parses(std::string_view address) {
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == address.size()) return false;
    if (!isLetter(address[0])) return false;
    for (char c : address.substr(0, colon)) {
        if (!isLetter(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    for (char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    return true;
}

}  // namespace tolva::platform
