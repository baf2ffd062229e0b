#include "internal/server/input_dispatcher.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "tests/server/fakes.h"

namespace tarnwick::server {
namespace {

using testing::RecordingController;
using Calls = std::vector<std::string>;
using namespace std::chrono_literals;

// The sum of the horizontal amounts of the Move calls among `calls`.
double SumMovesX(const Calls& calls) {
  double sum = 0;
  for (const std::string& c : calls) {
    if (c.starts_with("Move(")) sum += std::stod(c.substr(5));
  }
  return sum;
}

inputAction Key(const std::string& key) {
  return [key](input::Controller& c) { c.KeyTap(key); };
}

class InputQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    auto [ctx, cancel] = base::Context::WithCancel(base::Context::Background());
    cancel_ = cancel;
    auto q = newInputDispatcher(ctx, ctrl_);
    ASSERT_TRUE(q.ok());
    q_ = std::move(q).value();
  }
  void TearDown() override {
    ctrl_->Release();
    cancel_();
    q_->stop();
  }

  // Parks the queue task inside a controller call, so what follows stays queued.
  void Block() {
    ctrl_->Hold();
    q_->action([](input::Controller& c) { c.Click("gate"); });
    ASSERT_TRUE(ctrl_->log.WaitForCount(1));
  }

  // The calls after the gate, once `n` of them have arrived.
  Calls After(size_t n) {
    EXPECT_TRUE(ctrl_->log.WaitForCount(n + 1)) << ::testing::PrintToString(ctrl_->log.Calls());
    Calls calls = ctrl_->log.Calls();
    return Calls(calls.begin() + 1, calls.end());
  }

  // Fails the test if more calls arrive within a few ticks.
  void ExpectNoMoreThan(size_t n) {
    EXPECT_FALSE(ctrl_->log.WaitForCount(n + 2, 5 * kFlushPeriod));
  }

  std::shared_ptr<RecordingController> ctrl_ = std::make_shared<RecordingController>();
  base::Context::CancelFunc cancel_;
  std::unique_ptr<inputDispatcher> q_;
};

TEST_F(InputQueue, MovesWithinOneTickAreSummedIntoOneMove) {
  Block();
  q_->move(1, 2);
  q_->move(3, 4);
  q_->move(-1, 0);
  ctrl_->Release();
  EXPECT_EQ(After(1), (Calls{"Move(3,6)"}));
  ExpectNoMoreThan(1);
}

TEST_F(InputQueue, MovesThatCancelOutGiveNoCall) {
  Block();
  q_->move(1, 0);
  q_->move(-1, 0);
  q_->action(Key("a"));
  ctrl_->Release();
  EXPECT_EQ(After(1), (Calls{"KeyTap(a)"}));
}

TEST_F(InputQueue, MovementGoesBeforeScrolling) {
  Block();
  q_->scroll(0, 1);
  q_->move(2, 0);
  ctrl_->Release();
  EXPECT_EQ(After(2), (Calls{"Move(2,0)", "Scroll(0,1)"}));
}

TEST_F(InputQueue, PendingMovementIsHandedOverBeforeAnAction) {
  Block();
  q_->move(5, 5);
  q_->scroll(1, 1);
  q_->action([](input::Controller& c) { c.Click("left"); });
  q_->move(7, 0);
  ctrl_->Release();
  EXPECT_EQ(After(4), (Calls{"Move(5,5)", "Scroll(1,1)", "Click(left)", "Move(7,0)"}));
}

TEST_F(InputQueue, EndingTheContextFlushesPendingMovement) {
  Block();
  q_->move(1, 1);
  ctrl_->Release();
  ASSERT_TRUE(ctrl_->log.WaitFor([&](const Calls&) { return q_->buffered() == 0; }));
  cancel_();
  q_->stop();
  EXPECT_EQ(After(1), (Calls{"Move(1,1)"}));
}

TEST_F(InputQueue, NothingOfferedAfterTheContextEndsIsRun) {
  cancel_();
  q_->stop();
  q_->move(1, 1);
  q_->action(Key("a"));
  EXPECT_TRUE(ctrl_->log.Calls().empty());
}

// Overflow: the queue holds 128 commands while the queue task is parked.

TEST_F(InputQueue, FullOfMovesNewMoveDropsTheOldest) {
  Block();
  for (int i = 1; i <= 128; ++i) q_->move(i, 0);
  q_->move(1000, 0);
  EXPECT_EQ(q_->buffered(), 128u);
  ctrl_->Release();
  // 2 + ... + 128 + 1000 (in one Move unless taking 128 commands outlasts a tick).
  EXPECT_TRUE(ctrl_->log.WaitFor([](const Calls& c) { return SumMovesX(c) == 9255; }))
      << ::testing::PrintToString(ctrl_->log.Calls());
}

TEST_F(InputQueue, FullWithAnActionAtTheHeadNewMoveIsDroppedAndTheActionRequeued) {
  Block();
  q_->action(Key("a"));
  for (int i = 0; i < 127; ++i) q_->move(1, 0);
  q_->move(1000, 0);
  ctrl_->Release();
  // The key now stands behind the 127 moves; the new move is gone.
  ASSERT_TRUE(ctrl_->log.WaitFor([](const Calls& c) { return c.back() == "KeyTap(a)"; }));
  EXPECT_EQ(SumMovesX(ctrl_->log.Calls()), 127);
}

TEST_F(InputQueue, FullNewActionDropsAllMovementAndKeepsActionsInOrder) {
  Block();
  for (int i = 0; i < 128; ++i) {
    if (i % 32 == 5) {
      q_->action(Key("k" + std::to_string(i)));
    } else if (i % 2 == 0) {
      q_->move(1, 1);
    } else {
      q_->scroll(1, 1);
    }
  }
  q_->action(Key("new"));
  ctrl_->Release();
  EXPECT_EQ(After(5),
            (Calls{"KeyTap(k5)", "KeyTap(k37)", "KeyTap(k69)", "KeyTap(k101)", "KeyTap(new)"}));
  ExpectNoMoreThan(5);
}

TEST_F(InputQueue, FullOfActionsNewActionWaitsForRoom) {
  Block();
  for (int i = 0; i < 128; ++i) q_->action(Key(std::to_string(i)));
  auto offered = std::async(std::launch::async, [&] { q_->action(Key("last")); });
  EXPECT_EQ(offered.wait_for(5 * kFlushPeriod), std::future_status::timeout);
  ctrl_->Release();
  offered.get();
  Calls calls = After(129);
  EXPECT_EQ(calls.front(), "KeyTap(0)");
  EXPECT_EQ(calls[127], "KeyTap(127)");
  EXPECT_EQ(calls.back(), "KeyTap(last)");
}

TEST_F(InputQueue, WaitingActionGivesUpWhenTheContextEnds) {
  Block();
  for (int i = 0; i < 128; ++i) q_->action(Key(std::to_string(i)));
  auto offered = std::async(std::launch::async, [&] { q_->action(Key("last")); });
  cancel_();
  EXPECT_EQ(offered.wait_for(5s), std::future_status::ready);
  ctrl_->Release();
  q_->stop();
  EXPECT_EQ(ctrl_->log.Calls(), (Calls{"Click(gate)"}));
}

}  // namespace
}  // namespace tarnwick::server
