// A throwaway home and configuration root for tests that touch per-user files.
// Sets HOME and XDG_CONFIG_HOME (and umask 022) while it lives; single-threaded tests only.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace tarnwick::testing {

class TempHome {
 public:
  TempHome() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarnwick-test.XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data());
    oldUmask_ = ::umask(022);
    saveEnv("HOME", oldHome_);
    saveEnv("XDG_CONFIG_HOME", oldXdg_);
    std::filesystem::create_directory(home());
    ::setenv("HOME", home().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", xdg().c_str(), 1);
  }
  ~TempHome() {
    restoreEnv("HOME", oldHome_);
    restoreEnv("XDG_CONFIG_HOME", oldXdg_);
    ::umask(oldUmask_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  std::string root() const { return root_; }
  std::string home() const { return root_ + "/home"; }
  std::string xdg() const { return root_ + "/xdg"; }

 private:
  static void saveEnv(const char* name, std::optional<std::string>& out) {
    if (const char* v = ::getenv(name)) out = v;
  }
  static void restoreEnv(const char* name, const std::optional<std::string>& v) {
    if (v) {
      ::setenv(name, v->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  std::string root_;
  mode_t oldUmask_;
  std::optional<std::string> oldHome_, oldXdg_;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

inline unsigned PermBits(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

}  // namespace tarnwick::testing
