#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/event_tap_service.h"
#include "platform/key_source.h"
#include "platform/main_loop.h"
#include "platform/secure_input_probe.h"
#include "platform/text_output.h"

// Runs the keyboard monitor, written against event taps, on a desktop's key source and text
// output: each reported key press becomes a key-down event for the head tap (virtual key codes and
// modifier flags as the monitor knows them), the tap's pass or drop becomes the verdict, and the
// Delete presses, character presses and re-posted Return that the monitor posts while applying a
// replacement are gathered into one edit of the focused field. A bridge until the monitor speaks
// the desktop roles itself.
namespace tolva::cli {

// One event as the monitor reads and writes it.
class BridgeEvent final : public platform::Event {
public:
    BridgeEvent(std::uint16_t keyCode, bool keyDown) : keyCode_(keyCode), keyDown_(keyDown) {}
    std::uint16_t keyCode() const override { return keyCode_; }
    platform::EventFlags flags() const override { return flags_; }
    void setFlags(platform::EventFlags flags) override { flags_ = flags; }
    std::int64_t userData() const override { return userData_; }
    void setUserData(std::int64_t value) override { userData_ = value; }
    std::size_t unicodeString(std::span<char16_t> out) const override;
    void setUnicodeString(std::u16string_view units) override { units_ = units; }

    bool keyDown() const { return keyDown_; }
    const std::u16string& units() const { return units_; }

private:
    std::uint16_t keyCode_;
    bool keyDown_;
    platform::EventFlags flags_ = 0;
    std::int64_t userData_ = 0;
    std::u16string units_;
};

// The monitor's virtual key code and flags for a key press the key source reported. Control+Z
// (the desktop's undo shortcut) is reported as the Command+Z the monitor knows.
BridgeEvent bridgeEventOf(const platform::KeyEvent& key);

class RolesEventTaps final : public platform::EventTapService, private platform::KeyListener {
public:
    RolesEventTaps(platform::MainLoop& loop, platform::KeySource& keys, platform::TextOutput& text,
                   platform::SecureInputProbe& secureInput);
    ~RolesEventTaps() override;

    std::unique_ptr<platform::EventTap> createTap(platform::TapLocation location, platform::TapPlacement placement,
                                                  platform::EventMask mask, platform::TapCallback callback) override;
    std::unique_ptr<platform::TapLoopSource> addToMainLoop(platform::EventTap& tap) override;
    void removeFromMainLoop(platform::TapLoopSource& source) override;
    std::unique_ptr<platform::Event> createKeyboardEvent(std::uint16_t keyCode, bool keyDown) override;
    std::unique_ptr<platform::Event> copyEvent(const platform::Event& event) override;
    void postThroughProxy(platform::TapProxy& proxy, const platform::Event& event) override;
    void postToSystem(const platform::Event& event) override;

    // Edits that were dropped because the keyboard was held by another client when they were due.
    int editsWithheld() const { return withheld_; }

private:
    class HeadTap;
    friend class HeadTap;
    platform::KeyVerdict keyPressed(const platform::KeyEvent& event) override;
    void caretMayHaveMoved() override;
    void setHeadEnabled(bool enabled);
    void collect(const platform::Event& event);
    void flush();

    platform::MainLoop& loop_;
    platform::KeySource& keys_;
    platform::TextOutput& text_;
    platform::SecureInputProbe& secureInput_;
    platform::TapCallback head_;
    bool headEnabled_ = false;
    std::optional<platform::TextEdit> pending_;
    int withheld_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tolva::cli
