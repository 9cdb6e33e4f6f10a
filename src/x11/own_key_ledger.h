#pragma once

#include <cstdint>
#include <map>

namespace tolva::x11 {

// The key presses this program synthesized and has not seen come back yet. Every key, the user's
// and ours, reaches the raw input stream; on a virtual server all of them come from the same
// XTEST device, so our own are told apart by counting what was sent, keycode by keycode.
class OwnKeyLedger {
public:
    void expect(std::uint32_t keycode) { ++pending_[keycode]; }
    // True, and one fewer expected, when a press of this keycode was ours.
    bool take(std::uint32_t keycode) {
        auto entry = pending_.find(keycode);
        if (entry == pending_.end()) return false;
        if (--entry->second == 0) pending_.erase(entry);
        return true;
    }
    bool empty() const { return pending_.empty(); }
    void clear() { pending_.clear(); }

private:
    std::map<std::uint32_t, int> pending_;
};

}  // namespace tolva::x11
