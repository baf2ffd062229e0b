// Which event layer posts this process's input. The environment variable TARNWICK_INPUT
// (auto | x11 | dry-run; unset or empty means auto) overrides the automatic choice.
// Safe from any thread.
#pragma once

#include <memory>

#include "internal/base/error.h"
#include "internal/input/event_layer.h"

namespace tarnwick::input {

// The layer to post through; never null. darwin on macOS; elsewhere x11 when a display
// with XTest is there, else dry-run, with one log line saying why.
std::shared_ptr<EventLayer> ChooseEventLayer();

// An error with a clear message when TARNWICK_INPUT holds an unknown value.
base::Status ValidateInputSetting();

}  // namespace tarnwick::input
