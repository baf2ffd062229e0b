#include "internal/shell/click_hub.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace tarnwick::shell {
namespace {

using std::chrono::seconds;

// Waits on a thread of its own, as the application's menu loop does.
std::future<std::optional<ItemId>> waitAsync(ClickHub& hub, std::vector<ItemId> items) {
  return std::async(std::launch::async, [&hub, items] { return hub.Wait(items); });
}

TEST(ClickHub, DropsAClickThatFindsNoWaiter) {
  ClickHub hub;
  EXPECT_FALSE(hub.Deliver(1));

  auto waiting = waitAsync(hub, {1});
  ASSERT_TRUE(hub.AwaitWaiter(1, seconds(5)));
  // The earlier click was not kept for the waiter that came later.
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  EXPECT_TRUE(hub.Deliver(1));
  EXPECT_EQ(waiting.get(), 1);
}

TEST(ClickHub, ADelivererReachesOnlyTheWaiterForThatItem) {
  ClickHub hub;
  auto forOneOrThree = waitAsync(hub, {1, 3});
  auto forTwo = waitAsync(hub, {2});
  ASSERT_TRUE(hub.AwaitWaiter(3, seconds(5)));
  ASSERT_TRUE(hub.AwaitWaiter(2, seconds(5)));

  EXPECT_FALSE(hub.Deliver(4));
  EXPECT_TRUE(hub.Deliver(3));
  EXPECT_EQ(forOneOrThree.get(), 3);
  // The waiter that has its click is gone; a second click on 3 finds nobody.
  EXPECT_FALSE(hub.Deliver(3));
  EXPECT_TRUE(hub.Deliver(2));
  EXPECT_EQ(forTwo.get(), 2);
}

TEST(ClickHub, EndReleasesWaitersNowAndLater) {
  ClickHub hub;
  auto waiting = waitAsync(hub, {1});
  ASSERT_TRUE(hub.AwaitWaiter(1, seconds(5)));

  EXPECT_TRUE(hub.End());
  EXPECT_FALSE(hub.End());
  EXPECT_TRUE(hub.Ended());
  EXPECT_EQ(waiting.get(), std::nullopt);
  std::vector<ItemId> items{1};
  EXPECT_EQ(hub.Wait(items), std::nullopt);
  EXPECT_FALSE(hub.Deliver(1));
}

}  // namespace
}  // namespace tarnwick::shell
