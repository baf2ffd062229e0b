#include "internal/shell/headless_shell.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "internal/base/log.h"

namespace tarnwick::shell {
namespace {

using std::chrono::seconds;

// Sends a signal to the whole process, as a user's kill does, from a thread that keeps it
// blocked, so that the main thread takes it. (A thread sanitizer holds a signal caught on a
// thread outside a blocking call until that thread's next intercepted call, which may never
// come before the thread ends.)
void signalProcessFromThisThread(int sig) {
  sigset_t quitSignals;
  sigemptyset(&quitSignals);
  sigaddset(&quitSignals, SIGINT);
  sigaddset(&quitSignals, SIGTERM);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr), 0);
  ::kill(::getpid(), sig);
}

TEST(HeadlessShell, LogsTheMenuAsItChangesAndEndsOnQuit) {
  base::log::Capture log;
  HeadlessShell shell;
  std::thread::id mainThread = std::this_thread::get_id();
  std::thread::id readyThread;
  std::atomic<int> exits{0};

  int status = shell.Run(
      [&] {
        readyThread = std::this_thread::get_id();
        ItemId status = shell.AddItem("Status: starting", "Current server status");
        shell.AddSeparator();
        ItemId boot = shell.AddCheckboxItem("Start on boot", "Toggle start at login", false);
        shell.SetItemTitle(status, "Status: starting");  // unchanged: not logged again
        shell.SetItemTitle(status, "Status: running on :8765");
        shell.Check(boot);
        shell.Check(boot);  // unchanged
        shell.Uncheck(boot);
        shell.Quit();
        shell.Quit();  // idempotent
      },
      [&] {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        ++exits;
      });

  EXPECT_EQ(status, 0);
  EXPECT_EQ(exits, 1);
  EXPECT_NE(readyThread, mainThread);
  std::vector<std::string> expected{
      "menu: Status: starting",  "menu: [ ] Start on boot", "menu: Status: running on :8765",
      "menu: [x] Start on boot", "menu: [ ] Start on boot",
  };
  EXPECT_EQ(log.Lines(), expected);
  EXPECT_EQ(shell.Menu().At(0).title, "Status: running on :8765");
  // After quitting, a wait for a click ends at once.
  std::vector<ItemId> items{0};
  EXPECT_EQ(shell.WaitForClick(items), std::nullopt);
}

TEST(HeadlessShell, DeliversClicksToTheWaitingTask) {
  HeadlessShell shell;
  std::optional<ItemId> clicked;
  shell.Run(
      [&] {
        ItemId a = shell.AddItem("A", "");
        ItemId b = shell.AddItem("B", "");
        std::jthread user([&] {
          ASSERT_TRUE(shell.Clicks().AwaitWaiter(b, seconds(5)));
          shell.Clicks().Deliver(b);
        });
        std::vector<ItemId> items{a, b};
        clicked = shell.WaitForClick(items);
        shell.Quit();
      },
      nullptr);
  EXPECT_EQ(clicked, 1);
}

TEST(HeadlessShell, AnIconNeedsBytes) {
  HeadlessShell shell;
  EXPECT_TRUE(shell.SetIcon(""));
  EXPECT_FALSE(shell.SetIcon("\x89PNG"));
}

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
          signalProcessFromThisThread(SIGTERM);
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
        signalProcessFromThisThread(SIGINT);
        // Nobody handles the request; the loop still ends with the second signal.
        for (int i = 0; i < 10000 && !shell.Clicks().Ended(); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        signalProcessFromThisThread(SIGINT);
      },
      [&] { exited = true; });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(exited);
}

}  // namespace
}  // namespace tarnwick::shell
