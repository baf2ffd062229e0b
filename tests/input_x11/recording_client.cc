#include "tests/input_x11/recording_client.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>

#include "tests/input_x11/xvfb_server.h"

namespace tarnwick::x11test {

struct RecordingClient::Connection {
  Display* display = nullptr;
  Window window = 0;
  XIM im = nullptr;
  XIC ic = nullptr;

  ~Connection() {
    if (ic != nullptr) XDestroyIC(ic);
    if (im != nullptr) XCloseIM(im);
    if (window != 0) XDestroyWindow(display, window);
    if (display != nullptr) XCloseDisplay(display);
  }
};

base::Result<std::unique_ptr<RecordingClient>> RecordingClient::Start(const std::string& name) {
  // Applications read typed text as UTF-8 only under a UTF-8 locale.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  XSetLocaleModifiers("@im=none");

  auto c = std::make_unique<Connection>();
  c->display = XOpenDisplay(name.c_str());
  if (c->display == nullptr) return base::Error("recording client: cannot open " + name);
  Display* d = c->display;
  c->window =
      XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, XvfbServer::kWidth, XvfbServer::kHeight, 0,
                          BlackPixel(d, DefaultScreen(d)), WhitePixel(d, DefaultScreen(d)));
  XSelectInput(d, c->window,
               PointerMotionMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask |
                   KeyReleaseMask | StructureNotifyMask);
  XMapWindow(d, c->window);
  XEvent ev;
  do {
    XWindowEvent(d, c->window, StructureNotifyMask, &ev);
  } while (ev.type != MapNotify);
  // No window manager runs, so the client takes the focus itself.
  XSetInputFocus(d, c->window, RevertToPointerRoot, CurrentTime);
  c->im = XOpenIM(d, nullptr, nullptr, nullptr);
  if (c->im != nullptr) {
    c->ic = XCreateIC(c->im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                      c->window, XNFocusWindow, c->window, nullptr);
  }
  // Load the keymap now, as a running application has; the first lookup is slow.
  XKeyEvent probe{};
  probe.type = KeyPress;
  probe.display = d;
  probe.keycode = 38;
  char unused[8];
  XLookupString(&probe, unused, sizeof unused, nullptr, nullptr);
  XSync(d, False);

  auto client = std::unique_ptr<RecordingClient>(new RecordingClient(std::move(c)));
  client->displayName_ = name;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return base::ErrnoError("pipe", errno);
  client->wakeRead_.Reset(fds[0]);
  client->wakeWrite_.Reset(fds[1]);
  client->thread_ = std::jthread([raw = client.get()](std::stop_token stop) { raw->run(stop); });
  return client;
}

RecordingClient::RecordingClient(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

RecordingClient::~RecordingClient() {
  if (thread_.joinable()) {
    thread_.request_stop();
    char byte = 0;
    (void)!write(wakeWrite_.get(), &byte, 1);
    thread_.join();
  }
}

void RecordingClient::run(std::stop_token stop) {
  Display* d = connection_->display;
  while (!stop.stop_requested()) {
    while (XPending(d) > 0) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (XFilterEvent(&ev, None)) continue;
      Recorded r;
      switch (ev.type) {
        case MappingNotify:
          XRefreshKeyboardMapping(&ev.xmapping);
          continue;
        case MotionNotify:
          r.kind = Recorded::Kind::kMotion;
          r.x = ev.xmotion.x_root;
          r.y = ev.xmotion.y_root;
          r.state = ev.xmotion.state;
          r.time = ev.xmotion.time;
          break;
        case ButtonPress:
        case ButtonRelease:
          r.kind = ev.type == ButtonPress ? Recorded::Kind::kButtonDown : Recorded::Kind::kButtonUp;
          r.x = ev.xbutton.x_root;
          r.y = ev.xbutton.y_root;
          r.state = ev.xbutton.state;
          r.button = ev.xbutton.button;
          r.time = ev.xbutton.time;
          break;
        case KeyPress:
        case KeyRelease: {
          r.kind = ev.type == KeyPress ? Recorded::Kind::kKeyDown : Recorded::Kind::kKeyUp;
          r.x = ev.xkey.x_root;
          r.y = ev.xkey.y_root;
          r.state = ev.xkey.state;
          r.time = ev.xkey.time;
          r.baseKeysym = XLookupKeysym(&ev.xkey, 0);
          char buffer[64];
          KeySym keysym = NoSymbol;
          int length = 0;
          if (ev.type == KeyPress && connection_->ic != nullptr) {
            int status = 0;
            length = Xutf8LookupString(connection_->ic, &ev.xkey, buffer, sizeof buffer, &keysym,
                                       &status);
          } else {
            length = XLookupString(&ev.xkey, buffer, sizeof buffer, &keysym, nullptr);
          }
          r.keysym = keysym;
          if (ev.type == KeyPress && length > 0) r.text.assign(buffer, static_cast<size_t>(length));
          break;
        }
        default:
          continue;
      }
      std::lock_guard lock(mu_);
      events_.push_back(std::move(r));
      changed_.notify_all();
    }
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
    poll(fds, 2, -1);
  }
}

std::vector<Recorded> RecordingClient::Events() const {
  std::lock_guard lock(mu_);
  return events_;
}

std::vector<Recorded> RecordingClient::WaitFor(
    const std::function<bool(const std::vector<Recorded>&)>& done,
    std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  changed_.wait_for(lock, timeout, [&] { return done(events_); });
  return events_;
}

std::vector<Recorded> RecordingClient::WaitForCount(Recorded::Kind kind, size_t count) const {
  return WaitFor([&](const std::vector<Recorded>& events) {
    size_t n = 0;
    for (const auto& e : events) n += e.kind == kind ? 1 : 0;
    return n >= count;
  });
}

void RecordingClient::Clear() {
  std::lock_guard lock(mu_);
  events_.clear();
}

std::string RecordingClient::Text() const {
  std::lock_guard lock(mu_);
  std::string text;
  for (const auto& e : events_) text += e.text;
  return text;
}

std::vector<unsigned long> RecordingClient::Keymap() const {
  Display* d = XOpenDisplay(displayName_.c_str());
  if (d == nullptr) return {};
  int min = 0, max = 0, perCode = 0;
  XDisplayKeycodes(d, &min, &max);
  KeySym* syms = XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &perCode);
  std::vector<unsigned long> keymap(syms, syms + (max - min + 1) * perCode);
  XFree(syms);
  XCloseDisplay(d);
  return keymap;
}

}  // namespace tarnwick::x11test
