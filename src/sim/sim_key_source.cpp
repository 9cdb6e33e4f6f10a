#include "sim/sim_key_source.h"

#include <algorithm>
#include <string>

#include "platform/key_codes.h"
#include "platform/text.h"
#include "sim/sim_own_event_marker.h"
#include "sim/us_keyboard.h"

namespace tolva::sim {
namespace {

using platform::EventType;
using platform::KeyId;
using platform::Modifier;
namespace KeyCode = platform::KeyCode;
namespace ModifierFlags = platform::ModifierFlags;

constexpr platform::EventMask kMask = platform::maskOf(EventType::leftMouseDown) |
                                      platform::maskOf(EventType::rightMouseDown) |
                                      platform::maskOf(EventType::keyDown) | platform::maskOf(EventType::flagsChanged) |
                                      platform::maskOf(EventType::otherMouseDown);

struct NamedKey {
    std::uint16_t code;
    KeyId key;
};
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
    ProxyScope(platform::TapProxy*& slot, platform::TapProxy& proxy) : slot_(slot) { slot_ = &proxy; }
    ~ProxyScope() { slot_ = nullptr; }
    ProxyScope(const ProxyScope&) = delete;
    ProxyScope& operator=(const ProxyScope&) = delete;

private:
    platform::TapProxy*& slot_;
};

platform::Modifiers modifiersOf(platform::EventFlags flags) {
    platform::Modifiers set;
    if ((flags & ModifierFlags::shift) != 0) set = set | Modifier::shift;
    if ((flags & ModifierFlags::control) != 0) set = set | Modifier::control;
    if ((flags & ModifierFlags::option) != 0) set = set | Modifier::alt;
    if ((flags & ModifierFlags::command) != 0) set = set | Modifier::super;
    if ((flags & ModifierFlags::capsLock) != 0) set = set | Modifier::capsLock;
    return set;
}

}  // namespace

platform::KeyEvent SimKeySource::keyEventOf(const platform::Event& event) {
    platform::KeyEvent key;
    const std::uint16_t code = event.keyCode();
    const auto named = std::find_if(std::begin(kNamedKeys), std::end(kNamedKeys),
                                    [code](const NamedKey& entry) { return entry.code == code; });
    if (named != std::end(kNamedKeys)) {
        key.key = named->key;
    } else if (code >= KeyCode::f1) {
        key.key = KeyId::functionKey;  // every code from F1 on is a key that leaves the text
    } else {
        const std::u16string plain = UsKeyboard::textOf(code, false);
        if (plain.size() == 1 && plain[0] > 0x20 && plain[0] < 0x7F) key.latin = static_cast<char>(plain[0]);
    }
    key.nativeCode = code;
    key.modifiers = modifiersOf(event.flags());
    char16_t units[platform::kKeyTextCapacity];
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
        if (const auto stroke = UsKeyboard::strokeFor(static_cast<unsigned char>(key.latin))) return stroke->keyCode;
    }
    return KeyCode::a;
}

bool SimKeySource::start(platform::KeyListener& listener) {
    listener_ = &listener;
    if (tap_) {
        if (!tap_->isEnabled()) tap_->setEnabled(true);
        return tap_->isEnabled();
    }
    const auto callback = [this](platform::TapProxy& proxy, EventType type, platform::Event& event) {
        return handle(proxy, type, event);
    };
    std::unique_ptr<platform::EventTap> tap =
        taps_.createTap(platform::TapLocation::session, platform::TapPlacement::head, kMask, callback);
    if (!tap) {
        tap = taps_.createTap(platform::TapLocation::annotatedSession, platform::TapPlacement::head, kMask, callback);
    }
    if (!tap) return false;
    loopSource_ = taps_.addToMainLoop(*tap);
    tap->setEnabled(true);
    tap_ = std::move(tap);
    return true;
}

void SimKeySource::stop() {
    if (tap_) tap_->setEnabled(false);
    if (loopSource_) taps_.removeFromMainLoop(*loopSource_);
    loopSource_.reset();
    tap_.reset();
    listener_ = nullptr;
}

std::vector<platform::KeyChord> SimKeySource::unclaimedChords() const {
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
    const platform::Modifiers exact = key.modifiers.without(Modifier::capsLock);
    return std::any_of(wanted_.begin(), wanted_.end(), [&](const platform::KeyChord& chord) {
        return chord.key == key.key && chord.modifiers == exact &&
               (key.key != KeyId::other || chord.latin == key.latin);
    });
}

platform::TapDisposition SimKeySource::handle(platform::TapProxy& proxy, EventType type, platform::Event& event) {
    ProxyScope scope(proxy_, proxy);
    if (type == EventType::tapDisabledByTimeout || type == EventType::tapDisabledByUserInput) {
        if (tap_) tap_->setEnabled(true);
        return platform::TapDisposition::drop;
    }
    if (listener_ == nullptr) return platform::TapDisposition::pass;
    switch (type) {
        case EventType::leftMouseDown:
        case EventType::rightMouseDown:
        case EventType::otherMouseDown:
            if (event.userData() != kOwnEventMarker) listener_->caretMayHaveMoved();
            return platform::TapDisposition::pass;
        case EventType::keyDown: {
            platform::KeyEvent key = keyEventOf(event);
            key.keepable = !onlyClaimed_ || claimed(key);
            const platform::KeyVerdict verdict = listener_->keyPressed(key);
            return verdict == platform::KeyVerdict::keep && key.keepable ? platform::TapDisposition::drop
                                                                         : platform::TapDisposition::pass;
        }
        default: return platform::TapDisposition::pass;
    }
}

}  // namespace tolva::sim
