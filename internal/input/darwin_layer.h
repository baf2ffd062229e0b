// The macOS event layer: CoreGraphics events and IOKit media keys through the pt_*
// routines. Built on macOS, and on other systems against platform/standin for tests.
#pragma once

#include <memory>

#include "internal/input/event_layer.h"

namespace tarnwick::input {

std::shared_ptr<EventLayer> NewDarwinEventLayer();

}  // namespace tarnwick::input
