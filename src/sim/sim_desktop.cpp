/*
 * Turns user actions into events, injects them into the tap stream, and hands what is delivered to
 * the application in front at that moment. Typing is built on key presses. A press, a click or a
 * real Caps Lock change injects its events first and settles the main queue last.
 */
#include "sim/sim_desktop.h"

#include <array>
#include <vector>

#include "platform/text.h"
#include "sim/us_keyboard.h"

namespace tolva::sim {
namespace {

// Letters become capitals under Caps Lock; Control turns a letter into its
// control character.
std::u16string keyText(std::uint16_t keyCode, EventFlags flags) {
    const bool shift = (flags & ModifierFlags::shift) != 0;
    std::u16string text = UsKeyboard::textOf(keyCode, shift);
    // Only a single ASCII character is adjusted; the size test also keeps text[0] from being read
    // as a character of an empty string.
    if (text.size() != 1 || text[0] > 0x7F) return text;
    char16_t& c = text[0];
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (letter && (flags & ModifierFlags::control) != 0) {
        // Control wins over Command, and Command over Caps Lock. For c, 0x63 & 0x1F gives 0x03.
        c = static_cast<char16_t>(c & 0x1F);
    } else if (letter && (flags & ModifierFlags::command) != 0) {
        c = static_cast<char16_t>(c | 0x20);
    } else if (letter && (flags & ModifierFlags::capsLock) != 0 && c >= u'a' && c <= u'z') {
        // Only lower-case letters are raised: a, 0x61, becomes 0x41, while a letter that is
        // already a capital stays one.
        c = static_cast<char16_t>(c - 0x20);
    }
    return text;
}

}  // namespace

SimDesktop::SimDesktop() {
    eventTaps_.setDelivery([this](const SimEvent& event) {
        // With no application in front, the event is dropped.
        if (SimApplication* front = workspace_.front()) front->receive(event);
    });
}

platform::MonitorRoles SimDesktop::monitorRoles(platform::InputMethodControl* inputMethods) {
    return {loop_,        clock_,    keys_,
            textOutput_,  focus_,    inputMethods != nullptr ? *inputMethods : inputMethods_,
            secureInput_, keyAccess_};
}

std::optional<char32_t> SimDesktop::typeText(std::string_view utf8) {
    const std::u32string characters = platform::utf32FromUtf8(utf8);
    std::vector<UsKeyboard::Stroke> strokes;
    for (char32_t character : characters) {
        const auto stroke = UsKeyboard::strokeFor(character);
        // Strokes are all looked up before the first press, so one character without a key leaves
        // the field untouched.
        if (!stroke) return character;
        strokes.push_back(*stroke);
    }
    for (const UsKeyboard::Stroke& stroke : strokes) {
        // Each press settles the queue, so work due after one character runs before the next is
        // typed.
        press(stroke.keyCode, stroke.shift ? ModifierFlags::shift : 0);
    }
    return std::nullopt;
}

void SimDesktop::press(std::uint16_t keyCode, EventFlags modifiers, std::optional<std::u16string> text) {
    const EventFlags base = capsLock_ ? ModifierFlags::capsLock : 0;
    const EventFlags flags = base | modifiers;
    if (modifiers != 0) inject(SimEvent::ofType(EventType::flagsChanged, flags));
    std::u16string carried = text ? *text : keyText(keyCode, flags);
    inject(SimEvent::key(keyCode, true, flags, carried));
    inject(SimEvent::key(keyCode, false, flags, std::move(carried)));
    // Goes back to base rather than zero, so Caps Lock is still reported after the modifiers are
    // released.
    if (modifiers != 0) inject(SimEvent::ofType(EventType::flagsChanged, base));
    settle();
}

void SimDesktop::click(std::optional<std::size_t> caret) {
    SimEvent event = SimEvent::ofType(EventType::leftMouseDown, capsLock_ ? ModifierFlags::capsLock : 0);
    event.setClickCaret(caret);
    inject(event);
    settle();
}

void SimDesktop::setCapsLock(bool on) {
    if (capsLock_ == on) return;
    capsLock_ = on;
    inject(SimEvent::ofType(EventType::flagsChanged, on ? ModifierFlags::capsLock : 0));
    settle();
}

void SimDesktop::inject(const SimEvent& event) { eventTaps_.inject(event); }

}  // namespace tolva::sim
