#include "internal/startup/startup_xdg.h"

#include <unistd.h>

#include <cerrno>

#include "internal/config/config_dir.h"
#include "internal/config/files.h"
#include "internal/startup/executable_path.h"

namespace tarnwick::startup {
namespace {

base::Result<std::string> autostartFolder() {
  auto root = config::XdgConfigHome();
  if (!root.ok()) return root;
  return config::JoinPath(root.value(), "autostart");
}

// The Exec value for one program path: quoted as a whole with ", `, $ and \ escaped, % doubled
// (no field codes), then escaped again as a string value of the file (\ \n \t \r).
std::string execValue(std::string_view path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string out;
  for (char c : quoted) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string autostartEntry(std::string_view executablePath) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Tarnwick\n"
         "Exec=" +
         execValue(executablePath) +
         "\n"
         "X-GNOME-Autostart-enabled=true\n";
}

base::Status xdgManager::Enable(const std::string& executablePath) {
  auto dir = autostartFolder();
  if (!dir.ok()) return dir.error();
  if (auto err = config::MakeDirs(dir.value())) return err;
  return config::WriteFileReplacing(config::JoinPath(dir.value(), "tarnwick.desktop"),
                                    autostartEntry(executablePath));
}

base::Status xdgManager::Disable() {
  auto dir = autostartFolder();
  if (!dir.ok()) return dir.error();
  std::string p = config::JoinPath(dir.value(), "tarnwick.desktop");
  if (::unlink(p.c_str()) != 0 && errno != ENOENT) return base::ErrnoError("remove " + p, errno);
  return {};
}

base::Result<bool> xdgManager::Status() {
  auto dir = autostartFolder();
  if (!dir.ok()) return dir.error();
  auto content = config::ReadFile(config::JoinPath(dir.value(), "tarnwick.desktop"));
  if (!content.ok()) {
    if (content.error().code() == ENOENT) return false;
    return content.error();
  }
  auto exe = currentExecutable();
  if (!exe.ok()) return exe.error();
  return content.value() == autostartEntry(exe.value());
}

}  // namespace tarnwick::startup
