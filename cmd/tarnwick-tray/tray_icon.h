// The status item's icon file: looked for beside the executable (or in the bundle's
// Resources folder) and in a few folders relative to the working folder. Any thread.
#pragma once

#include <string>
#include <vector>

#include "internal/base/error.h"

namespace tarnwick::tray {

// The seven places the icon may be, in the order they are tried; the last four are relative
// to the working folder.
std::vector<std::string> iconCandidates(const std::string& executablePath);

// The bytes of the first candidate that reads without an error, unchanged. An empty file
// counts as unreadable (the shell has no image to show), so the search goes on. When none
// reads: the error "checked 7 icon paths".
base::Result<std::string> loadTrayIcon(const std::string& executablePath);

}  // namespace tarnwick::tray
