/*
 * Turns events from a simulated event tap into platform key events, and the listener's verdict
 * back into pass or drop. start() stores the listener and puts a tap on the main loop; handle()
 * then receives the masked events, builds a KeyEvent with keyEventOf(), settles through claimed()
 * whether the key may be kept, and asks the listener. One key table serves both directions, from
 * code to key and back. stop() takes the tap down again, and start() may follow it.
 */
#include "sim/sim_key_source.h"

#include <algorithm>
#include <string>

#include "platform/text.h"
#include "sim/key_codes.h"
#include "sim/sim_own_event_marker.h"
#include "sim/us_keyboard.h"

namespace tolva::sim {
namespace {

using platform::KeyId;
using platform::Modifier;

// Modifier changes are part of the mask too, but handle() passes them on without telling the
// listener.
constexpr EventMask kMask = maskOf(EventType::leftMouseDown) | maskOf(EventType::rightMouseDown) |
                            maskOf(EventType::keyDown) | maskOf(EventType::flagsChanged) |
                            maskOf(EventType::otherMouseDown);

struct NamedKey {
    std::uint16_t code;
    KeyId key;
};
// keyCodeOf() takes the first entry with a matching key. functionKey is listed with F1 alone, so
// any function key maps back to F1's code.
constexpr NamedKey kNamedKeys[] = {
    {KeyCode::space, KeyId::space},
    {KeyCode::returnKey, KeyId::returnKey},
    {KeyCode::keypadEnter, KeyId::keypadEnter},
    {KeyCode::deleteKey, KeyId::backspace},
    {KeyCode::tab, KeyId::tab},
    {KeyCode::escape, KeyId::escape},
    {KeyCode::home, KeyId::home},
    {KeyCode::end, KeyId::end},
    {KeyCode::pageUp, KeyId::pageUp},
    {KeyCode::pageDown, KeyId::pageDown},
    {KeyCode::forwardDelete, KeyId::forwardDelete},
    {KeyCode::leftArrow, KeyId::leftArrow},
    {KeyCode::rightArrow, KeyId::rightArrow},
    {KeyCode::upArrow, KeyId::upArrow},
    {KeyCode::downArrow, KeyId::downArrow},
    {KeyCode::f1, KeyId::functionKey},
};

// Clears the running callback's proxy on every way out.
class ProxyScope {
public:
    ProxyScope(TapProxy*& slot, TapProxy& proxy) : slot_(slot) { slot_ = &proxy; }
    ~ProxyScope() { slot_ = nullptr; }
    ProxyScope(const ProxyScope&) = delete;
    ProxyScope& operator=(const ProxyScope&) = delete;

private:
    // A reference to the pointer itself, so the destructor resets the very field that
    // runningProxy() reads.
    TapProxy*& slot_;
};

platform::Modifiers modifiersOf(EventFlags flags) {
    platform::Modifiers set;
    if ((flags & ModifierFlags::shift) != 0) set = set | Modifier::shift;
    if ((flags & ModifierFlags::control) != 0) set = set | Modifier::control;
    if ((flags & ModifierFlags::option) != 0) set = set | Modifier::alt;
    if ((flags & ModifierFlags::command) != 0) set = set | Modifier::super;
    if ((flags & ModifierFlags::capsLock) != 0) set = set | Modifier::capsLock;
    return set;
}

}  // namespace

platform::KeyEvent SimKeySource::keyEventOf(const Event& event) {
    platform::KeyEvent key;
    const std::uint16_t code = event.keyCode();
    const auto named = std::find_if(std::begin(kNamedKeys), std::end(kNamedKeys),
                                    [code](const NamedKey& entry) { return entry.code == code; });
    // The table has to be asked before the range test below, which would report any listed code at
    // or above F1 as functionKey.
    if (named != std::end(kNamedKeys)) {
        key.key = named->key;
    } else if (code >= KeyCode::f1) {
        key.key = KeyId::functionKey;  // every code from F1 on is a key that leaves the text
    } else {
        // latin is set only for a single character from 0x21 to 0x7E: "a" (0x61) qualifies, a
        // space (0x20) does not.
        const std::u16string plain = UsKeyboard::textOf(code, false);
        if (plain.size() == 1 && plain[0] > 0x20 && plain[0] < 0x7F) key.latin = static_cast<char>(plain[0]);
    }
    key.nativeCode = code;
    key.modifiers = modifiersOf(event.flags());
    // The text comes from the event itself, not from the US layout, so it may differ from latin.
    // Only the first `count` units are filled in.
    char16_t units[kKeyTextCapacity];
    const std::size_t count = event.unicodeString(units);
    key.text = platform::utf8FromUtf16(std::u16string_view(units, count));
    key.own = event.userData() == kOwnEventMarker;
    return key;
}

std::uint16_t SimKeySource::keyCodeOf(const platform::KeyEvent& key) {
    for (const NamedKey& entry : kNamedKeys) {
        if (entry.key == key.key) return entry.code;
    }
    if (key.latin != 0) {
        // The cast keeps a char above 0x7F from becoming negative where char is signed.
        if (const auto stroke = UsKeyboard::strokeFor(static_cast<unsigned char>(key.latin))) return stroke->keyCode;
    }
    return KeyCode::a;
}

bool SimKeySource::start(platform::KeyListener& listener) {
    listener_ = &listener;
    // A second start() keeps the existing tap: it swaps the listener, enables the tap again if
    // needed and reports whether that worked.
    if (tap_) {
        if (!tap_->isEnabled()) tap_->setEnabled(true);
        return tap_->isEnabled();
    }
    // The callback captures this object, which therefore must stay in place while the tap exists;
    // the destructor calls stop() for that reason.
    const auto callback = [this](TapProxy& proxy, EventType type, Event& event) { return handle(proxy, type, event); };
    std::unique_ptr<EventTap> tap = taps_.createTap(TapLocation::session, TapPlacement::head, kMask, callback);
    if (!tap) {
        tap = taps_.createTap(TapLocation::annotatedSession, TapPlacement::head, kMask, callback);
    }
    if (!tap) return false;
    loopSource_ = taps_.addToMainLoop(*tap);
    tap->setEnabled(true);
    tap_ = std::move(tap);
    return true;
}

// The loop source is removed and released before the tap it was made from. Each step checks for
// null, so calling this twice or without start() does no harm.
void SimKeySource::stop() {
    if (tap_) tap_->setEnabled(false);
    if (loopSource_) taps_.removeFromMainLoop(*loopSource_);
    loopSource_.reset();
    tap_.reset();
    listener_ = nullptr;
}

std::vector<platform::KeyChord> SimKeySource::unclaimedChords() const {
    // Without the restriction every key can be kept, so no chord counts as unclaimed.
    if (!onlyClaimed_) return {};
    std::vector<platform::KeyChord> unclaimed;
    for (const platform::KeyChord& chord : wanted_) {
        if (std::find(unclaimable_.begin(), unclaimable_.end(), chord.key) != unclaimable_.end())
            unclaimed.push_back(chord);
    }
    return unclaimed;
}

bool SimKeySource::claimed(const platform::KeyEvent& key) const {
    if (std::find(unclaimable_.begin(), unclaimable_.end(), key.key) != unclaimable_.end()) return false;
    // Caps Lock is ignored but the other modifiers must match exactly: a chord with super matches
    // super plus Caps Lock, not super plus shift. latin is compared only for `other`, since a
    // named key is identified by its id alone.
    const platform::Modifiers exact = key.modifiers.without(Modifier::capsLock);
    return std::any_of(wanted_.begin(), wanted_.end(), [&](const platform::KeyChord& chord) {
        return chord.key == key.key && chord.modifiers == exact &&
               (key.key != KeyId::other || chord.latin == key.latin);
    });
}

TapDisposition SimKeySource::handle(TapProxy& proxy, EventType type, Event& event) {
    ProxyScope scope(proxy_, proxy);
    // A notice that the tap was disabled carries no key. It is handled before the listener check,
    // so the tap is enabled again even with no listener.
    if (type == EventType::tapDisabledByTimeout || type == EventType::tapDisabledByUserInput) {
        if (tap_) tap_->setEnabled(true);
        return TapDisposition::drop;
    }
    if (listener_ == nullptr) return TapDisposition::pass;
    switch (type) {
        case EventType::leftMouseDown:
        case EventType::rightMouseDown:
        case EventType::otherMouseDown:
            // Clicks carrying the program's own marker are not reported as caret moves.
            if (event.userData() != kOwnEventMarker) listener_->caretMayHaveMoved();
            return TapDisposition::pass;
        case EventType::keyDown: {
            platform::KeyEvent key = keyEventOf(event);
            key.keepable = !onlyClaimed_ || claimed(key);
            const platform::KeyVerdict verdict = listener_->keyPressed(key);
            // A keep verdict alone is not enough: a key that is not keepable still passes through
            // to the desktop.
            return verdict == platform::KeyVerdict::keep && key.keepable ? TapDisposition::drop : TapDisposition::pass;
        }
        default: return TapDisposition::pass;
    }
}

}  // namespace tolva::sim
