#include "x11/keyboard_state.h"

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace tolva::x11 {

// Owns one reference to each xkbcommon object. The unref functions accept null, so a set whose
// context or keymap never loaded is destroyed the same way.
struct KeyboardState::Handles {
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    ~Handles() {
        xkb_state_unref(state);
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
    }
};

std::unique_ptr<KeyboardState> KeyboardState::create(Display* display) {
    int opcode = 0, eventBase = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &eventBase, &errorBase, &major, &minor)) return nullptr;
    xcb_connection_t* connection = XGetXCBConnection(display);
    if (xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) == 0)
        return nullptr;
    const std::int32_t deviceId = xkb_x11_get_core_keyboard_device_id(connection);
    if (deviceId < 0) return nullptr;
    std::unique_ptr<KeyboardState> keyboard(new KeyboardState(display, eventBase, deviceId));
    if (!keyboard->loadKeymap()) return nullptr;
    keyboard->readRepeatControls();
    const unsigned long events =
        XkbNewKeyboardNotifyMask | XkbMapNotifyMask | XkbStateNotifyMask | XkbControlsNotifyMask;
    XkbSelectEvents(display, XkbUseCoreKbd, events, events);
    return keyboard;
}

void KeyboardState::readRepeatControls() {
    repeats_ = false;
    XkbDescPtr description = XkbAllocKeyboard();
    if (description == nullptr) return;
    if (XkbGetControls(display_, XkbRepeatKeysMask | XkbControlsEnabledMask, description) == Success &&
        description->ctrls != nullptr) {
        repeats_ = (description->ctrls->enabled_ctrls & XkbRepeatKeysMask) != 0;
        repeatDelayMs_ = description->ctrls->repeat_delay;
    }
    XkbFreeKeyboard(description, 0, True);
}

KeyboardState::KeyboardState(Display* display, int eventBase, std::int32_t deviceId)
    : display_(display), eventBase_(eventBase), deviceId_(deviceId), handles_(std::make_unique<Handles>()) {
    handles_->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
}

KeyboardState::~KeyboardState() = default;

// Builds the new keymap and state completely before letting go of the old pair, so a failed reload
// leaves the previous ones in use and stale_ still set, and the next lookup tries again. The state
// is read from the device, so modifiers and group already active are carried over.
bool KeyboardState::loadKeymap() const {
    if (handles_->context == nullptr) return false;
    xcb_connection_t* connection = XGetXCBConnection(display_);
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(handles_->context, connection, deviceId_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr) return false;
    xkb_state* state = xkb_x11_state_new_from_device(keymap, connection, deviceId_);
    if (state == nullptr) {
        xkb_keymap_unref(keymap);
        return false;
    }
    xkb_state_unref(handles_->state);
    xkb_keymap_unref(handles_->keymap);
    handles_->keymap = keymap;
    handles_->state = state;
    stale_ = false;
    ++keymapLoads_;
    return true;
}

void KeyboardState::refreshIfStale() const {
    if (stale_) loadKeymap();
}

bool KeyboardState::handleEvent(const XEvent& event) {
    if (event.type != eventBase_) return false;
    const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
    switch (xkb.any.xkb_type) {
        case XkbNewKeyboardNotify:
        case XkbMapNotify: stale_ = true; return true;
        case XkbControlsNotify:
            // Only a change of auto-repeat asks the server again.
            if ((xkb.ctrls.enabled_ctrl_changes & XkbRepeatKeysMask) != 0)
                repeats_ = (xkb.ctrls.enabled_ctrls & XkbRepeatKeysMask) != 0;
            if ((xkb.ctrls.changed_ctrls & XkbRepeatKeysMask) != 0) readRepeatControls();
            if ((xkb.ctrls.changed_ctrls & XkbPerKeyRepeatMask) != 0) stale_ = true;  // the keymap holds it
            return true;
        case XkbStateNotify:
            if (handles_->state != nullptr)
                xkb_state_update_mask(handles_->state, xkb.state.base_mods, xkb.state.latched_mods,
                                      xkb.state.locked_mods, static_cast<xkb_layout_index_t>(xkb.state.base_group),
                                      static_cast<xkb_layout_index_t>(xkb.state.latched_group),
                                      static_cast<xkb_layout_index_t>(xkb.state.locked_group));
            return true;
        default: return true;
    }
}

std::uint32_t KeyboardState::keysym(std::uint32_t keycode) {
    refreshIfStale();
    return xkb_state_key_get_one_sym(handles_->state, keycode);
}

std::string KeyboardState::text(std::uint32_t keycode) {
    refreshIfStale();
    char buffer[64];
    const int length = xkb_state_key_get_utf8(handles_->state, keycode, buffer, sizeof buffer);
    // xkbcommon returns the length the full text needs, so 64 or more means it was cut to fit the
    // buffer; nothing is returned rather than a partial string.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
    const auto first = static_cast<unsigned char>(buffer[0]);
    // Control+A gives the single byte 0x01 and Return gives 0x0D; both count as no text.
    if (length == 1 && (first < 0x20 || first == 0x7F)) return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::uint32_t KeyboardState::baseKeysym(std::uint32_t keycode) {
    refreshIfStale();
    // Will point into the keymap's own memory: it is not freed here, and a reload can end its
    // life.
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(handles_->keymap, keycode, 0, 0, &syms);
    return count > 0 ? syms[0] : 0;
}

std::uint32_t KeyboardState::keycodeOf(std::uint32_t keysym) {
    refreshIfStale();
    const xkb_keycode_t last = xkb_keymap_max_keycode(handles_->keymap);
    // The scan ascends, so the lowest keycode wins when several keys share the keysym.
    for (xkb_keycode_t code = xkb_keymap_min_keycode(handles_->keymap); code <= last; ++code)
        if (baseKeysym(code) == keysym) return code;
    return 0;
}

KeyModifiers KeyboardState::modifiers() const {
    auto active = [&](const char* name) {
        // The call returns -1 for a modifier name the keymap lacks, which must not read as active.
        return xkb_state_mod_name_is_active(handles_->state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    return {active(XKB_MOD_NAME_SHIFT), active(XKB_MOD_NAME_CTRL), active(XKB_MOD_NAME_ALT),
            active(XKB_MOD_NAME_LOGO),  active(XKB_MOD_NAME_CAPS), active(XKB_MOD_NAME_NUM)};
}

unsigned KeyboardState::coreModifierMask() const {
    // xkbcommon numbers the eight real modifiers as the core protocol does.
    return xkb_state_serialize_mods(handles_->state, XKB_STATE_MODS_EFFECTIVE) & 0xFFu;
}

// The effective group: base, latched and locked combined.
std::uint32_t KeyboardState::group() const {
    return xkb_state_serialize_layout(handles_->state, XKB_STATE_LAYOUT_EFFECTIVE);
}

std::vector<std::string> KeyboardState::layoutNames() const {
    refreshIfStale();
    std::vector<std::string> names;
    const xkb_layout_index_t count = xkb_keymap_num_layouts(handles_->keymap);
    for (xkb_layout_index_t index = 0; index < count; ++index) {
        const char* name = xkb_keymap_layout_get_name(handles_->keymap, index);
        // An unnamed layout still takes a place, so that an index in the list remains the group
        // number.
        names.emplace_back(name != nullptr ? name : "");
    }
    return names;
}

std::optional<unsigned> KeyboardState::repeatDelayMs(std::uint32_t keycode) {
    refreshIfStale();
    if (!repeats_ || xkb_keymap_key_repeats(handles_->keymap, keycode) == 0) return std::nullopt;
    return repeatDelayMs_;
}

bool KeyboardState::isModifierKey(std::uint32_t keycode) {
    const std::uint32_t sym = baseKeysym(keycode);
    // The first range also takes in Caps_Lock, the second ISO_Level3_Shift, the usual AltGr.
    return (sym >= XKB_KEY_Shift_L && sym <= XKB_KEY_Hyper_R) ||
           (sym >= XKB_KEY_ISO_Lock && sym <= XKB_KEY_ISO_Level5_Lock) || sym == XKB_KEY_Mode_switch;
}

}  // namespace tolva::x11
