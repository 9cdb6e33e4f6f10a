#pragma once

#include "platform/accessibility_prompt.h"
#include "platform/application.h"
#include "platform/desktop_roles.h"
#include "platform/desktop_services.h"
#include "platform/input_source_service.h"
#include "platform/login_item_service.h"
#include "platform/modal_alert.h"
#include "platform/preferences_store.h"
#include "platform/running_applications.h"
#include "platform/system_log.h"
#include "platform/url_opener.h"
#include "platform/wall_clock.h"

namespace tolva::platform {

// The desktop services the application shell works with: those of the keyboard monitor and the
// ones only the shell uses. They must outlive whoever is handed them.
struct ShellServices {
    DesktopServices desktop;
    Application& application;
    RunningApplications& runningApplications;
    LoginItemService& loginItems;
    ModalAlerts& alerts;
    UrlOpener& urls;
    SystemLog& systemLog;
    AccessibilityPrompt& accessibilityPrompt;
    // The date and time written into the status file.
    const WallClock& wallClock;
    // The standard per-user preferences store of the application's domain.
    PreferencesStore& preferences;
    // For switching to a Chinese input source after a conversion; null: no switching.
    InputSourceService* inputSources = nullptr;
    // The roles the keyboard monitor runs on; null: no monitor is started.
    const MonitorRoles* monitor = nullptr;
};

}  // namespace tolva::platform
