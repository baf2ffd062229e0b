#include "internal/config/files.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "internal/base/unique_fd.h"

namespace tarnwick::config {
namespace {

bool isDir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string cleaned(std::string_view path) {
  std::string out = std::filesystem::path(path).lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

base::Status writeAll(int fd, std::string_view data, const std::string& path) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return base::ErrnoError("write " + path, errno);
    data.remove_prefix(size_t(n));
  }
  return {};
}

// The file a write to `path` should replace: the target of a symbolic link, else `path`.
std::string replacedFile(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  return path;
}

// Creates a fresh temporary file beside `target`.
base::Result<std::pair<base::UniqueFd, std::string>> createTemp(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path t(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name =
        (t.parent_path() / ("." + t.filename().string() + ".tmp." + std::to_string(::getpid()) +
                            "." + std::to_string(counter.fetch_add(1))))
            .string();
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) return std::pair{base::UniqueFd(fd), name};
    if (errno != EEXIST) return base::ErrnoError("open " + name, errno);
  }
  return base::ErrnoError("open temporary file for " + target, EEXIST);
}

base::Status fillAndRename(base::UniqueFd fd, const std::string& temp, const std::string& target,
                           std::string_view data) {
  struct stat st;
  if (::stat(target.c_str(), &st) == 0 && ::fchmod(fd.get(), st.st_mode & 07777) != 0) {
    return base::ErrnoError("chmod " + temp, errno);
  }
  if (auto err = writeAll(fd.get(), data, temp)) return err;
  if (::fsync(fd.get()) != 0) return base::ErrnoError("sync " + temp, errno);
  if (::close(fd.Release()) != 0) return base::ErrnoError("close " + temp, errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    return base::ErrnoError("rename " + temp + " " + target, errno);
  }
  return {};
}

}  // namespace

base::Status MakeDirs(const std::string& path) {
  std::string dir = cleaned(path);
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) {
    return S_ISDIR(st.st_mode) ? base::Status{} : base::ErrnoError("mkdir " + dir, ENOTDIR);
  }
  std::string parent = std::filesystem::path(dir).parent_path().string();
  if (!parent.empty() && parent != dir) {
    if (auto err = MakeDirs(parent)) return err;
  }
  if (::mkdir(dir.c_str(), 0755) != 0) {
    int err = errno;
    // Someone else may have created it meanwhile.
    if (err == EEXIST && isDir(dir)) return {};
    return base::ErrnoError("mkdir " + dir, err);
  }
  return {};
}

base::Result<std::string> ReadFile(const std::string& path) {
  base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return base::ErrnoError("open " + path, errno);
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return base::ErrnoError("read " + path, errno);
    if (n == 0) return out;
    out.append(buf, size_t(n));
  }
}

base::Status WriteFileReplacing(const std::string& path, std::string_view data) {
  std::string target = replacedFile(path);
  auto temp = createTemp(target);
  if (!temp.ok()) return temp.error();
  auto& [fd, tempPath] = temp.value();
  auto err = fillAndRename(std::move(fd), tempPath, target, data);
  if (err) ::unlink(tempPath.c_str());
  return err;
}

std::string JoinPath(std::string_view a, std::string_view b) {
  return cleaned((std::filesystem::path(a) / std::filesystem::path(b)).string());
}

}  // namespace tarnwick::config
