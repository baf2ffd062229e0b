#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "internal/shell/headless_shell.h"

namespace tarnwick::shell {
namespace {

using std::chrono::seconds;

// SIGTERM asks the application to end: the task waiting for clicks gets nullopt and quits
// the way the Quit item does; the process is not killed.
TEST(HeadlessShell, SigtermEndsTheWaitAndTheApplicationQuits) {
  HeadlessShell shell;
  std::optional<ItemId> clicked = 99;
  int status = shell.Run(
      [&] {
        ItemId quit = shell.AddItem("Quit Tarnwick", "");
        std::jthread signaller([&] {
          ASSERT_TRUE(shell.Clicks().AwaitWaiter(quit, seconds(5)));
          ::kill(::getpid(), SIGTERM);
        });
        std::vector<ItemId> items{quit};
        clicked = shell.WaitForClick(items);
        shell.Quit();
      },
      nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(clicked, std::nullopt);

  // The previous handler is back once Run has returned.
  struct sigaction now {};
  ::sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// An application that does not react to the first signal is ended by the second.
TEST(HeadlessShell, ASecondSignalEndsTheLoopItself) {
  HeadlessShell shell;
  std::atomic<bool> exited{false};
  int status = shell.Run(
      [&] {
        ::kill(::getpid(), SIGINT);
        // Nobody handles the request; the loop still ends with the second signal.
        for (int i = 0; i < 10000 && !shell.Clicks().Ended(); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::kill(::getpid(), SIGINT);
      },
      [&] { exited = true; });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(exited);
}

}  // namespace
}  // namespace tarnwick::shell
