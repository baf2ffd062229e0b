#include "cmd/tarnwick-tray/setup_logging.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/config/temp_home.h"

namespace tarnwick::tray {
namespace {

using ::testing::ElementsAre;
using testing::PermBits;
using testing::ReadAll;
using testing::TempHome;
using testing::WriteAll;
namespace fs = std::filesystem;

struct ChildOutput {
  std::string out, err;
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The messages of log lines, checking each line's "YYYY/MM/DD HH:MM:SS " prefix.
std::vector<std::string> messages(const std::string& text) {
  static const std::regex prefix(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )");
  std::vector<std::string> out;
  for (const auto& line : lines(text)) {
    EXPECT_TRUE(std::regex_search(line, prefix)) << line;
    out.push_back(line.size() > 20 ? line.substr(20) : line);
  }
  return out;
}

class SetupLoggingTest : public ::testing::Test {
 protected:
  // Runs the child with only HOME and XDG_CONFIG_HOME=`xdg` in its environment; its standard
  // output goes to `stdoutPath` (a file of ours unless given).
  ChildOutput run(const std::string& xdg, std::string stdoutPath = "") {
    std::string outFile = home_.root() + "/stdout", errFile = home_.root() + "/stderr";
    if (stdoutPath.empty()) stdoutPath = outFile;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::string homeVar = "HOME=" + home_.home(), xdgVar = "XDG_CONFIG_HOME=" + xdg;
    std::vector<char*> env{homeVar.data(), xdgVar.data(), nullptr};
    char child[] = SETUP_LOGGING_CHILD;
    char* argv[] = {child, nullptr};
    pid_t pid;
    int rc = posix_spawn(&pid, child, &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0);
    int status = 0;
    if (rc == 0) waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return {stdoutPath == outFile ? ReadAll(outFile) : "", ReadAll(errFile)};
  }

  std::string logPath() const { return home_.xdg() + "/tarnwick/server.log"; }

  TempHome home_;
};

TEST_F(SetupLoggingTest, EachRunAppendsToTheLogFileAndStdout) {
  std::string logging = "logging to " + logPath(), env = "env=" + logPath();
  auto first = run(home_.xdg());
  EXPECT_EQ(first.err, "");
  EXPECT_THAT(messages(first.out), ElementsAre(logging, "child line", env));
  EXPECT_EQ(PermBits(logPath()), 0644u);

  auto second = run(home_.xdg());
  EXPECT_THAT(messages(second.out), ElementsAre(logging, "child line", env));
  EXPECT_THAT(messages(ReadAll(logPath())),
              ElementsAre(logging, "child line", env, logging, "child line", env));
}

TEST_F(SetupLoggingTest, FileGetsLinesThatStandardOutputRefused) {
  auto got = run(home_.xdg(), "/dev/full");
  EXPECT_EQ(got.err, "");
  EXPECT_THAT(messages(ReadAll(logPath())),
              ElementsAre("logging to " + logPath(), "child line", "env=" + logPath()));
}

TEST_F(SetupLoggingTest, WithoutLogFileLinesStayOnStandardError) {
  WriteAll(home_.root() + "/plain-file", "");
  struct Case {
    const char* name;
    std::string xdg;
  } cases[] = {
      {"folder cannot be created", home_.root() + "/plain-file/sub"},
      {"log file cannot be opened", home_.xdg()},
  };
  fs::create_directories(logPath() + "/a-folder");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = run(c.xdg);
    EXPECT_EQ(got.out, "");
    EXPECT_THAT(messages(got.err), ElementsAre("child line", "env=<unset>"));
  }
}

}  // namespace
}  // namespace tarnwick::tray
