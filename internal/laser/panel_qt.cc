// The panel over Qt Widgets: a DotWindow on the primary screen.
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <cmath>

#include "internal/laser/dot_window.h"
#include "internal/laser/main_thread.h"
#include "internal/laser/panel.h"

#ifdef __APPLE__
#include "internal/laser/overlay_mac.h"
#endif

namespace tarnwick::laser {
namespace {

class QtPanel final : public Panel {
 public:
  QtPanel(DotWindow* window, ScreenSize screen) : window_(window), screen_(screen) {}
  QtPanel(const QtPanel&) = delete;
  QtPanel& operator=(const QtPanel&) = delete;
  // The window may already have gone with its application; QPointer then holds null.
  ~QtPanel() override { delete window_.data(); }

  bool alive() const override { return !window_.isNull(); }
  ScreenSize screen() const override { return screen_; }

  void placeDot(Point origin) override {
    // The origin is bottom-left with y upward; the window wants the top-left, y downward.
    const double top = screen_.height - origin.y - glowSize;
    window_->placeDot(
        QPoint(static_cast<int>(std::lround(origin.x)), static_cast<int>(std::lround(top))));
  }

  void show() override {
    window_->setWindowOpacity(1.0);
    window_->show();
#ifdef __APPLE__
    // After show: Qt sets its own level and behaviour when it puts the window on screen.
    applyMacPanelSettings(window_->winId());
#endif
    window_->raise();
  }

  void hide() override {
    window_->hide();
  }

 private:
  QPointer<DotWindow> window_;
  ScreenSize screen_;
};

}  // namespace

std::unique_ptr<Panel> buildPanel() {
  if (!onMainThread()) return nullptr;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return nullptr;
  const QRect geometry = screen->geometry();
  return std::make_unique<QtPanel>(
      new DotWindow(geometry),
      ScreenSize{static_cast<double>(geometry.width()), static_cast<double>(geometry.height())});
}

}  // namespace tarnwick::laser
