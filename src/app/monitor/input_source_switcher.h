#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/input_source_service.h"
#include "platform/main_queue.h"
#include "platform/workspace.h"

namespace tolva::app {

// Switches the desktop to a Chinese input source: picks the source, asks the focused process to
// select it, and otherwise selects it system-wide and briefly takes the key focus so that the input
// method engages in the application in front. Every failure falls back quietly.
//
// Runs on the main thread, outside the keyboard event callbacks. The service must outlive the work
// the pulse leaves on the main queue.
class InputSourceSwitcher {
public:
    InputSourceSwitcher() = delete;

    static constexpr double kRequestTimeoutSeconds = 0.3;
    static constexpr double kPulseSeconds = 0.15;

    // Selects a Chinese source, preferring the focused process's own text services; restore is the
    // application that was in front when the switch was decided. Returns the source that was
    // current before when a Chinese source was chosen, for returnToPlainLayout.
    static std::optional<platform::InputSourceDescriptor> switchToChinese(
        platform::InputSourceService& service, platform::MainQueue& mainQueue,
        const std::optional<platform::RunningApplication>& restore);

    // Makes a plain keyboard layout current again: `before` when it is one (the source current
    // before switchToChinese), else the first enabled, selectable plain layout. Nothing happens
    // when a plain layout is current already or none is found.
    static void returnToPlainLayout(platform::InputSourceService& service,
                                    const std::optional<platform::InputSourceDescriptor>& before);

    // The first Zhuyin (Bopomofo) source; else the first traditional Chinese one; else the first
    // Chinese one; else nothing. Only enabled, selectable keyboard sources with an id count.
    static std::optional<platform::InputSourceDescriptor> findChineseSource(
        platform::InputSourceService& service);

    // True when a language begins with "zh" or is "ja", "ko" or "vi".
    static bool isCJKV(const platform::InputSourceDescriptor& source);
    static std::vector<std::string> languages(const platform::InputSourceDescriptor& source);

    // The process that has the key focus; nothing when it cannot be told.
    static std::optional<platform::ProcessId> keyFocusPID(platform::InputSourceService& service);

    // True when the focused process's text services accepted the selection.
    static bool selectInFocusedApp(platform::InputSourceService& service,
                                   const platform::InputSourceDescriptor& source);

    // Shows the invisible window and activates this application; kPulseSeconds later hides the
    // window and gives the focus back to restore unless it has quit or is this application.
    static void pulseFocusToEngageIME(platform::InputSourceService& service, platform::MainQueue& mainQueue,
                                      const std::optional<platform::RunningApplication>& restore);
};

}  // namespace tolva::app
