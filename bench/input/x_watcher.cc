#include "bench/input/x_watcher.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace tarnwick::bench {

using Clock = std::chrono::steady_clock;

std::unique_ptr<XWatcher> XWatcher::Open(const std::string& display, EventLog& log) {
  std::unique_ptr<XWatcher> w(new XWatcher(log));
  w->watch_ = XOpenDisplay(display.c_str());
  w->post_ = XOpenDisplay(display.c_str());
  int event = 0, error = 0, major = 0, minor = 0;
  if (w->watch_ == nullptr || w->post_ == nullptr ||
      !XTestQueryExtension(w->post_, &event, &error, &major, &minor)) {
    return nullptr;
  }
  Display* d = w->watch_;
  const int screen = DefaultScreen(d);
  w->window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, unsigned(DisplayWidth(d, screen)),
                                   unsigned(DisplayHeight(d, screen)), 0, BlackPixel(d, screen),
                                   WhitePixel(d, screen));
  XSelectInput(d, w->window_, PointerMotionMask | ButtonPressMask | StructureNotifyMask);
  XMapWindow(d, w->window_);
  XEvent ev;
  do {
    XWindowEvent(d, w->window_, StructureNotifyMask, &ev);
  } while (ev.type != MapNotify);
  XSync(d, False);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return nullptr;
  w->wakeRead_.Reset(fds[0]);
  w->wakeWrite_.Reset(fds[1]);
  w->thread_ = std::jthread([raw = w.get()](std::stop_token stop) { raw->run(stop); });
  return w;
}

XWatcher::~XWatcher() {
  if (thread_.joinable()) {
    thread_.request_stop();
    char byte = 0;
    (void)!::write(wakeWrite_.get(), &byte, 1);
    thread_.join();
  }
  if (watch_ != nullptr) {
    if (window_ != 0) XDestroyWindow(watch_, window_);
    XCloseDisplay(watch_);
  }
  if (post_ != nullptr) XCloseDisplay(post_);
}

void XWatcher::run(std::stop_token stop) {
  Display* d = watch_;
  while (!stop.stop_requested()) {
    while (XPending(d) > 0) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type == MotionNotify) log_.Add(Seen::Kind::position, ev.xmotion.x_root);
      if (ev.type == ButtonPress) log_.Add(Seen::Kind::press, ev.xbutton.x_root);
    }
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
    ::poll(fds, 2, -1);
  }
}

bool XWatcher::PlacePointer(int x, int y) {
  log_.Clear();
  XTestFakeMotionEvent(post_, -1, x, y, CurrentTime);
  XSync(post_, False);
  return log_.WaitFor([&](const std::vector<Seen>& events) {
    return !events.empty() && events.back().kind == Seen::Kind::position && events.back().x == x;
  });
}

Spread XWatcher::MotionSyncMicros(int samples) {
  std::vector<double> us;
  for (int i = 0; i < samples; ++i) {
    const auto start = Clock::now();
    XTestFakeMotionEvent(post_, -1, 600 + 5 * (i % 2), 400, CurrentTime);
    XSync(post_, False);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return SpreadOf(us);
}

Spread XWatcher::MotionSeenMicros(int samples) {
  std::vector<double> us;
  for (int i = 0; i < samples; ++i) {
    const int x = 600 + 5 * (i % 2);
    log_.Clear();
    const auto start = Clock::now();
    XTestFakeMotionEvent(post_, -1, x, 400, CurrentTime);
    XFlush(post_);
    bool seen = log_.WaitFor(
        [&](const std::vector<Seen>& events) { return !events.empty() && events.back().x == x; });
    if (seen)
      us.push_back(
          std::chrono::duration<double, std::micro>(log_.Events().back().at - start).count());
  }
  return SpreadOf(us);
}

}  // namespace tarnwick::bench
