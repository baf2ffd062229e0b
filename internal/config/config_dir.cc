#include "internal/config/config_dir.h"

#include <stdlib.h>

#include "internal/config/files.h"

namespace tarnwick::config {
namespace {

std::string env(const char* name) {
  const char* v = ::getenv(name);
  return v ? v : "";
}

}  // namespace

base::Result<std::string> HomeDir() {
  std::string home = env("HOME");
  if (home.empty()) return base::Error("$HOME is not defined");
  return home;
}

base::Result<std::string> XdgConfigHome() {
  // The XDG rules say a relative path in the variable is to be ignored.
  std::string xdg = env("XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg.front() == '/') return JoinPath(xdg, ".");
  std::string home = env("HOME");
  if (home.empty()) return base::Error("neither $XDG_CONFIG_HOME nor $HOME are defined");
  return JoinPath(home, ".config");
}

base::Result<std::string> UserConfigDir() {
#ifdef __APPLE__
  auto home = HomeDir();
  if (!home.ok()) return home.error();
  return JoinPath(home.value(), "Library/Application Support");
#else
  return XdgConfigHome();
#endif
}

}  // namespace tarnwick::config
