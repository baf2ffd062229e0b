#include "internal/shell/headless_shell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "internal/base/log.h"

namespace tarnwick::shell {
namespace {

using std::chrono::seconds;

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

}  // namespace
}  // namespace tarnwick::shell
