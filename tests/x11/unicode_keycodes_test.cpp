/*
 * Exercises the binding of Unicode characters to spare keycodes against a real X server, checking
 * results by reading the server's keyboard map back. That map belongs to the server, not to a
 * connection, so a second client sees each binding and one can outlive the process that made it.
 * The tests share one server, so each has to leave the map as it found it. Times are plain numbers
 * passed in by the tests, so nothing sleeps.
 */
#include "x11/unicode_keycodes.h"

#include <sys/wait.h>
#include <unistd.h>

#include "private_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tolva::x11 {
namespace {

KeySym keysymOf(Display* display, std::uint32_t keycode) {
    int perCode = 0;
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(keycode), 1, &perCode);
    // Only the first keysym of the keycode counts; an empty reply reads as NoSymbol. The value is
    // copied out before XFree releases the array.
    const KeySym first = syms != nullptr && perCode > 0 ? syms[0] : NoSymbol;
    if (syms != nullptr) XFree(syms);
    return first;
}

int keycodesHolding(Display* display, KeySym keysym) {
    int first = 0, last = 0, found = 0;
    XDisplayKeycodes(display, &first, &last);
    for (int code = first; code <= last; ++code)
        if (keysymOf(display, static_cast<std::uint32_t>(code)) == keysym) ++found;
    return found;
}

class UnicodeKeycodesTest : public PrivateDisplayTest {};

TEST_F(UnicodeKeycodesTest, KeysymsFollowTheUnicodeRule) {
    EXPECT_EQ(keysymForCodePoint(U'a'), 0x61u);
    // Latin-1 characters are their own keysym; above that it is 0x1000000 plus the code point, so
    // U+4E2D gives 0x1004E2D.
    EXPECT_EQ(keysymForCodePoint(U'é'), 0xE9u);
    EXPECT_EQ(keysymForCodePoint(U'中'), 0x1004E2Du);
    EXPECT_EQ(keysymForCodePoint(U'\U00020000'), 0x1020000u);
}

TEST_F(UnicodeKeycodesTest, BindsSpareKeycodesAndGivesThemBackOnDestruction) {
    auto observer = connect();
    {
        UnicodeKeycodes keycodes(display_->get());
        ASSERT_GE(keycodes.spareCount(), 2u);
        // The repeated character shares one keycode, so three inputs give two entries.
        const auto bound = keycodes.bind({U'中', U'文', U'中'}, 0.0);
        ASSERT_TRUE(bound.has_value());
        ASSERT_EQ(bound->size(), 2u);
        EXPECT_NE(bound->at(U'中'), bound->at(U'文'));
        EXPECT_EQ(keysymOf(observer->get(), bound->at(U'中')), 0x1004E2Du);
        EXPECT_EQ(keycodes.boundCount(), 2u);

        // Characters already bound keep their keycodes.
        const auto again = keycodes.bind({U'文'}, 0.0);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->at(U'文'), bound->at(U'文'));
    }
    EXPECT_EQ(keycodesHolding(observer->get(), 0x1004E2D), 0);
    EXPECT_EQ(keycodesHolding(observer->get(), 0x1006587), 0);
}

TEST_F(UnicodeKeycodesTest, AKeycodeIsReboundOnlyAfterItSettled) {
    UnicodeKeycodes keycodes(display_->get(), 0.2);
    const std::size_t spare = keycodes.spareCount();
    std::vector<char32_t> first;
    // Fills every spare keycode, so the next new character can only get one by replacing another.
    for (std::size_t i = 0; i < spare; ++i) first.push_back(U'\u4E00' + static_cast<char32_t>(i));
    const auto bound = keycodes.bind(first, 10.0);
    ASSERT_TRUE(bound.has_value());
    for (const auto& [character, keycode] : *bound) keycodes.noteTyped(keycode, 10.0);

    // Every keycode was just typed: a new character must wait until 10.2.
    EXPECT_FALSE(keycodes.bind({U'\u9F98'}, 10.1).has_value());
    ASSERT_TRUE(keycodes.retryAt().has_value());
    EXPECT_DOUBLE_EQ(*keycodes.retryAt(), 10.2);
    EXPECT_TRUE(keycodes.bind({U'\u9F98'}, 10.2).has_value());

    keycodes.unbindIdle(10.5, 1.0);
    EXPECT_EQ(keycodes.boundCount(), spare);  // typed 0.5 s ago: kept
    // 11.3 is 1.3 s after the typing at 10.0 and 1.1 s after the rebind at 10.2, both past the 1.0
    // s limit.
    keycodes.unbindIdle(11.3, 1.0);
    EXPECT_EQ(keycodes.boundCount(), 0u);
}

TEST_F(UnicodeKeycodesTest, ANewInstanceUnbindsWhatACrashedOneLeftBound) {
    const std::string name = session()->display();
    const pid_t child = fork();
    if (child == 0) {
        // Binds, then dies without any clean-up, as a crash would.
        auto display = X11Display::open(name);
        // Never deleted, so the destructor cannot give the keycodes back.
        auto* keycodes = new UnicodeKeycodes(display->get());
        const bool ok = keycodes->bind({U'你', U'好'}, 0.0).has_value();
        // Xlib buffers requests and _exit does not flush them; without this the bindings might
        // never reach the server.
        XSync(display->get(), False);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Display* d = display_->get();
    // Proves that the binding outlived the child, so the clean-up below has something to remove.
    ASSERT_EQ(keycodesHolding(d, 0x1004F60), 1);

    // A keycode someone else bound in the meantime is not ours to touch.
    int first = 0, last = 0;
    XDisplayKeycodes(d, &first, &last);
    KeySym foreign = 0x1002603;  // ☃
    XChangeKeyboardMapping(d, last, 1, &foreign, 1);
    XSync(d, False);

    // Counts the child's two characters, not the foreign binding.
    EXPECT_EQ(UnicodeKeycodes::cleanUpAfterCrash(d), 2);
    EXPECT_EQ(keycodesHolding(d, 0x1004F60), 0);
    EXPECT_EQ(keycodesHolding(d, 0x1005975), 0);
    EXPECT_EQ(keysymOf(d, static_cast<std::uint32_t>(last)), foreign);
    EXPECT_EQ(UnicodeKeycodes::cleanUpAfterCrash(d), 0);  // the record is gone

    // The server outlives this test, so the foreign binding is removed by hand.
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(d, last, 1, &none, 1);
    XSync(d, False);
}

}  // namespace
}  // namespace tolva::x11
