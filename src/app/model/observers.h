#pragma once

#include "util/observers.h"

namespace tolva::app {

using util::ObserverList;
using util::Subscription;

}  // namespace tolva::app
