/*
 * Carries key presses from a key source to the head tap's callback, and gathers the events posted
 * in return into single text edits. A press is translated, shown to the callback and answered with
 * a verdict, while posted events collect in pending_ until a job on the main loop flushes them.
 * Enabling the head tap sets the chords and starts the key source; disabling it stops the source.
 * Head taps refer back to the service that made them, so it must outlive them.
 */
#include "cli/roles_event_taps.h"

#include <algorithm>
#include <array>

#include "platform/key_codes.h"
#include "platform/text.h"

namespace tolva::cli {
namespace {

using platform::KeyId;
using platform::Modifier;
namespace ModifierFlags = platform::ModifierFlags;

// Virtual key codes of the US keyboard positions.
struct LatinCode {
    char latin;
    std::uint16_t code;
};
// Holds only characters typed without Shift, and letters in lower case, so a lookup needs the
// key's base character. Shift travels separately as a flag.
constexpr std::array<LatinCode, 47> kLatinCodes = {{
    {'a', 0},  {'s', 1},  {'d', 2},  {'f', 3},  {'h', 4},  {'g', 5},  {'z', 6},  {'x', 7},  {'c', 8},  {'v', 9},
    {'b', 11}, {'q', 12}, {'w', 13}, {'e', 14}, {'r', 15}, {'y', 16}, {'t', 17}, {'1', 18}, {'2', 19}, {'3', 20},
    {'4', 21}, {'6', 22}, {'5', 23}, {'=', 24}, {'9', 25}, {'7', 26}, {'-', 27}, {'8', 28}, {'0', 29}, {']', 30},
    {'o', 31}, {'u', 32}, {'[', 33}, {'i', 34}, {'p', 35}, {'l', 37}, {'j', 38}, {'\'', 39}, {'k', 40}, {';', 41},
    {'\\', 42}, {',', 43}, {'/', 44}, {'n', 45}, {'m', 46}, {'.', 47}, {'`', 50},
}};

// A code no key of the monitor's tables has: typed text only.
constexpr std::uint16_t kUnnamedKey = 10;

// Named keys are settled by the switch; only KeyId::other goes on to the character table.
std::uint16_t codeOf(const platform::KeyEvent& key) {
    switch (key.key) {
        case KeyId::space: return platform::KeyCode::space;
        case KeyId::returnKey: return platform::KeyCode::returnKey;
        case KeyId::keypadEnter: return platform::KeyCode::keypadEnter;
        case KeyId::backspace: return platform::KeyCode::deleteKey;
        case KeyId::tab: return platform::KeyCode::tab;
        case KeyId::escape: return platform::KeyCode::escape;
        case KeyId::home: return platform::KeyCode::home;
        case KeyId::end: return platform::KeyCode::end;
        case KeyId::pageUp: return platform::KeyCode::pageUp;
        case KeyId::pageDown: return platform::KeyCode::pageDown;
        case KeyId::forwardDelete: return platform::KeyCode::forwardDelete;
        case KeyId::leftArrow: return platform::KeyCode::leftArrow;
        case KeyId::rightArrow: return platform::KeyCode::rightArrow;
        case KeyId::upArrow: return platform::KeyCode::upArrow;
        case KeyId::downArrow: return platform::KeyCode::downArrow;
        // Function keys share one identifier here, so each is reported as F1 and they cannot be
        // told apart afterwards.
        case KeyId::functionKey: return platform::KeyCode::f1;
        case KeyId::other: break;
    }
    for (const LatinCode& entry : kLatinCodes)
        if (entry.latin == key.latin) return entry.code;
    // A key outside the table still reaches the monitor with its typed text, which bridgeEventOf
    // adds.
    return kUnnamedKey;
}

class NoLoopSource final : public platform::TapLoopSource {};

// A tap that never sees an event: full-width rewriting has nothing to do on this desktop.
class IdleTap final : public platform::EventTap {
public:
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool isEnabled() const override { return enabled_; }

private:
    bool enabled_ = false;
};

class NoProxy final : public platform::TapProxy {};

}  // namespace

std::size_t BridgeEvent::unicodeString(std::span<char16_t> out) const {
    // The result is the number of units copied, not the full length: 3 units read into room for 2
    // return 2. No terminator is written.
    const std::size_t count = std::min(out.size(), units_.size());
    std::copy_n(units_.begin(), count, out.begin());
    return count;
}

BridgeEvent bridgeEventOf(const platform::KeyEvent& key) {
    BridgeEvent event(codeOf(key), true);
    platform::EventFlags flags = 0;
    const auto& modifiers = key.modifiers;
    if (modifiers.has(Modifier::shift)) flags |= ModifierFlags::shift;
    if (modifiers.has(Modifier::capsLock)) flags |= ModifierFlags::capsLock;
    if (modifiers.has(Modifier::alt)) flags |= ModifierFlags::option;
    if (modifiers.has(Modifier::super)) flags |= ModifierFlags::command;
    if (modifiers.has(Modifier::control)) {
        // Ctrl+Z becomes Command+Z, and with Shift held it keeps the shift flag as well.
        // Ctrl+Alt+Z is excluded and stays control plus option, because it is a hotkey of its own.
        const bool undoShortcut = key.key == KeyId::other && key.latin == 'z' && !modifiers.has(Modifier::alt);
        flags |= undoShortcut ? ModifierFlags::command : ModifierFlags::control;
    }
    event.setFlags(flags);
    event.setUnicodeString(platform::utf16FromUtf8(key.text));
    return event;
}

// A handle without state of its own: the enabled flag lives in the service, so all head taps of
// one service share it. Destroying one disables the head and stops the key source.
class RolesEventTaps::HeadTap final : public platform::EventTap {
public:
    explicit HeadTap(RolesEventTaps& owner) : owner_(owner) {}
    ~HeadTap() override { owner_.setHeadEnabled(false); }
    void setEnabled(bool enabled) override { owner_.setHeadEnabled(enabled); }
    bool isEnabled() const override { return owner_.headEnabled_; }

private:
    RolesEventTaps& owner_;
};

RolesEventTaps::RolesEventTaps(platform::MainLoop& loop, platform::KeySource& keys, platform::TextOutput& text,
                               platform::SecureInputProbe& secureInput)
    : loop_(loop), keys_(keys), text_(text), secureInput_(secureInput) {}

// The cleared flag tells a flush still waiting in the main loop that this object is gone. The key
// source is stopped here because it was started with this object as its listener.
RolesEventTaps::~RolesEventTaps() {
    *alive_ = false;
    keys_.stop();
}

std::unique_ptr<platform::EventTap> RolesEventTaps::createTap(platform::TapLocation, platform::TapPlacement placement,
                                                              platform::EventMask, platform::TapCallback callback) {
    // A tail tap's callback is discarded, and the returned tap only remembers whether it was
    // enabled.
    if (placement == platform::TapPlacement::tail) return std::make_unique<IdleTap>();
    // There is room for one head callback, so a second head tap replaces the callback of the
    // first.
    head_ = std::move(callback);
    return std::make_unique<HeadTap>(*this);
}

// Key presses arrive through the listener, not through a loop source, so the returned object is a
// mere token and removing it does nothing.
std::unique_ptr<platform::TapLoopSource> RolesEventTaps::addToMainLoop(platform::EventTap&) {
    return std::make_unique<NoLoopSource>();
}

void RolesEventTaps::removeFromMainLoop(platform::TapLoopSource&) {}

void RolesEventTaps::setHeadEnabled(bool enabled) {
    // Repeated calls neither start nor stop the key source twice.
    if (enabled == headEnabled_) return;
    // Set before the source starts, so that a key reported from within start() is not turned away
    // by keyPressed.
    headEnabled_ = enabled;
    if (!enabled) {
        keys_.stop();
        return;
    }
    // The keys the monitor may swallow: the spaces and Returns that convert, its two hotkeys and
    // the undo shortcut right after a conversion.
    using platform::KeyChord;
    const KeyChord chords[] = {
        {KeyId::space, 0, {}},
        {KeyId::space, 0, Modifier::shift},
        {KeyId::returnKey, 0, {}},
        {KeyId::keypadEnter, 0, {}},
        {KeyId::other, 'c', Modifier::control | Modifier::alt},
        {KeyId::other, 'z', Modifier::control | Modifier::alt},
        {KeyId::other, 'z', Modifier::control},
    };
    // The chords are handed over before the start, so they are in place when the first key is
    // reported.
    keys_.keepOnly(chords);
    // A failed start leaves the flag false. The tap then reads as disabled, and enabling it again
    // makes a new attempt.
    headEnabled_ = keys_.start(*this);
}

platform::KeyVerdict RolesEventTaps::keyPressed(const platform::KeyEvent& key) {
    // Presses marked as own never reach the callback, so they cannot set off another conversion.
    if (key.own || !headEnabled_ || !head_) return platform::KeyVerdict::pass;
    BridgeEvent event = bridgeEventOf(key);
    NoProxy proxy;
    // Only the disposition counts. The event is a local copy, and changes the callback makes to
    // its flags or text go nowhere.
    const platform::TapDisposition disposition = head_(proxy, platform::EventType::keyDown, event);
    return disposition == platform::TapDisposition::drop ? platform::KeyVerdict::keep : platform::KeyVerdict::pass;
}

void RolesEventTaps::caretMayHaveMoved() {
    if (!headEnabled_ || !head_) return;
    BridgeEvent event(0, true);
    NoProxy proxy;
    // A possible caret move is reported as a mouse press, with key code 0 as filler. There is no
    // key to keep back, so the answer is ignored.
    head_(proxy, platform::EventType::leftMouseDown, event);
}

std::unique_ptr<platform::Event> RolesEventTaps::createKeyboardEvent(std::uint16_t keyCode, bool keyDown) {
    return std::make_unique<BridgeEvent>(keyCode, keyDown);
}

std::unique_ptr<platform::Event> RolesEventTaps::copyEvent(const platform::Event& event) {
    const auto* bridged = dynamic_cast<const BridgeEvent*>(&event);
    // Only events of this service's own type can be copied; for others the caller gets null.
    if (bridged == nullptr) return nullptr;
    return std::make_unique<BridgeEvent>(*bridged);
}

void RolesEventTaps::postThroughProxy(platform::TapProxy&, const platform::Event& event) { collect(event); }

void RolesEventTaps::postToSystem(const platform::Event& event) { collect(event); }

// Adds one posted event to the edit being gathered. Two Delete presses, the texts "你" and "好" and
// a Return become deleteCount 2, insert "你好" and thenKey Return. Only these totals are kept, not
// the order in which deletions and text arrived.
void RolesEventTaps::collect(const platform::Event& event) {
    const auto* bridged = dynamic_cast<const BridgeEvent*>(&event);
    // Key releases are skipped, so a press and its release count once.
    if (bridged == nullptr || !bridged->keyDown()) return;
    // True only for the first event of an edit, so each edit gets a single flush however many
    // events follow.
    const bool schedule = !pending_;
    if (!pending_) pending_.emplace();
    const std::uint16_t code = bridged->keyCode();
    // A Delete code that carries text is treated as typed text and falls through to the last
    // branch.
    if (code == platform::KeyCode::deleteKey && bridged->units().empty()) {
        ++pending_->deleteCount;
    } else if (code == platform::KeyCode::returnKey || code == platform::KeyCode::keypadEnter) {
        platform::KeyEvent key;
        key.key = code == platform::KeyCode::returnKey ? KeyId::returnKey : KeyId::keypadEnter;
        pending_->thenKey = key;
    } else {
        // Each event is converted on its own, so both halves of a surrogate pair have to arrive in
        // the same event.
        pending_->insert += platform::utf8FromUtf16(bridged->units());
    }
    // Everything the monitor posts for one replacement comes within one turn: send it on the next.
    if (schedule) {
        // The loop may run the job after this object is destroyed. The job therefore checks the
        // shared flag first and touches this only while the flag exists and is true.
        std::weak_ptr<bool> alive = alive_;
        loop_.post([this, alive] {
            if (auto live = alive.lock(); live && *live) flush();
        });
    }
}

void RolesEventTaps::flush() {
    if (!pending_) return;
    // Taken out and cleared before anything is typed, so that events posted meanwhile begin a new
    // edit with a flush of its own.
    platform::TextEdit edit = std::move(*pending_);
    pending_.reset();
    // A password prompt may have taken the keyboard since the monitor last asked: type nothing.
    if (secureInput_.probeNow()) {
        // The edit is counted and lost, not retried: pending_ was already cleared above.
        ++withheld_;
        return;
    }
    text_.replaceBeforeCaret(edit, [](const platform::EditResult&) {});
}

}  // namespace tolva::cli
