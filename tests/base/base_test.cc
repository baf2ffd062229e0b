#include <gtest/gtest.h>

#include <thread>

#include "internal/base/context.h"
#include "internal/base/error.h"
#include "internal/base/format.h"
#include "internal/base/log.h"

namespace tarnwick::base {
namespace {

TEST(QuoteTest, MatchesGoQuoting) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"", R"("")"},
      {"Left", R"("Left")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string("\x00\x1f\x7f", 3), R"("\x00\x1f\x7f")"},
      {"é€😀", "\"é€😀\""},
      {"\xff\xc3(", R"("\xff\xc3(")"},
      {"\xc2\xa0\xe2\x80\xa8", R"("\u00a0\u2028")"},
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.in), c.want) << c.in;
}

TEST(FormatListTest, BracketsAndBlanks) {
  EXPECT_EQ(FormatList({}), "[]");
  EXPECT_EQ(FormatList({"cmd", "shift"}), "[cmd shift]");
}

TEST(ErrorTest, WrapKeepsTheCause) {
  Error cause("boom", 7);
  Error wrapped = Error::Wrap("invalid json: ", cause);
  EXPECT_EQ(wrapped.message(), "invalid json: boom");
  EXPECT_TRUE(wrapped.Wraps(cause));
  EXPECT_TRUE(wrapped.Has(7));
  EXPECT_FALSE(Error("other").Wraps(cause));
  EXPECT_EQ(ErrnoError("listen", EADDRINUSE).message(), "listen: address already in use");
}

TEST(ContextTest, CancellationReachesChildrenNotParents) {
  auto [parent, cancelParent] = Context::WithCancel(Context::Background());
  auto [child, cancelChild] = Context::WithCancel(parent);
  auto [grandchild, cancelGrandchild] = Context::WithCancel(child);
  cancelChild();
  EXPECT_FALSE(parent.Done());
  EXPECT_TRUE(child.Done());
  EXPECT_TRUE(grandchild.Done());
  auto [late, cancelLate] = Context::WithCancel(child);
  EXPECT_TRUE(late.Done());  // born under a cancelled parent
  cancelParent();
  cancelParent();  // idempotent
  EXPECT_TRUE(parent.Done());
}

TEST(ContextTest, WaitEndsOnCancelFromAnotherThread) {
  auto [ctx, cancel] = Context::WithCancel(Context::Background());
  EXPECT_FALSE(ctx.WaitFor(std::chrono::milliseconds(1)));
  std::jthread canceller([cancel = cancel] { cancel(); });
  ctx.Wait();
  EXPECT_TRUE(ctx.WaitFor(std::chrono::hours(1)));
}

TEST(LogTest, CaptureSeesLinesFromManyThreads) {
  log::Capture capture;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([t] {
        for (int i = 0; i < 50; ++i) log::Printf("thread {} line {}", t, i);
      });
    }
  }
  EXPECT_EQ(capture.Lines().size(), 200u);
  EXPECT_TRUE(capture.Contains("thread 3 line 49"));
}

}  // namespace
}  // namespace tarnwick::base
