#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/shell/onboarding.h"
#include "app/shell/status_icon.h"

namespace tolva::app {

class ExclusionEditor;

// A warning with one button.
struct Alert {
    std::string messageText;      // the bold first line
    std::string informativeText;  // the smaller text below it
    bool operator==(const Alert&) const = default;
};

// What the status icon shows.
struct StatusIconState {
    bool live = false;        // the monitor runs and converts
    bool imeBlocked = false;  // live, but an input method is current: nothing converts
    // A short mark on or beside the icon ("!" not live, "注" blocked by an input method); none when live.
    std::optional<std::string> badge;
    std::string tooltip = "Tolva";
    MenuBarIcon drawing;  // drawing steps in an 18 x 18 square
    bool operator==(const StatusIconState&) const = default;
};

// Where the status panel appears.
enum class PanelPlacement {
    nearStatusIcon,  // under (or beside) the status icon
    centred,         // centred near the top of the screen: no icon, or a preview
};

// The windows of the shell, as the controller drives them. A window toolkit implements it (the Qt
// program); the simulated desktop records the calls. Contents come from the AppModel (status panel:
// statusPanelContent(model); settings window: settingsViewContent(model)), which the view observes
// while a window is up; user actions go to ShellActions. Main thread only. Each call may repeat:
// showing a window that is up refreshes it and brings it to the front.
class ShellView {
public:
    virtual ~ShellView() = default;

    // Installs the status icon, or updates it. False when the desktop shows no status icons (no
    // tray, no StatusNotifierItem host): the program must then stay usable through its windows.
    virtual bool showStatusIcon(const StatusIconState& state) = 0;
    virtual void removeStatusIcon() = 0;

    virtual void showStatusPanel(PanelPlacement placement) = 0;
    virtual void hideStatusPanel() = 0;

    // The onboarding panel comes to the front without taking the keyboard focus from the user's
    // application.
    virtual void showOnboarding(const OnboardingContent& content) = 0;
    virtual void hideOnboarding() = 0;

    virtual void showSettingsWindow() = 0;

    // The editor's text area and buttons are bound to `editor` (text(), setText(), addFront(),
    // save(), close()); the controller hides it when the editor closes.
    virtual void showExclusionEditor(ExclusionEditor& editor) = 0;
    virtual void hideExclusionEditor() = 0;

    // Shows the alert; `afterDismiss` runs once on the main thread after the user dismissed it.
    virtual void showAlert(const Alert& alert, std::function<void()> afterDismiss) = 0;

protected:
    ShellView() = default;
};

}  // namespace tolva::app
