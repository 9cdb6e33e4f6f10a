#include "app/event_monitor.h"

// Where full-width letters and digits are folded to ASCII: in the head tap
// before a key is classified, and in a second tap at the tail of the stream.
// Key text passes as it arrives and no tail tap is placed; these are the
// points that folding plugs into.
namespace tolva::app {

void EventMonitor::ensureStripTap() {}

bool EventMonitor::collapseFullwidthAlphanumerics(platform::Event&) { return false; }

void EventMonitor::afterHeadTapFullwidthRewrite(platform::EventFlags) {}

void EventMonitor::stripFullwidthIfNeeded(platform::Event&) {}

}  // namespace tolva::app
