/*
 * Routes Xlib's process-wide error callback to a stack of traps. `innermost` is its top and outer_
 * links each trap to the one below, so traps must end in the reverse order of their creation.
 */
#include "x11/x11_error_trap.h"

#include <X11/Xlib.h>

namespace tolva::x11 {
namespace {

X11ErrorTrap* innermost = nullptr;

}  // namespace

int trapErrors(Display* display, void* raw) {
    const auto* event = static_cast<XErrorEvent*>(raw);
    for (X11ErrorTrap* trap = innermost; trap != nullptr; trap = trap->outer_) {
        if (trap->display_ != display) continue;
        trap->errors_.push_back({event->error_code, event->request_code, event->resourceid, event->serial});
        break;
    }
    return 0;
}

namespace {

int handleError(Display* display, XErrorEvent* event) { return trapErrors(display, event); }

}  // namespace

void installQuietErrorHandler() { XSetErrorHandler(handleError); }

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display), outer_(innermost) {
    installQuietErrorHandler();
    XSync(display_, False);  // earlier requests' errors are not this trap's
    innermost = this;
}

X11ErrorTrap::~X11ErrorTrap() {
    // Errors still on their way must arrive while this trap is on the stack; after the pop they
    // would go to an outer trap or be dropped.
    XSync(display_, False);
    innermost = outer_;
}

const std::vector<X11Error>& X11ErrorTrap::errors() {
    XSync(display_, False);
    return errors_;
}

}  // namespace tolva::x11
