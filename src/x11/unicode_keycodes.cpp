/*
 * Lends keycodes that have no keysym to characters that need one, by changing the server's
 * keyboard mapping. The constructor collects the unbound keycodes as slots; bind assigns keysyms
 * to them, noteTyped records each use, and unbindIdle takes idle ones back. bind does not give a
 * slot typed within settleSeconds_ to another character. The bound keycodes are also written to a
 * root window property, from which cleanUpAfterCrash can undo them in a later run; it has to come
 * before construction, since keycodes still bound are not taken as slots.
 */
#include "x11/unicode_keycodes.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace tolva::x11 {
namespace {

// The ranges keysymForCodePoint gives printable characters: Latin-1 as it is, and U+0100 to
// U+10FFFF raised by 0x1000000.
bool isOurKeysym(KeySym keysym) {
    return (keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF) ||
           (keysym >= 0x1000100 && keysym <= 0x110FFFF);
}

std::vector<KeySym> keysymsOf(Display* display, int keycode) {
    int perCode = 0;
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(keycode), 1, &perCode);
    std::vector<KeySym> result;
    if (syms != nullptr) {
        result.assign(syms, syms + perCode);
        XFree(syms);
    }
    return result;
}

bool isUnbound(const std::vector<KeySym>& syms) {
    return std::all_of(syms.begin(), syms.end(), [](KeySym sym) { return sym == NoSymbol; });
}

}  // namespace

std::uint32_t keysymForCodePoint(char32_t codePoint) {
    // In Latin-1 the keysym equals the code point, so U+00E9 gives 0xE9; the euro sign, U+20AC,
    // gives 0x10020AC.
    if ((codePoint >= 0x20 && codePoint <= 0x7E) || (codePoint >= 0xA0 && codePoint <= 0xFF)) return codePoint;
    return 0x1000000u + static_cast<std::uint32_t>(codePoint);
}

UnicodeKeycodes::UnicodeKeycodes(Display* display, double settleSeconds)
    : display_(display), settleSeconds_(settleSeconds) {
    int first = 0, last = 0;
    XDisplayKeycodes(display_, &first, &last);
    for (int keycode = first; keycode <= last; ++keycode)
        if (isUnbound(keysymsOf(display_, keycode))) slots_.push_back({static_cast<std::uint32_t>(keycode)});
}

UnicodeKeycodes::~UnicodeKeycodes() {
    unbindAll();
    XSync(display_, False);
}

int UnicodeKeycodes::cleanUpAfterCrash(Display* display) {
    const Atom record = XInternAtom(display, kRecordProperty, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Window root = XDefaultRootWindow(display);
    if (XGetWindowProperty(display, root, record, 0, 1024, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
        Success)
        return 0;
    int unbound = 0;
    // Xlib hands format 32 data over as an array of long, even where long has 64 bits. A missing
    // property leaves data null and skips the loop.
    if (data != nullptr && format == 32) {
        const auto* keycodes = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            const int keycode = static_cast<int>(keycodes[i]);
            const std::vector<KeySym> syms = keysymsOf(display, keycode);
            if (syms.empty() || isUnbound(syms)) continue;
            // A recorded keycode may have been given another meaning since, so it is cleared only
            // if each of its keysyms is empty or in the ranges used here.
            const bool ours =
                std::all_of(syms.begin(), syms.end(), [](KeySym sym) { return sym == NoSymbol || isOurKeysym(sym); });
            if (!ours) continue;
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(display, keycode, 1, &none, 1);
            ++unbound;
        }
    }
    if (data != nullptr) XFree(data);
    XDeleteProperty(display, root, record);
    XSync(display, False);
    return unbound;
}

std::vector<std::uint32_t> UnicodeKeycodes::keycodes() const {
    std::vector<std::uint32_t> codes;
    for (const Slot& slot : slots_) codes.push_back(slot.keycode);
    return codes;
}

std::optional<std::map<char32_t, std::uint32_t>> UnicodeKeycodes::bind(const std::vector<char32_t>& characters,
                                                                       double now) {
    std::map<char32_t, std::uint32_t> result;
    std::vector<std::uint32_t> missing;
    for (char32_t character : characters) {
        const std::uint32_t keysym = keysymForCodePoint(character);
        auto bound =
            std::find_if(slots_.begin(), slots_.end(), [&](const Slot& slot) { return slot.keysym == keysym; });
        if (bound != slots_.end()) {
            result[character] = bound->keycode;
        } else if (std::find(missing.begin(), missing.end(), keysym) == missing.end()) {
            // Collected as keysyms without repeats, so a character asked for twice takes one slot.
            missing.push_back(keysym);
        }
    }
    // Free slots: never bound first, then the longest settled; a slot holding a character of this
    // request is not free.
    std::vector<Slot*> free;
    for (Slot& slot : slots_) {
        const bool needed =
            std::any_of(result.begin(), result.end(), [&](const auto& entry) { return entry.second == slot.keycode; });
        if (!needed && slot.lastTyped + settleSeconds_ <= now) free.push_back(&slot);
    }
    // Refused before any slot is touched: either the whole request fits or no binding changes.
    if (free.size() < missing.size()) return std::nullopt;
    // Unbound slots go first, which keeps existing bindings available for reuse; among the bound
    // ones, the slot typed longest ago is given up first.
    std::stable_sort(free.begin(), free.end(), [](const Slot* a, const Slot* b) {
        if ((a->keysym == 0) != (b->keysym == 0)) return a->keysym == 0;
        return a->lastTyped < b->lastTyped;
    });
    if (!missing.empty()) {
        for (std::size_t i = 0; i < missing.size(); ++i) {
            free[i]->keysym = missing[i];
            free[i]->changed = true;
        }
        // The record goes out before the mapping: if the program ends between the two, the record
        // lists too much rather than missing a bound keycode.
        writeRecord();
        pushChanges();
        // Makes sure the server has processed the new mapping before the keycodes are returned for
        // typing.
        XSync(display_, False);
    }
    for (char32_t character : characters) {
        const std::uint32_t keysym = keysymForCodePoint(character);
        for (const Slot& slot : slots_)
            if (slot.keysym == keysym) result[character] = slot.keycode;
    }
    return result;
}

std::optional<double> UnicodeKeycodes::retryAt() const {
    std::optional<double> earliest;
    for (const Slot& slot : slots_) {
        const double at = slot.lastTyped + settleSeconds_;
        if (!earliest || at < *earliest) earliest = at;
    }
    return earliest;
}

void UnicodeKeycodes::noteTyped(std::uint32_t keycode, double now) {
    for (Slot& slot : slots_)
        if (slot.keycode == keycode) slot.lastTyped = now;
}

void UnicodeKeycodes::markSettled() {
    // Pushes the times far into the past, so the settle wait counts as over; a slot already
    // further back keeps its value and its place in bind's sort.
    for (Slot& slot : slots_) slot.lastTyped = std::min(slot.lastTyped, -1e9 + 1.0);
}

void UnicodeKeycodes::unbindIdle(double now, double idleSeconds) {
    bool changed = false;
    for (Slot& slot : slots_) {
        if (slot.keysym == 0) continue;
        // A negative idleSeconds skips the time test and unbinds every bound slot. With 10
        // seconds, a slot typed at 100 stays until now reaches 110.
        if (idleSeconds >= 0 && slot.lastTyped + idleSeconds > now) continue;
        slot.keysym = 0;
        slot.changed = true;
        changed = true;
    }
    if (changed) {
        // The reverse of bind's order, for the same reason: a keycode stays on record until its
        // unbinding has been requested.
        pushChanges();
        writeRecord();
        XFlush(display_);
    }
}

std::optional<double> UnicodeKeycodes::nextIdleUnbind(double idleSeconds) const {
    std::optional<double> earliest;
    for (const Slot& slot : slots_) {
        if (slot.keysym == 0) continue;
        const double at = slot.lastTyped + idleSeconds;
        if (!earliest || at < *earliest) earliest = at;
    }
    return earliest;
}

std::size_t UnicodeKeycodes::boundCount() const {
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.keysym != 0; }));
}

void UnicodeKeycodes::pushChanges() {
    // Every mapping change costs each client (the window manager first) a keymap reload: send one
    // change per run of adjacent keycodes, from its first changed slot to its last.
    std::size_t index = 0;
    while (index < slots_.size()) {
        std::size_t end = index + 1;
        while (end < slots_.size() && slots_[end].keycode == slots_[end - 1].keycode + 1) ++end;
        // first starts past the run, so a run without a change sends nothing. With slots 97 to 100
        // and changes at 97 and 99, one request covers 97 to 99 and sends 98 its present keysym
        // again.
        std::size_t first = end, last = index;
        for (std::size_t i = index; i < end; ++i) {
            if (!slots_[i].changed) continue;
            first = std::min(first, i);
            last = i;
        }
        if (first < end) {
            std::vector<KeySym> syms;
            for (std::size_t i = first; i <= last; ++i) {
                syms.push_back(slots_[i].keysym == 0 ? NoSymbol : slots_[i].keysym);
                slots_[i].changed = false;
            }
            XChangeKeyboardMapping(display_, static_cast<int>(slots_[first].keycode), 1, syms.data(),
                                   static_cast<int>(syms.size()));
        }
        index = end;
    }
}

void UnicodeKeycodes::writeRecord() {
    // Holds long because Xlib expects format 32 property data as an array of long.
    std::vector<long> bound;
    for (const Slot& slot : slots_)
        if (slot.keysym != 0) bound.push_back(static_cast<long>(slot.keycode));
    const Atom record = XInternAtom(display_, kRecordProperty, False);
    const Window root = XDefaultRootWindow(display_);
    if (bound.empty()) {
        XDeleteProperty(display_, root, record);
    } else {
        XChangeProperty(display_, root, record, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bound.data()), static_cast<int>(bound.size()));
    }
}

}  // namespace tolva::x11
