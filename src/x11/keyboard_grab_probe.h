#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/main_loop.h"
#include "platform/secure_input_probe.h"

using Display = struct _XDisplay;

namespace tolva::x11 {

// X11 has no secure-input flag; a password prompt or a screen locker holds an active grab of the
// whole keyboard instead. The probe tries to grab the keyboard for a window of its own that is
// never mapped: AlreadyGrabbed means another client holds it; otherwise the grab is released at
// once. No focus event reaches any window. An answer that nobody holds the keyboard is kept for
// `cacheSeconds`; while someone does, every question probes again, so the end of the grab is seen
// by the very next key. With a loop to refresh on, a cached answer past half its age has a probe
// posted after it, so that keys typed in a stream find a fresh answer and never wait for the round
// trip themselves.
class KeyboardGrabProbe final : public platform::SecureInputProbe {
public:
    static constexpr double kCacheSeconds = 0.15;
    using Clock = std::function<double()>;

    KeyboardGrabProbe(Display* display, Clock clock, double cacheSeconds = kCacheSeconds);
    ~KeyboardGrabProbe() override;
    KeyboardGrabProbe(const KeyboardGrabProbe&) = delete;
    KeyboardGrabProbe& operator=(const KeyboardGrabProbe&) = delete;

    // Probes on later turns of `loop` (which must outlive the probe) to keep the cache fresh.
    void refreshOn(platform::MainLoop& loop) { loop_ = &loop; }

    // Whether another client holds the keyboard; a fresh "nobody" is answered from the cache.
    bool keyboardGrabbedElsewhere();
    // Probes now, whatever the cache holds (before a conversion is typed).
    bool probeNow() override;
    bool isSecure() override { return keyboardGrabbedElsewhere(); }

private:
    Display* display_;
    Clock clock_;
    double cacheSeconds_;
    unsigned long window_ = 0;
    std::optional<double> probedAt_;
    bool lastAnswer_ = false;
    platform::MainLoop* loop_ = nullptr;
    bool refreshPosted_ = false;
    std::shared_ptr<KeyboardGrabProbe*> self_ = std::make_shared<KeyboardGrabProbe*>(this);
};

}  // namespace tolva::x11
