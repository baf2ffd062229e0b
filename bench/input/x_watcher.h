// An X client that watches the desktop as an application would: a window over the whole
// screen that reports pointer motion and button presses, read by a thread of its own the
// moment they arrive. Also the X-side floors: an XTest motion with XSync, and an XTest
// motion until the watcher sees it. Main thread of the benchmark, except the watcher's own.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "bench/common/figures.h"
#include "bench/input/event_log.h"
#include "internal/base/unique_fd.h"

struct _XDisplay;

namespace tarnwick::bench {

class XWatcher {
 public:
  // Opens `display` twice (one connection to watch, one to post the floors' motions).
  // Null when it does not open or has no XTest.
  static std::unique_ptr<XWatcher> Open(const std::string& display, EventLog& log);
  ~XWatcher();
  XWatcher(const XWatcher&) = delete;
  XWatcher& operator=(const XWatcher&) = delete;

  // Puts the pointer at (x, y) and waits until the watcher has seen it there.
  bool PlacePointer(int x, int y);
  // XTestFakeMotionEvent + XSync on a connection of its own, `samples` times.
  Spread MotionSyncMicros(int samples);
  // XTestFakeMotionEvent + XFlush until the watcher sees the pointer there.
  Spread MotionSeenMicros(int samples);

 private:
  XWatcher(EventLog& log) : log_(log) {}
  void run(std::stop_token stop);

  EventLog& log_;
  _XDisplay* watch_ = nullptr;
  _XDisplay* post_ = nullptr;
  unsigned long window_ = 0;
  base::UniqueFd wakeRead_, wakeWrite_;
  std::jthread thread_;
};

}  // namespace tarnwick::bench
