#include "x11/key_grabs.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <sstream>

#include "x11/x11_error_trap.h"

namespace tolva::x11 {
namespace {

constexpr unsigned kLockVariants[4] = {0, CoreModifier::lock, CoreModifier::mod2,
                                       CoreModifier::lock | CoreModifier::mod2};
constexpr unsigned kIgnored = CoreModifier::lock | CoreModifier::mod2;

std::string describe(const KeyCombo& combo) {
    std::ostringstream text;
    text << "keycode " << combo.keycode << " with modifiers 0x" << std::hex << combo.modifiers;
    return text.str();
}

}  // namespace

KeyGrabs::KeyGrabs(Display* display) : display_(display) {}

KeyGrabs::~KeyGrabs() { releaseAll(); }

std::vector<RefusedGrab> KeyGrabs::hold(const std::vector<KeyCombo>& combos) {
    const Window root = XDefaultRootWindow(display_);
    std::vector<KeyCombo> wanted = combos;
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    for (const KeyCombo& combo : held_) {
        if (std::binary_search(wanted.begin(), wanted.end(), combo)) continue;
        const unsigned long serial = NextRequest(display_);
        for (unsigned variant : kLockVariants)
            XUngrabKey(display_, static_cast<int>(combo.keycode), combo.modifiers | variant, root);
        for (Span& span : spans_)
            if (span.combo == combo && !span.to) span.to = serial;
    }

    // All new combinations are asked for under one error trap (two round trips, not two a
    // combination); a refusal is traced to its combination by the failed request's serial.
    struct Asked {
        KeyCombo combo;
        unsigned long first = 0, last = 0;
        bool refused = false;
    };
    std::vector<KeyCombo> now;
    std::vector<Asked> asked;
    {
        std::optional<X11ErrorTrap> trap;  // set up (a round trip) only when something is asked for
        for (const KeyCombo& combo : wanted) {
            if (std::binary_search(held_.begin(), held_.end(), combo)) {
                now.push_back(combo);
                continue;
            }
            if (!trap) trap.emplace(display_);
            Asked request{combo, NextRequest(display_)};
            for (unsigned variant : kLockVariants)
                XGrabKey(display_, static_cast<int>(combo.keycode), combo.modifiers | variant, root, False,
                         GrabModeAsync, GrabModeSync);
            request.last = NextRequest(display_) - 1;
            asked.push_back(request);
        }
        if (trap) {
            for (const X11Error& error : trap->errors())
                for (Asked& request : asked)
                    if (error.serial >= request.first && error.serial <= request.last) request.refused = true;
        }
    }
    std::vector<RefusedGrab> refused;
    for (const Asked& request : asked) {
        if (request.refused) {
            // Some variants may have been taken; leave none of them behind.
            for (unsigned variant : kLockVariants)
                XUngrabKey(display_, static_cast<int>(request.combo.keycode), request.combo.modifiers | variant, root);
            refused.push_back({request.combo, describe(request.combo)});
        } else {
            now.push_back(request.combo);
            spans_.push_back({request.combo, request.first, std::nullopt});
        }
    }
    std::sort(now.begin(), now.end());
    held_ = std::move(now);
    // Released spans matter only for presses still on their way: keep the recent ones.
    std::size_t released = static_cast<std::size_t>(
        std::count_if(spans_.begin(), spans_.end(), [](const Span& span) { return span.to.has_value(); }));
    for (auto it = spans_.begin(); it != spans_.end() && released > kReleasedKept;) {
        if (it->to) {
            it = spans_.erase(it);
            --released;
        } else {
            ++it;
        }
    }
    XFlush(display_);
    return refused;
}

void KeyGrabs::releaseAll() {
    hold({});
    XSync(display_, False);
}

bool KeyGrabs::matches(std::uint32_t keycode, unsigned coreModifiers) const {
    const unsigned relevant = coreModifiers & ~kIgnored & 0xFFu;
    return std::any_of(held_.begin(), held_.end(),
                       [&](const KeyCombo& combo) { return combo.keycode == keycode && combo.modifiers == relevant; });
}

bool KeyGrabs::matchedAt(std::uint32_t keycode, unsigned coreModifiers, unsigned long serial) const {
    const unsigned relevant = coreModifiers & ~kIgnored & 0xFFu;
    return std::any_of(spans_.begin(), spans_.end(), [&](const Span& span) {
        return span.combo.keycode == keycode && span.combo.modifiers == relevant && serial >= span.from &&
               (!span.to || serial < *span.to);
    });
}

void KeyGrabs::replay(unsigned long time) {
    XAllowEvents(display_, ReplayKeyboard, time);
    XFlush(display_);
}

void KeyGrabs::drop(unsigned long time) {
    // Ungrabbing thaws the keyboard with the grab gone. Thawing first (AsyncKeyboard) would hand
    // the keys queued behind the frozen press to this client, whose grab is still active then.
    XUngrabKeyboard(display_, time);
    XFlush(display_);
}

}  // namespace tolva::x11
