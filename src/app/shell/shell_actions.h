#pragma once

#include "app/shell/menu.h"
#include "app/shell/onboarding.h"
#include "app/shell/shell_command.h"

namespace tolva::app {

class AppModel;
class ExclusionEditor;

// What the views ask of the shell's controller: the user's actions, reported on the main thread.
class ShellActions {
public:
    // The status icon's menu (and the menu of a window-less front end), built afresh from the
    // current state each time it is about to open.
    virtual Menu statusMenu() = 0;
    virtual void perform(const MenuItem& item) = 0;
    // A command of the status panel or the settings window, with the switch's new value or the
    // chosen pause length where it takes one.
    virtual void perform(ShellCommand command, bool on, double seconds) = 0;

    // The status icon was clicked (activated): hides the status panel when it is up at the icon,
    // else shows it there.
    virtual void statusIconActivated() = 0;
    // The user closed the status panel with its close button or Escape.
    virtual void statusPanelClosed() = 0;
    // A button of the onboarding panel.
    virtual void onboardingChosen(OnboardingAction action) = 0;
    // The user closed the exclusion editor's window.
    virtual void exclusionEditorClosed() = 0;

    // The observable state the views show.
    virtual AppModel& model() = 0;

protected:
    ~ShellActions() = default;
};

}  // namespace tolva::app
