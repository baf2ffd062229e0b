#include "internal/startup/startup.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "internal/startup/executable_path.h"
#include "internal/startup/startup_darwin.h"
#include "internal/startup/startup_xdg.h"
#include "tests/config/temp_home.h"

namespace tarnwick::startup {
namespace {

using testing::PermBits;
using testing::ReadAll;
using testing::TempHome;
using testing::WriteAll;
namespace fs = std::filesystem;

// Standard output of a shell command (test-controlled arguments only).
std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  return out;
}

std::string hex(std::string_view s) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string makeExecutable(const std::string& path, const std::string& script) {
  WriteAll(path, script);
  fs::permissions(path, fs::perms(0755));
  return path;
}

class MacManagerTest : public ::testing::Test {
 protected:
  std::string agentDir() const { return home_.home() + "/Library/LaunchAgents"; }
  std::string agentFile() const { return agentDir() + "/com.tarnwick.server.plist"; }

  TempHome home_;
};

TEST_F(MacManagerTest, EnableWritesTheSevenLinesExactly) {
  macManager m;
  ASSERT_FALSE(m.Enable("/Applications/Tarnwick.app/Contents/MacOS/tarnwick-tray"));
  EXPECT_EQ(ReadAll(agentFile()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\"><dict>\n"
            "<key>Label</key><string>com.tarnwick.server</string>\n"
            "<key>ProgramArguments</key><array><string>"
            "/Applications/Tarnwick.app/Contents/MacOS/tarnwick-tray</string></array>\n"
            "<key>RunAtLoad</key><true/>\n"
            "</dict></plist>");
  EXPECT_EQ(PermBits(agentDir()), 0755u);
  EXPECT_EQ(PermBits(agentFile()), 0644u);
}

// Each path must come back unchanged from a real property-list parser, as the only argument.
TEST_F(MacManagerTest, EscapedPathsParseBackUnchanged) {
  struct Case {
    std::string path, line5;
  } cases[] = {
      {"/Apps/My Tools/tarnwick", "<string>/Apps/My Tools/tarnwick</string>"},
      {"/Apps/R&D/tarnwick", "<string>/Apps/R&amp;D/tarnwick</string>"},
      {"/a&amp;b", "<string>/a&amp;amp;b</string>"},
      {"/x</string><string>--evil</string>", "<string>/x&lt;/string&gt;&lt;string&gt;--evil"},
      {"/q\"uo'te/é", "<string>/q\"uo'te/é</string>"},
      {"", "<array><string></string></array>"},
  };
  macManager m;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_FALSE(m.Enable(c.path));
    std::string doc = ReadAll(agentFile());
    EXPECT_NE(doc.find(c.line5), std::string::npos) << doc;
    EXPECT_EQ(commandOutput("/usr/bin/python3 -c 'import plistlib,sys; "
                            "d=plistlib.load(open(sys.argv[1],\"rb\")); "
                            "print(len(d[\"ProgramArguments\"]), "
                            "d[\"ProgramArguments\"][0].encode().hex(), d[\"Label\"], "
                            "d[\"RunAtLoad\"], len(d))' " +
                            agentFile()),
              "1 " + hex(c.path) + " com.tarnwick.server True 3\n");
  }
}

TEST_F(MacManagerTest, EnableReplacesAnExistingFileAndKeepsItsPermissions) {
  fs::create_directories(agentDir());
  WriteAll(agentFile(), std::string(2000, 'x'));
  fs::permissions(agentFile(), fs::perms(0600));
  macManager m;
  ASSERT_FALSE(m.Enable("/bin/tarnwick"));
  EXPECT_EQ(ReadAll(agentFile()), launchAgentDocument("/bin/tarnwick"));
  EXPECT_EQ(PermBits(agentFile()), 0600u);
}

TEST_F(MacManagerTest, DisableUnloadsThenDeletes) {
  std::string fake = makeExecutable(home_.root() + "/launchctl",
                                    "#!/bin/sh\n"
                                    "[ -e \"$2\" ] && echo present >\"$0.seen\"\n"
                                    "printf '%s\\n' \"$@\" >>\"$0.args\"\nexit 3\n");
  macManager m(fake);
  ASSERT_FALSE(m.Enable("/bin/tarnwick"));
  ASSERT_FALSE(m.Disable());
  EXPECT_FALSE(fs::exists(agentFile()));
  EXPECT_EQ(ReadAll(fake + ".args"), "unload\n" + agentFile() + "\n");
  EXPECT_EQ(ReadAll(fake + ".seen"), "present\n") << "unloaded after the file was deleted";

  // Nothing left to remove: still a success, and launchctl is asked again.
  ASSERT_FALSE(m.Disable());
  EXPECT_EQ(ReadAll(fake + ".args"), "unload\n" + agentFile() + "\nunload\n" + agentFile() + "\n");
}

TEST_F(MacManagerTest, DisableWithoutFolderOrLaunchctlSucceedsAndLeavesTheFolder) {
  macManager m(home_.root() + "/no-such-launchctl");
  ASSERT_FALSE(m.Disable());
  EXPECT_TRUE(fs::is_directory(agentDir()));
  EXPECT_TRUE(fs::is_empty(agentDir()));
}

TEST_F(MacManagerTest, FailuresAreReturned) {
  macManager m(home_.root() + "/no-such-launchctl");
  fs::create_directories(agentFile() + "/inside");  // undeletable with unlink
  EXPECT_TRUE(m.Disable());
  EXPECT_TRUE(m.Enable("/bin/tarnwick"));

  ::setenv("HOME", "", 1);
  EXPECT_TRUE(m.Enable("/bin/tarnwick"));
  EXPECT_TRUE(m.Disable());
  EXPECT_FALSE(m.Status().ok());
}

TEST_F(MacManagerTest, StatusTellsWhetherTheAgentStartsThisExecutable) {
  auto self = currentExecutable();
  ASSERT_TRUE(self.ok());
  macManager m(home_.root() + "/no-such-launchctl");
  auto status = [&] {
    auto s = m.Status();
    EXPECT_TRUE(s.ok());
    return s.ok() && s.value();
  };
  EXPECT_FALSE(status());
  ASSERT_FALSE(m.Enable(self.value()));
  EXPECT_TRUE(status());
  ASSERT_FALSE(m.Enable("/some/other/tarnwick"));
  EXPECT_FALSE(status());
  ASSERT_FALSE(m.Disable());
  EXPECT_FALSE(status());
}

class XdgManagerTest : public ::testing::Test {
 protected:
  std::string entryFile() const { return home_.xdg() + "/autostart/tarnwick.desktop"; }

  TempHome home_;
};

TEST_F(XdgManagerTest, EnableWritesAnAutostartEntry) {
  xdgManager m;
  ASSERT_FALSE(m.Enable("/usr/bin/tarnwick-tray"));
  EXPECT_EQ(ReadAll(entryFile()),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Tarnwick\n"
            "Exec=\"/usr/bin/tarnwick-tray\"\n"
            "X-GNOME-Autostart-enabled=true\n");
  EXPECT_EQ(PermBits(home_.xdg() + "/autostart"), 0755u);
  EXPECT_EQ(PermBits(entryFile()), 0644u);
}

TEST_F(XdgManagerTest, ExecIsQuotedByTheDesktopEntryRules) {
  struct Case {
    std::string path, exec;
  } cases[] = {
      {"/opt/My Apps/tarnwick", R"(Exec="/opt/My Apps/tarnwick")"},
      {"/a$b`c\"d", R"(Exec="/a\\$b\\`c\\"d")"},
      {R"(/back\slash)", R"(Exec="/back\\\\slash")"},
      {"/100%/%f", R"(Exec="/100%%/%%f")"},
      {"/new\nline\ttab", R"(Exec="/new\nline\ttab")"},
  };
  xdgManager m;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_FALSE(m.Enable(c.path));
    EXPECT_NE(ReadAll(entryFile()).find("\n" + c.exec + "\n"), std::string::npos)
        << ReadAll(entryFile());
  }
}

// A real desktop-entry launcher (GLib's) starts the program at an awkward path.
TEST_F(XdgManagerTest, GioLaunchesTheEntry) {
  if (!fs::exists("/usr/bin/gio")) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
  std::string dir = home_.root() + "/odd $dir `x` \"q\" \\back &<>;|~#*?()' name";
  fs::create_directories(dir);
  std::string marker = home_.root() + "/launched";
  std::string program =
      makeExecutable(dir + "/tarnwick", "#!/bin/sh\nprintf '%s' \"$0\" >" + marker + ".tmp && mv " +
                                            marker + ".tmp " + marker + "\n");
  xdgManager m;
  ASSERT_FALSE(m.Enable(program));
  EXPECT_EQ(::system(("/usr/bin/gio launch " + entryFile() + " 2>&1").c_str()), 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(ReadAll(marker), program);
}

TEST_F(XdgManagerTest, DisableRemovesTheEntryAndStatusFollows) {
  auto self = currentExecutable();
  ASSERT_TRUE(self.ok());
  xdgManager m;
  ASSERT_FALSE(m.Disable());  // nothing there yet
  ASSERT_FALSE(m.Enable(self.value()));
  auto s = m.Status();
  ASSERT_TRUE(s.ok());
  EXPECT_TRUE(s.value());
  ASSERT_FALSE(m.Enable("/some/other/tarnwick"));
  s = m.Status();
  ASSERT_TRUE(s.ok());
  EXPECT_FALSE(s.value());
  ASSERT_FALSE(m.Disable());
  EXPECT_FALSE(fs::exists(entryFile()));
  s = m.Status();
  ASSERT_TRUE(s.ok());
  EXPECT_FALSE(s.value());
}

TEST_F(XdgManagerTest, WithoutXdgConfigHomeUsesHomeDotConfig) {
  ::unsetenv("XDG_CONFIG_HOME");
  xdgManager m;
  ASSERT_FALSE(m.Enable("/bin/tarnwick"));
  EXPECT_TRUE(fs::exists(home_.home() + "/.config/autostart/tarnwick.desktop"));
  ::setenv("HOME", "", 1);
  EXPECT_TRUE(m.Enable("/bin/tarnwick"));
  EXPECT_TRUE(m.Disable());
}

TEST(NewManager, IsTheXdgManagerOnLinux) {
  auto m = NewManager();
  EXPECT_NE(dynamic_cast<xdgManager*>(m.get()), nullptr);
}

}  // namespace
}  // namespace tarnwick::startup
