#include "internal/laser/dot_window.h"

#include <QCoreApplication>
#include <QPainter>
#include <QRadialGradient>
#include <QRegion>
#include <set>
#include <utility>

#include "internal/laser/placement.h"

namespace tarnwick::laser {
namespace {

constexpr int kViewSide = static_cast<int>(glowSize);

// The solid dot with a red glow fading out around it.
class DotView final : public QWidget {
 public:
  explicit DotView(QWidget* parent) : QWidget(parent) {
    setObjectName(kDotViewName);
    setFixedSize(kViewSide, kViewSide);
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre(glowSize / 2, glowSize / 2);
    const double dotRadius = dotSize / 2;
    QRadialGradient glow(centre, dotRadius + glowRadius);
    glow.setColorAt(dotRadius / (dotRadius + glowRadius), QColor(255, 0, 0, 255));
    glow.setColorAt(1.0, QColor(255, 0, 0, 0));
    painter.setBrush(glow);
    painter.drawEllipse(rect());
    painter.setBrush(QColor(255, 0, 0));
    painter.drawEllipse(centre, dotRadius, dotRadius);
  }
};

// A QWidget must not outlive its QApplication, yet the overlay lives for the whole process:
// whatever windows remain are deleted while the application is being torn down.
std::set<DotWindow*>& liveWindows() {
  static std::set<DotWindow*> windows;
  return windows;
}

void deleteLiveWindows() {
  for (DotWindow* window : std::exchange(liveWindows(), {})) delete window;
}

}  // namespace

DotWindow::DotWindow(const QRect& screen)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
      laserDotView_(new DotView(this)) {
  if (liveWindows().empty()) qAddPostRoutine(deleteLiveWindows);
  liveWindows().insert(this);

  setWindowTitle(kOverlayTitle);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_X11DoNotAcceptFocus);
  // A tool window on macOS otherwise hides whenever the application is not active.
  setAttribute(Qt::WA_MacAlwaysShowToolWindow);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(screen);
}

DotWindow::~DotWindow() {
  liveWindows().erase(this);
  if (liveWindows().empty()) qRemovePostRoutine(deleteLiveWindows);
}

void DotWindow::placeDot(QPoint topLeft) {
  laserDotView_->move(topLeft);
  setMask(QRegion(QRect(topLeft, QSize(kViewSide, kViewSide)), QRegion::Ellipse));
}

}  // namespace tarnwick::laser
