// The tray's small parts: the icon search, the executable path rule, the port probe and the
// command launcher.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cmd/tarnwick-tray/executable_path.h"
#include "cmd/tarnwick-tray/launcher.h"
#include "cmd/tarnwick-tray/opener.h"
#include "cmd/tarnwick-tray/port_probe.h"
#include "cmd/tarnwick-tray/tray_icon.h"
#include "internal/base/log.h"
#include "internal/base/unique_fd.h"

namespace tarnwick::tray {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(IconCandidates, AreTheSevenPlacesInOrder) {
  std::vector<std::string> relative{
      "../macos/Runner/Assets.xcassets/AppIcon.appiconset/app_icon_32.png",
      "macos/Runner/Assets.xcassets/AppIcon.appiconset/app_icon_32.png",
      "../web/icons/Icon-192.png",
      "web/icons/Icon-192.png",
  };
  struct Case {
    std::string exe;
    std::vector<std::string> first3;
  };
  const Case cases[] = {
      {"/Applications/Tarnwick.app/Contents/MacOS/Tarnwick",
       {"/Applications/Tarnwick.app/Contents/Resources/app_icon_32.png",
        "/Applications/Tarnwick.app/Contents/Resources/AppIcon.appiconset/app_icon_32.png",
        "/Applications/Tarnwick.app/Contents/MacOS/app_icon_32.png"}},
      // No path from the system: the executable's folder is the working folder.
      {"",
       {"../Resources/app_icon_32.png", "../Resources/AppIcon.appiconset/app_icon_32.png",
        "app_icon_32.png"}},
      {"/tarnwick-tray",
       {"/Resources/app_icon_32.png", "/Resources/AppIcon.appiconset/app_icon_32.png",
        "/app_icon_32.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exe);
    std::vector<std::string> want = c.first3;
    want.insert(want.end(), relative.begin(), relative.end());
    EXPECT_EQ(iconCandidates(c.exe), want);
  }
}

class InTempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tray-icon.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  fs::path dir_, old_;
};

TEST_F(InTempFolder, TheFirstNonEmptyCandidateWins) {
  std::string exe = (dir_ / "bin" / "tarnwick-tray").string();
  // Beside the executable, but empty: no image to show, so the search goes on.
  write(dir_ / "bin" / "app_icon_32.png", "");
  // A folder where a file is expected cannot be read either.
  fs::create_directories(dir_ / "Resources" / "app_icon_32.png");
  write(dir_ / "web" / "icons" / "Icon-192.png", "web icon");
  write(dir_ / "macos/Runner/Assets.xcassets/AppIcon.appiconset/app_icon_32.png",
        std::string("\x89PNG\0bytes", 10));

  auto icon = loadTrayIcon(exe);
  ASSERT_TRUE(icon.ok()) << icon.error().message();
  EXPECT_EQ(icon.value(), std::string("\x89PNG\0bytes", 10));
}

TEST_F(InTempFolder, NoIconAnywhereSaysHowManyPlacesWereChecked) {
  auto icon = loadTrayIcon((dir_ / "bin" / "tarnwick-tray").string());
  ASSERT_FALSE(icon.ok());
  EXPECT_EQ(icon.error().message(), "checked 7 icon paths");
}

TEST(ExecutablePath, RelativeReportsAreJoinedToTheStartFolder) {
  struct Case {
    const char* reported;
    const char* start;
    const char* want;
  };
  const Case cases[] = {
      {"/usr/bin/tarnwick-tray", "/home/u", "/usr/bin/tarnwick-tray"},
      {"./tarnwick-tray", "/home/u", "/home/u/tarnwick-tray"},
      {"build/tarnwick-tray", "/home/u", "/home/u/build/tarnwick-tray"},
      {"../bin/t", "/home/u", "/home/u/../bin/t"},  // kept as reported, links unresolved
      {"./tarnwick-tray", "", "./tarnwick-tray"},   // start folder unknown
      {"", "/home/u", ""},                          // no path reported
  };
  for (const Case& c : cases) {
    EXPECT_EQ(absoluteExecutablePath(c.reported, c.start), c.want) << c.reported;
  }
  std::string self = executablePath();
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(self.front(), '/');
  EXPECT_EQ(fs::path(self).filename(), "tray_parts_test");
}

TEST(IsPortOpen, TellsAListenerFromAClosedPort) {
  base::UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), len), 0);
  ASSERT_EQ(::listen(fd.get(), 4), 0);
  ASSERT_EQ(::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &len), 0);
  int64_t port = ntohs(addr.sin_port);

  EXPECT_TRUE(isPortOpen(port));
  fd.Reset();
  EXPECT_FALSE(isPortOpen(port));
  for (int64_t bad : {int64_t(-1), int64_t(0), int64_t(65536), int64_t(1) << 40}) {
    EXPECT_FALSE(isPortOpen(bad)) << bad;
  }
}

TEST(Launcher, ReapsWhatItStartsAndReportsWhatItCannotStart) {
  Launcher launcher;
  auto pid = launcher.Start({"true"});
  ASSERT_TRUE(pid.ok()) << pid.error().message();
  // A zombie keeps its /proc entry; a reaped child loses it.
  std::string proc = "/proc/" + std::to_string(pid.value());
  auto deadline = std::chrono::steady_clock::now() + 10s;
  struct stat st;
  while (::stat(proc.c_str(), &st) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_NE(::stat(proc.c_str(), &st), 0) << "the child was not reaped";

  EXPECT_FALSE(launcher.Start({"/nonexistent/tarnwick-opener"}).ok());
  EXPECT_FALSE(launcher.Start({}).ok());
}

// The folder reaches the opener as one argument, exactly as given: no shell reads it.
TEST_F(InTempFolder, OpenPathHandsThePathOverAsOneArgument) {
  write(dir_ / "xdg-open",
        "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.args.tmp\"\n"
        "mv \"$0.args.tmp\" \"$0.args\"\n");
  fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
  std::string oldPath = std::getenv("PATH");
  ::setenv("PATH", (dir_.string() + ":" + oldPath).c_str(), 1);

  const std::string folder = "/tmp/my settings; $(touch pwned) `id` 'q'";
  {
    Launcher launcher;
    openPath(launcher, folder);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(dir_ / "xdg-open.args") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
  }
  ::setenv("PATH", oldPath.c_str(), 1);

  std::ifstream in(dir_ / "xdg-open.args");
  std::string count, arg;
  std::getline(in, count);
  std::getline(in, arg);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(arg, folder);
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

TEST(OpenMacPermissionScreens, OnlySaysSoWhereThereIsNoSuchPage) {
  base::log::Capture log;
  Launcher launcher;
  openMacPermissionScreens(launcher);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{
                             "no Accessibility settings to open: X11 input needs no permission"});
}

}  // namespace
}  // namespace tarnwick::tray
