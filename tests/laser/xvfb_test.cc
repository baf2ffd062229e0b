// The overlay on a real X server (run under tests/lib/xvfb.sh, 1280 x 800, no compositor):
// the dot is drawn where it should be with the window below visible around it, clicks at the
// dot reach the window below, and Hide and Move change what is on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <memory>
#include <vector>

#include "internal/laser/laser_overlay.h"
#include "overlay_probe.h"

namespace tarnwick::laser {
namespace {

using namespace tarnwick::laser::testing;

// A plain blue window under the overlay that records the clicks it gets.
class WindowBelow final : public QWidget {
 public:
  WindowBelow() {
    setWindowTitle("window below");
    setGeometry(QGuiApplication::primaryScreen()->geometry());
  }
  std::vector<QPoint> presses;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::blue); }
  void mousePressEvent(QMouseEvent* event) override {
    presses.push_back(event->globalPosition().toPoint());
  }
};

bool isRed(QRgb pixel) {
  return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}
bool isBlue(QRgb pixel) {
  return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60;
}

class XvfbOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 800));
    ASSERT_TRUE(shots_.isValid());
    below_.show();
    ASSERT_TRUE(pumpUntil([&] { return isBlue(screenshot().pixel(640, 400)); }));
  }

  // The whole X screen, as `import` sees it.
  QImage screenshot() {
    const QString path = shots_.filePath("shot.png");
    if (QProcess::execute("import", {"-window", "root", path}) != 0) return {};
    return QImage(path);
  }

  // Serves events until the screen shows `check`.
  bool screenShows(const std::function<bool(const QImage&)>& check) {
    return pumpUntil([&] {
      const QImage shot = screenshot();
      return !shot.isNull() && check(shot);
    });
  }

  QTemporaryDir shots_;
  WindowBelow below_;
  // After below_, so that it goes first.
  std::unique_ptr<LaserOverlay> overlay_ = std::make_unique<LaserOverlay>();
};

TEST_F(XvfbOverlayTest, ShowDrawsDotOverWindowBelow) {
  overlay_->Show();  // on the main thread: returns at once
  // Centre of the screen (640, 400); the glow reaches at most 14 points from it.
  EXPECT_TRUE(screenShows([](const QImage& shot) {
    return isRed(shot.pixel(640, 400)) && isRed(shot.pixel(645, 404)) &&
           isBlue(shot.pixel(656, 400)) && isBlue(shot.pixel(640, 384)) &&
           isBlue(shot.pixel(100, 100)) && isBlue(shot.pixel(1200, 700));
  }));
  EXPECT_NE(QGuiApplication::focusWindow(), overlayWindow()->windowHandle());
}

TEST_F(XvfbOverlayTest, ClickAtDotReachesWindowBelow) {
  overlay_->Show();
  ASSERT_TRUE(screenShows([](const QImage& shot) { return isRed(shot.pixel(640, 400)); }));
  ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "640", "400", "click", "1"}), 0);
  ASSERT_TRUE(pumpUntil([&] { return !below_.presses.empty(); }));
  EXPECT_EQ(below_.presses.front(), QPoint(640, 400));
}

TEST_F(XvfbOverlayTest, HideRemovesDot) {
  overlay_->Show();
  ASSERT_TRUE(screenShows([](const QImage& shot) { return isRed(shot.pixel(640, 400)); }));
  overlay_->Hide();
  EXPECT_TRUE(screenShows([](const QImage& shot) { return isBlue(shot.pixel(640, 400)); }));
}

TEST_F(XvfbOverlayTest, MoveMovesDot) {
  overlay_->Show();
  ASSERT_TRUE(screenShows([](const QImage& shot) { return isRed(shot.pixel(640, 400)); }));
  overlay_->Move(0.01, -0.02);  // 36 right, 72 down: centre (676, 472) from the top-left
  EXPECT_TRUE(screenShows([](const QImage& shot) {
    return isRed(shot.pixel(676, 472)) && isBlue(shot.pixel(640, 400));
  }));
}

}  // namespace
}  // namespace tarnwick::laser

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
