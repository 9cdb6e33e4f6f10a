#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "util/observers.h"

namespace tolva::platform {

// The application that receives the keys.
struct FocusedApplication {
    // Stable across runs, used in the exclusion list and the event log. On X11 the class part of
    // WM_CLASS ("XTerm"); in an input-method framework the client program's name.
    std::string identifier;
    // For people: the instance part of WM_CLASS or the window title; the identifier when none.
    std::string name;
    // The process, when the desktop tells it (0 otherwise).
    std::int32_t processId = 0;
    bool operator==(const FocusedApplication&) const = default;
};

// Follows which application has the keyboard focus. focusedApplication() answers from a cache the
// backend keeps current (no round trip per call): it is read on every key.
class FocusTracker {
public:
    using Observer = std::function<void(const std::optional<FocusedApplication>& application)>;

    virtual ~FocusTracker() = default;

    // Nothing when no application has the focus or the desktop cannot tell.
    virtual std::optional<FocusedApplication> focusedApplication() const = 0;

    // Calls the observer on the main thread each time the focus moves to another window or
    // application, with the new one (the same application again when only its window changed).
    [[nodiscard]] virtual util::Subscription observeFocus(Observer observer) = 0;

    // Asks the desktop to bring the application back to the front with the keyboard focus, in the
    // window where it last had the focus while this tracker watched (same identifier and process).
    // True when the request went out: the focus moves later, or not at all if the desktop refuses,
    // and observers hear of it like any other change. False, with nothing asked, when the backend
    // cannot bring windows forward, saw no window of that application, or that window is gone.
    virtual bool activate(const FocusedApplication& application) = 0;

protected:
    FocusTracker() = default;
};

}  // namespace tolva::platform
