#pragma once

#include "platform/readiness.h"

namespace tolva::fcitx5 {

// Inside fcitx5 the monitor can always run: the framework that delivers the keys is the one that
// loaded the module.
class FrameworkReadiness final : public platform::ReadinessCheck {
public:
    platform::Readiness check() override { return {}; }
};

}  // namespace tolva::fcitx5
