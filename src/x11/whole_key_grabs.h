#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

using Display = struct _XDisplay;

namespace tolva::x11 {

// Passive synchronous grabs on the root window of whole keys: the key with any modifiers, one
// request a key. Grabbing the same keys modifier set by modifier set (eight sets a key, for Shift,
// Caps Lock and Num Lock alone) cost the server 20-200 ms for a keyboard; this costs it ~0.2 ms.
// A key that another client grabs with some modifiers (a window manager's Alt+Tab) is refused whole.
class WholeKeyGrabs {
public:
    explicit WholeKeyGrabs(Display* display);
    ~WholeKeyGrabs();
    WholeKeyGrabs(const WholeKeyGrabs&) = delete;
    WholeKeyGrabs& operator=(const WholeKeyGrabs&) = delete;

    // Grabs these keys (when nothing is held); returns those the server refused, which are not held.
    std::vector<std::uint32_t> take(const std::vector<std::uint32_t>& keycodes);
    void releaseAll();
    bool holding() const { return !held_.empty(); }
    const std::vector<std::uint32_t>& held() const { return held_; }
    // Lets one held key go for a moment (while this program presses it), and takes it again. XTest
    // presses are handled within their request, so a press sent in between reaches the window.
    void suspend(std::uint32_t keycode);
    void resume(std::uint32_t keycode);
    bool holds(std::uint32_t keycode) const;
    // Whether a press the server reported after it had handled request `serial` activated one of
    // the grabs (see KeyGrabs::matchedAt).
    bool matchedAt(std::uint32_t keycode, unsigned long serial) const;

private:
    struct Span {
        std::vector<std::uint32_t> keycodes;  // sorted
        unsigned long from = 0;
        std::optional<unsigned long> to;
    };
    // A key let go from request `from` to request `to`.
    struct Gap {
        std::uint32_t keycode = 0;
        unsigned long from = 0;
        std::optional<unsigned long> to;
    };
    static constexpr std::size_t kSpansKept = 8;
    static constexpr std::size_t kGapsKept = 64;

    Display* display_;
    std::vector<std::uint32_t> held_;
    std::deque<Span> spans_;
    std::deque<Gap> gaps_;
};

}  // namespace tolva::x11
