#pragma once

#include "platform/autostart.h"
#include "platform/focus_tracker.h"
#include "platform/input_method_control.h"
#include "platform/key_source.h"
#include "platform/main_loop.h"
#include "platform/preferences_store.h"
#include "platform/readiness.h"
#include "platform/secure_input_probe.h"
#include "platform/single_instance.h"
#include "platform/system_log.h"
#include "platform/text_output.h"
#include "platform/uptime_clock.h"
#include "platform/url_opener.h"
#include "platform/wall_clock.h"

// How a desktop backend hands its implementations of the roles to the application: one struct of
// references per user of them. Everything runs on the main loop's thread. The implementations must
// outlive whoever is handed them.
namespace tolva::platform {

// What the keyboard monitor works with.
struct MonitorRoles {
    MainLoop& loop;
    UptimeClock& clock;
    KeySource& keys;
    TextOutput& text;
    FocusTracker& focus;
    InputMethodControl& inputMethods;
    SecureInputProbe& secureInput;
    ReadinessCheck& readiness;
};

// What the application shell works with: the monitor's roles and those only the shell uses.
struct ShellRoles {
    MonitorRoles monitor;
    Autostart& autostart;
    SingleInstance& instance;
    // The per-user settings.
    PreferencesStore& preferences;
    // The date and time written into the status file and the event log.
    const WallClock& wallClock;
    SystemLog& systemLog;
    UrlOpener& urls;
};

}  // namespace tolva::platform
