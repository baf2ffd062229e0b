// The path of the running executable, as start at login records it and as the icon search
// starts from. Any thread.
#pragma once

#include <string>

namespace tarnwick::tray {

// The path the system reports for the running executable, made absolute against the folder
// the process started in; symbolic links are kept. Empty when the system reports none.
std::string executablePath();

// The rule behind executablePath: an absolute `reported` path is kept; a relative one is
// joined to `startFolder` with the leading "./" dropped, or kept as it is when
// `startFolder` is empty (unknown).
std::string absoluteExecutablePath(const std::string& reported, const std::string& startFolder);

}  // namespace tarnwick::tray
