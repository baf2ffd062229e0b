#include "internal/config/config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/config/temp_home.h"

namespace tarnwick::config {
namespace {

using testing::PermBits;
using testing::ReadAll;
using testing::TempHome;
using testing::WriteAll;
namespace fs = std::filesystem;

constexpr const char* kDefaultFile =
    "{\n  \"startOnBoot\": true,\n  \"autoRun\": true,\n  \"port\": 8765\n}";

class ConfigTest : public ::testing::Test {
 protected:
  std::string dir() const { return home_.xdg() + "/tarnwick"; }
  std::string file() const { return dir() + "/settings.json"; }
  void writeSettings(const std::string& content) {
    fs::create_directories(dir());
    WriteAll(file(), content);
  }

  TempHome home_;
};

TEST_F(ConfigTest, LoadWithoutFolderCreatesTheDefaultFile) {
  auto s = Load();
  ASSERT_TRUE(s.ok()) << s.error().message();
  EXPECT_EQ(s.value(), (Settings{true, true, 8765}));
  EXPECT_EQ(PermBits(dir()), 0755u);
  EXPECT_EQ(PermBits(file()), 0644u);
  EXPECT_EQ(ReadAll(file()), kDefaultFile);
}

struct LoadCase {
  const char* content;
  std::optional<Settings> want;  // nullopt: Load fails
};

class LoadCases : public ConfigTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadCases, DecodesAndNeverRewritesTheFile) {
  writeSettings(GetParam().content);
  auto got = Load();
  if (GetParam().want) {
    ASSERT_TRUE(got.ok()) << got.error().message();
    EXPECT_EQ(got.value(), *GetParam().want);
  } else {
    ASSERT_FALSE(got.ok());
    EXPECT_FALSE(got.error().message().empty());
  }
  EXPECT_EQ(ReadAll(file()), GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadCases,
    ::testing::Values(LoadCase{"{}", Settings{true, true, 8765}},
                      LoadCase{R"({"startOnBoot": false})", Settings{false, true, 8765}},
                      LoadCase{R"({"autoRun": false, "port": 9000})", Settings{true, false, 9000}},
                      LoadCase{R"({"port": 0})", Settings{true, true, 8765}},
                      LoadCase{R"({"port": null, "autoRun": null})", Settings{true, true, 8765}},
                      LoadCase{R"({"port": -1})", Settings{true, true, -1}},
                      LoadCase{R"({"port": 70000})", Settings{true, true, 70000}},
                      LoadCase{R"({"StartOnBoot": false, "PORT": 9000, "AutoRUN": false})",
                               Settings{false, false, 9000}},
                      LoadCase{R"({"port": 1, "Port": 2})", Settings{true, true, 2}},
                      LoadCase{R"({"theme": "dark", "port": 1234, "extra": {"a": [1, 2.5]}})",
                               Settings{true, true, 1234}},
                      LoadCase{"null", Settings{true, true, 8765}},
                      LoadCase{" \n{\"startOnBoot\": true}\n\n", Settings{true, true, 8765}},
                      LoadCase{"", std::nullopt}, LoadCase{"  \n", std::nullopt},
                      LoadCase{"[]", std::nullopt}, LoadCase{"8765", std::nullopt},
                      LoadCase{"{", std::nullopt}, LoadCase{"{} {}", std::nullopt},
                      LoadCase{R"({"port": 8765.5})", std::nullopt},
                      LoadCase{R"({"port": 8765.0})", std::nullopt},
                      LoadCase{R"({"port": "8765"})", std::nullopt},
                      LoadCase{R"({"port": 9223372036854775808})", std::nullopt},
                      LoadCase{R"({"autoRun": 1})", std::nullopt},
                      LoadCase{R"({"startOnBoot": "false"})", std::nullopt}));

TEST_F(ConfigTest, SaveWritesTheExactFormAndReplacesLongerContent) {
  writeSettings(std::string(300, 'x'));
  ASSERT_FALSE(Save(Settings{false, true, 9000}));
  EXPECT_EQ(ReadAll(file()),
            "{\n  \"startOnBoot\": false,\n  \"autoRun\": true,\n  \"port\": 9000\n}");
  auto back = Load();
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value(), (Settings{false, true, 9000}));
}

TEST_F(ConfigTest, SaveKeepsPermissionBitsAndLeavesNoTemporaryFiles) {
  writeSettings("{}");
  fs::permissions(file(), fs::perms(0600));
  ASSERT_FALSE(Save(DefaultSettings()));
  EXPECT_EQ(PermBits(file()), 0600u);
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir())) {
    EXPECT_EQ(e.path().filename(), "settings.json");
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

// A settings file kept elsewhere and linked in (dotfiles) must stay linked after a save.
TEST_F(ConfigTest, SaveThroughSymlinkUpdatesTheLinkedFile) {
  std::string real = home_.root() + "/dotfiles-settings.json";
  WriteAll(real, "{}");
  fs::create_directories(dir());
  fs::create_symlink(real, file());
  ASSERT_FALSE(Save(Settings{true, false, 1234}));
  EXPECT_TRUE(fs::is_symlink(file()));
  EXPECT_EQ(ReadAll(real),
            "{\n  \"startOnBoot\": true,\n  \"autoRun\": false,\n  \"port\": 1234\n}");
}

TEST_F(ConfigTest, ConfigPathFollowsXdgConfigHomeElseHomeDotConfig) {
  auto path = ConfigPath();
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(path.value(), file());

  ::setenv("XDG_CONFIG_HOME", (home_.root() + "/a//b/../c/").c_str(), 1);
  path = ConfigPath();
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(path.value(), home_.root() + "/a/c/tarnwick/settings.json");
  EXPECT_TRUE(fs::is_directory(home_.root() + "/a/c/tarnwick"));

  for (const char* xdg : {"", "relative/path"}) {
    ::setenv("XDG_CONFIG_HOME", xdg, 1);
    path = ConfigPath();
    ASSERT_TRUE(path.ok());
    EXPECT_EQ(path.value(), home_.home() + "/.config/tarnwick/settings.json");
  }
  ::unsetenv("XDG_CONFIG_HOME");
  path = ConfigPath();
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(path.value(), home_.home() + "/.config/tarnwick/settings.json");
}

TEST_F(ConfigTest, NoConfigRootIsAnErrorForEveryOperation) {
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", "", 1);
  EXPECT_FALSE(ConfigPath().ok());
  EXPECT_FALSE(Load().ok());
  EXPECT_TRUE(Save(DefaultSettings()));
}

TEST_F(ConfigTest, FolderThatCannotBeCreatedIsAnError) {
  WriteAll(home_.root() + "/plain-file", "");
  ::setenv("XDG_CONFIG_HOME", (home_.root() + "/plain-file/sub").c_str(), 1);
  auto path = ConfigPath();
  ASSERT_FALSE(path.ok());
  EXPECT_NE(path.error().message().find("not a directory"), std::string::npos)
      << path.error().message();
  EXPECT_FALSE(Load().ok());
}

TEST_F(ConfigTest, UnreadableOrUnwritableSettingsFileIsAnError) {
  fs::create_directories(file() + "/inside");  // a folder where the file should be
  auto s = Load();
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().message().find("is a directory"), std::string::npos) << s.error().message();
  EXPECT_TRUE(Save(DefaultSettings()));
  EXPECT_TRUE(fs::is_directory(file() + "/inside"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir())) ++entries;
  EXPECT_EQ(entries, 1) << "a temporary file was left behind";
}

}  // namespace
}  // namespace tarnwick::config
