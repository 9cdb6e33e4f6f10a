/*
 * Turns delivered events into edits and caret moves on one text field. A key-down is logged first,
 * then dropped if it is a shortcut, then matched by key code; only when no code matches does its
 * text decide what is inserted. Mouse-downs just place the caret.
 */
#include "sim/sim_application.h"

#include "platform/text.h"
#include "sim/key_codes.h"

namespace tolva::sim {
namespace {

// Function keys, arrows and control characters carry text that is not typed.
bool isTypedText(std::u16string_view text) {
    if (text.empty()) return false;
    for (char16_t unit : text) {
        // One such unit rejects the whole text. Surrogates (0xD800 to 0xDFFF) lie outside these
        // ranges, so characters beyond 0xFFFF pass.
        if (unit < 0x20 || unit == 0x7F || (unit >= 0xF700 && unit <= 0xF8FF)) return false;
    }
    return true;
}

}  // namespace

void SimApplication::receive(const SimEvent& event) {
    switch (event.type()) {
        case EventType::keyDown: receiveKeyDown(event); break;
        case EventType::leftMouseDown:
        case EventType::rightMouseDown:
        case EventType::otherMouseDown:
            if (event.clickCaret()) {
                field_.moveTo(*event.clickCaret());
            } else {
                field_.moveToEnd();
            }
            break;
        default: break;
    }
}

void SimApplication::receiveKeyDown(const SimEvent& event) {
    // Logged before the filtering below, so shortcuts and keys that type nothing are recorded too.
    received_.push_back({event.keyCode(), platform::utf8FromUtf16(event.text()), event.flags(), event.userData()});
    // Command and Control make shortcuts; the field types nothing for them.
    if ((event.flags() & (ModifierFlags::command | ModifierFlags::control)) != 0) return;
    switch (event.keyCode()) {
        case KeyCode::deleteKey: field_.deleteBackward(); return;
        case KeyCode::forwardDelete: field_.deleteForward(); return;
        case KeyCode::returnKey:
        case KeyCode::keypadEnter:
            // Command-Return has already left above, so it isn't counted; Shift-Return is.
            ++returns_;
            field_.insert("\n");
            return;
        case KeyCode::tab: field_.insert("\t"); return;
        case KeyCode::leftArrow: field_.moveLeft(); return;
        case KeyCode::rightArrow: field_.moveRight(); return;
        case KeyCode::home:
        case KeyCode::upArrow:
        case KeyCode::pageUp: field_.moveToStart(); return;
        case KeyCode::end:
        case KeyCode::downArrow:
        case KeyCode::pageDown: field_.moveToEnd(); return;
        default:
            if (isTypedText(event.text())) field_.insert(platform::utf8FromUtf16(event.text()));
            return;
    }
}

}  // namespace tolva::sim
