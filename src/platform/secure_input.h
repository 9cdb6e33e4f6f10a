#pragma once

#include <functional>

namespace tolva::platform {

// Finds the desktop's secure-keyboard-entry probe.
class SecureInputLookup {
public:
    virtual ~SecureInputLookup() = default;

    // A function that answers true while secure keyboard entry is on anywhere
    // in the login session; empty when the desktop offers none.
    virtual std::function<bool()> findSecureInputFunction() = 0;

protected:
    SecureInputLookup() = default;
};

}  // namespace tolva::platform
