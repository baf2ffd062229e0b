// Test helpers for the Qt overlay: waiting with a deadline while serving the main thread's
// events, and reading the overlay window back through Qt. Main thread only.
#pragma once

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "internal/laser/dot_window.h"
#include "internal/laser/placement.h"

namespace tarnwick::laser::testing {

// Serves events until `done` holds; false when `limit` passes first.
inline bool pumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Waits for `done` without serving events; a hang here would never end, so it aborts.
inline void awaitOrAbort(const std::function<bool()>& done, const char* what) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "timed out waiting for %s\n", what);
      std::abort();
    }
    std::this_thread::yield();
  }
}

inline int overlayWindowCount() {
  int count = 0;
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    count += widget->windowTitle() == kOverlayTitle ? 1 : 0;
  }
  return count;
}

inline QWidget* overlayWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowTitle() == kOverlayTitle) return widget;
  }
  return nullptr;
}

inline QWidget* dotView(QWidget* window) {
  return window->findChild<QWidget*>(kDotViewName);
}

// The dot's centre in screen points, origin bottom-left, y upward.
inline Point dotCentre(QWidget* window) {
  const QRect view = dotView(window)->geometry();
  const double half = glowSize / 2;
  return {view.x() + half, window->height() - (view.y() + half)};
}

}  // namespace tarnwick::laser::testing
