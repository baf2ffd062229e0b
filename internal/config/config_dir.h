// Where per-user configuration lives. Reads the environment; safe from any thread that
// does not change the environment at the same time.
#pragma once

#include <string>

#include "internal/base/error.h"

namespace tarnwick::config {

// The home folder named by $HOME; an error when it is unset or empty.
base::Result<std::string> HomeDir();

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
base::Result<std::string> XdgConfigHome();

// The platform's configuration root: $HOME/Library/Application Support on macOS,
// XdgConfigHome() elsewhere.
base::Result<std::string> UserConfigDir();

}  // namespace tarnwick::config
