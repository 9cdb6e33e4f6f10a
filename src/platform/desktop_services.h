#pragma once

#include "platform/accessibility.h"
#include "platform/event_tap_service.h"
#include "platform/input_source.h"
#include "platform/main_queue.h"
#include "platform/secure_input.h"
#include "platform/uptime_clock.h"
#include "platform/workspace.h"

namespace tolva::platform {

// The desktop services the keyboard monitor works with, one per concern.
// They must outlive whoever is handed them.
struct DesktopServices {
    EventTapService& eventTaps;
    AccessibilityTrust& accessibility;
    SecureInputLookup& secureInput;
    InputSourceProbe& inputSource;
    Workspace& workspace;
    UptimeClock& clock;
    MainQueue& mainQueue;
};

}  // namespace tolva::platform
