#pragma once

namespace tolva::platform {

// Whether what the user types now may be secret: a password prompt holds the keyboard (on X11,
// another client's active keyboard grab), or the focused field is a password field (an input-method
// framework tells). While it answers true the monitor keeps and converts nothing.
class SecureInputProbe {
public:
    virtual ~SecureInputProbe() = default;

    // Cheap: an answer at most about 0.2 s old. Read on every key.
    virtual bool isSecure() = 0;
    // Probes again now and refreshes the cache. Called right before each conversion is applied.
    virtual bool probeNow() = 0;

protected:
    SecureInputProbe() = default;
};

}  // namespace tolva::platform
