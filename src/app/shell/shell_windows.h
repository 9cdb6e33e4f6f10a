#pragma once

#include <cstddef>
#include <string>

#include "app/shell/onboarding.h"
#include "app/shell/status_icon.h"

// The shell's windows as state: what is on screen, not how it is drawn. A window toolkit renders
// them and reports the user's actions to the application delegate.
namespace tolva::app {

// The item in the system status bar: a button with the drawn icon that toggles the status panel on
// left mouse up.
struct StatusItem {
    std::string tooltip = "Tolva";
    MenuBarIcon icon;
    bool actsOnLeftMouseUpOnly = true;
};

// The floating status panel. Made on the first show, then only hidden and shown; its content is
// rebuilt on every show.
struct StatusPanel {
    static constexpr double kContentWidth = 320;
    static constexpr double kContentHeight = 440;
    static constexpr double kMinimumWidth = 280;
    static constexpr double kMinimumHeight = 200;
    std::string title = "Tolva";
    bool visible = false;
    bool key = false;
    // Placed centred below the top of the main screen instead of under the status item.
    bool previewPlacement = false;
    std::size_t contentBuilds = 0;
    // Requests to fit the panel to its content; with keepTopEdge the top edge stays in place.
    std::size_t fits = 0;
    std::size_t fitsKeepingTopEdge = 0;
};

// The onboarding panel: comes to the front without activating the application.
struct OnboardingPanel {
    static constexpr double kContentWidth = 420;
    static constexpr double kContentHeight = 220;
    std::string title = "Tolva";
    OnboardingContent content;
    bool visible = false;
    bool key = false;
};

// The application's own settings window, made on first use and kept.
struct SettingsWindow {
    static constexpr double kContentWidth = 520;
    static constexpr double kContentHeight = 420;
    std::string title = "Tolva";
    bool visible = false;
    bool key = false;
};

}  // namespace tolva::app
