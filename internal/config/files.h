// Small file-system helpers shared by the settings file and the start-at-login files.
// Stateless; safe from any thread (two writers of one path must not overlap).
#pragma once

#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace tarnwick::config {

// Creates `path` and any missing parents with permission bits 0755 (less the umask).
// An existing folder is fine; an existing non-folder is an error.
base::Status MakeDirs(const std::string& path);

// The whole content of a file. A missing file gives an error whose code is ENOENT.
base::Result<std::string> ReadFile(const std::string& path);

// Replaces the content of `path` with `data` so that readers see either the old or the new
// content, never a part: the bytes go to a temporary file beside the target, which is then
// renamed over it. A new file gets 0644 (less the umask); an existing one keeps its
// permission bits. A symbolic link is followed, so the file it names is the one replaced.
base::Status WriteFileReplacing(const std::string& path, std::string_view data);

// `a` joined with `b`, cleaned ("a//b/./c" becomes "a/b/c").
std::string JoinPath(std::string_view a, std::string_view b);

}  // namespace tarnwick::config
