// The overlay over Qt's offscreen platform: the state table, the window's settings, and calls
// from other threads, including while the application's event loop ends or the application
// goes away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "internal/laser/laser_overlay.h"
#include "internal/laser/main_thread.h"
#include "overlay_probe.h"

namespace tarnwick::laser {
namespace {

using namespace tarnwick::laser::testing;

class OffscreenOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen.size(), QSize(800, 800)) << "the offscreen platform's screen changed size";
  }

  int argc_ = 1;
  char name_[16] = "offscreen_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
  // After app_, so that it goes first: the window must go before its application.
  std::unique_ptr<LaserOverlay> overlay_ = std::make_unique<LaserOverlay>();
};

struct Step {
  const char* what;
  std::function<void(Laser&)> act;
  bool window;
  bool visible;
  Point centre;  // expected dot centre when the window exists (800 x 800 screen)
};

TEST_F(OffscreenOverlayTest, FollowsStateTable) {
  const std::vector<Step> steps = {
      {"hide with no panel does nothing", [](Laser& l) { l.Hide(); }, false, false, {}},
      {"move with no panel only changes offsets",
       [](Laser& l) { l.Move(0.01, -0.02); },
       false,
       false,
       {}},
      {"first show builds and shows at the offsets",
       [](Laser& l) { l.Show(); },
       true,
       true,
       {436, 328}},
      {"show again places and fronts the same panel",
       [](Laser& l) { l.Show(); },
       true,
       true,
       {436, 328}},
      {"move while visible moves the dot",
       [](Laser& l) { l.Move(0.01, 0.0); },
       true,
       true,
       {472, 328}},
      {"hide takes the panel off", [](Laser& l) { l.Hide(); }, true, false, {472, 328}},
      {"hide again changes nothing", [](Laser& l) { l.Hide(); }, true, false, {472, 328}},
      {"move while hidden moves the hidden dot",
       [](Laser& l) { l.Move(-0.02, 0.01); },
       true,
       false,
       {400, 364}},
      {"calibrate while hidden centres it",
       [](Laser& l) { l.Calibrate(); },
       true,
       false,
       {400, 400}},
      {"show after hide shows the current place",
       [](Laser& l) { l.Show(); },
       true,
       true,
       {400, 400}},
      {"past the right edge the dot keeps 14 points",
       [](Laser& l) { l.Move(1, 0); },
       true,
       true,
       {786, 400}},
      {"back by less than the excess stays at the edge",
       [](Laser& l) { l.Move(-0.5, 0); },
       true,
       true,
       {786, 400}},
      {"past the bottom edge likewise", [](Laser& l) { l.Move(0, -1); }, true, true, {786, 14}},
      {"calibrate centres at once", [](Laser& l) { l.Calibrate(); }, true, true, {400, 400}},
  };

  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(*overlay_);
    ASSERT_EQ(overlayWindowCount(), step.window ? 1 : 0);
    if (!step.window) continue;
    QWidget* window = overlayWindow();
    EXPECT_EQ(window->isVisible(), step.visible);
    EXPECT_EQ(dotCentre(window), step.centre);
    EXPECT_EQ(window->mask(), QRegion(dotView(window)->geometry(), QRegion::Ellipse));
  }
}

TEST_F(OffscreenOverlayTest, WindowIsClickThroughTopmostAndCoversScreen) {
  overlay_->Show();
  QWidget* window = overlayWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Tarnwick Laser Overlay");
  for (const Qt::WindowType flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint,
                                    Qt::WindowTransparentForInput, Qt::WindowDoesNotAcceptFocus}) {
    EXPECT_TRUE(window->windowFlags().testFlag(flag)) << flag;
  }
  EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_EQ(window->geometry(), QGuiApplication::primaryScreen()->geometry());
  EXPECT_EQ(window->windowOpacity(), 1.0);
  EXPECT_EQ(dotView(window)->size(), QSize(28, 28));
  EXPECT_EQ(QApplication::activeWindow(), nullptr);
}

TEST_F(OffscreenOverlayTest, CallsFromOtherThreadsRunOnMainThread) {
  std::atomic<bool> done = false;
  std::jthread connection([&] {
    overlay_->Show();
    overlay_->Move(0.01, -0.02);
    done = true;
  });
  ASSERT_TRUE(pumpUntil([&] { return done.load(); }));
  // The window exists at all only if Show ran on the main thread.
  ASSERT_EQ(overlayWindowCount(), 1);
  EXPECT_TRUE(overlayWindow()->isVisible());
  EXPECT_EQ(dotCentre(overlayWindow()), (Point{436, 328}));
}

TEST_F(OffscreenOverlayTest, CallFromMainThreadReturnsAtOnce) {
  // Nothing serves the event queue here: a posted call would never return.
  overlay_->Show();
  overlay_->Move(0.01, 0);
  overlay_->Calibrate();
  overlay_->Hide();
  EXPECT_EQ(overlayWindowCount(), 1);
}

// Scenario: the user quits while connection threads wait for the main thread; afterwards the
// tray joins them. Their calls must end, and no increment may be lost.
TEST_F(OffscreenOverlayTest, LoopEndReleasesWaitingCalls) {
  overlay_->Show();
  constexpr int kCallers = 3, kMoves = 200;
  std::vector<std::jthread> callers;
  std::atomic<int> finished = 0;
  QTimer::singleShot(0, [&] {
    for (int c = 0; c < kCallers; ++c) {
      callers.emplace_back([&] {
        for (int i = 0; i < kMoves; ++i) overlay_->Move(0.25, 0);
        ++finished;
      });
    }
    awaitOrAbort([] { return waitingCalls() > 0; }, "a caller to wait");
    QCoreApplication::quit();
  });
  QApplication::exec();
  awaitOrAbort([&] { return finished == kCallers; }, "the callers to finish");
  callers.clear();
  EXPECT_EQ(overlay_->offsets().laserX, 900.0 * kCallers * kMoves);
}

// Scenario: the application is destroyed (no event loop ever ran) while a call waits.
TEST_F(OffscreenOverlayTest, ApplicationGoneReleasesWaitingCall) {
  overlay_->Show();
  std::atomic<bool> finished = false;
  std::jthread connection([&] {
    overlay_->Move(0.25, 0);
    finished = true;
  });
  awaitOrAbort([] { return waitingCalls() == 1; }, "the call to wait");
  app_.reset();
  awaitOrAbort([&] { return finished.load(); }, "the call to be released");
  connection.join();
  // With no application the overlay is headless: state still kept.
  overlay_->Move(0.25, 0);
  EXPECT_EQ(overlay_->offsets().laserX, 1800);
}

TEST_F(OffscreenOverlayTest, ProcessOverlayDrawsInTheApplication) {
  Overlay().Calibrate();
  Overlay().Show();
  ASSERT_EQ(overlayWindowCount(), 1);
  EXPECT_EQ(dotCentre(overlayWindow()), (Point{400, 400}));
  Overlay().Hide();
}

}  // namespace
}  // namespace tarnwick::laser
