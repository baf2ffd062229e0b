#include "internal/server/runtime.h"

#include <poll.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "internal/base/host.h"
#include "internal/base/log.h"
#include "internal/protocol/app_code.h"
#include "internal/protocol/replies.h"
#include "internal/server/input_log.h"
#include "internal/server/sock_addr.h"

namespace tarnwick::server {
namespace {

// Runs `fn` when the scope ends, however it ends.
template <class Fn>
class ScopeExit {
 public:
  explicit ScopeExit(Fn fn) : fn_(std::move(fn)) {}
  ~ScopeExit() { fn_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Fn fn_;
};

// Accept failures that come back at once while the system is short of descriptors or
// memory; retrying without a pause would spin and flood the log.
bool IsResourceShortage(int err) {
  return err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM;
}

// Waits `pause` or until `stopFd` becomes readable.
void PauseUnlessStopped(int stopFd, std::chrono::milliseconds pause) {
  pollfd fd{stopFd, POLLIN, 0};
  ::poll(&fd, 1, int(pause.count()));
}

}  // namespace

std::unique_ptr<Runtime> New(int64_t port) {
  return New(port, input::NewController(), laser::Overlay());
}

std::unique_ptr<Runtime> New(int64_t port, std::shared_ptr<input::Controller> controller,
                             laser::Laser& laser) {
  return std::unique_ptr<Runtime>(new Runtime(port, std::move(controller), laser));
}

Runtime::Runtime(int64_t port, std::shared_ptr<input::Controller> input, laser::Laser& laser)
    : port_(port), input_(std::move(input)), laser_(laser) {}

Runtime::~Runtime() {
  Stop();
  {
    std::lock_guard lock(mu_);
    if (closeWaker_) closeWaker_->Fire();
  }
  std::list<ConnTask> conns;
  {
    std::lock_guard lock(connsMu_);
    conns.swap(conns_);
  }
  conns.clear();  // joins every connection task
}

base::Status Runtime::Start(const base::Context& ctx) {
  std::lock_guard lock(mu_);
  if (listener_) return base::Error("already running");
  if (!closeWaker_) {
    auto waker = Waker::Create();
    if (!waker.ok()) return waker.error();
    closeWaker_.emplace(std::move(waker).value());
  }
  auto stopWaker = Waker::Create();
  if (!stopWaker.ok()) return stopWaker.error();
  auto listener = Listener::Listen(port_);
  if (!listener.ok()) return listener.error();

  auto [runCtx, cancel] = base::Context::WithCancel(ctx);
  listener_.emplace(std::move(listener).value());
  stopWaker_.emplace(std::move(stopWaker).value());
  try {
    acceptTask_ =
        std::jthread([this, runCtx = runCtx, l = &*listener_, stopFd = stopWaker_->fd(),
                      closeFd = closeWaker_->fd()] { acceptLoop(runCtx, *l, stopFd, closeFd); });
  } catch (const std::system_error& e) {
    cancel();
    listener_.reset();
    stopWaker_.reset();
    return base::Error(std::string("start accept task: ") + e.what(), e.code().value());
  }
  cancel_ = std::move(cancel);
  base::log::Printf("server listening on {}", listener_->LocalAddress());
  return std::nullopt;
}

base::Status Runtime::Stop() {
  std::lock_guard lock(mu_);
  if (cancel_) {
    cancel_();
    cancel_ = nullptr;
  }
  if (!listener_) return std::nullopt;
  // The accept task must be gone before the socket closes, so the port is free when Stop
  // returns and no fd number is reused under it.
  stopWaker_->Fire();
  if (acceptTask_.joinable()) acceptTask_.join();
  stopWaker_.reset();
  base::Status err = listener_->Close();
  listener_.reset();
  return err;
}

bool Runtime::Running() const {
  std::lock_guard lock(mu_);
  return listener_.has_value();
}

int64_t Runtime::ActiveConnections() const {
  return activeConns_.load();
}

int64_t Runtime::ListeningPort() const {
  std::lock_guard lock(mu_);
  return listener_ ? listener_->Port() : 0;
}

std::string Runtime::hostname() {
  auto name = base::Hostname();
  if (!name.ok() || name.value().empty()) return "Tarnwick-Server";
  return name.value();
}

void Runtime::acceptLoop(base::Context ctx, const Listener& listener, int stopFd, int closeFd) {
  PeerGate gate;
  std::chrono::milliseconds pause{5};
  for (;;) {
    auto accepted = listener.Accept(stopFd);
    if (!accepted.ok()) {
      if (ctx.Done() || accepted.error().code() == ECANCELED) return;
      base::log::Printf("accept error: {}", accepted.error().message());
      if (IsResourceShortage(accepted.error().code())) {
        PauseUnlessStopped(stopFd, pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(1000));
      }
      continue;
    }
    pause = std::chrono::milliseconds(5);
    admit(ctx, std::move(accepted).value(), gate, closeFd);
  }
}

void Runtime::admit(const base::Context& ctx, Accepted accepted, PeerGate& gate, int closeFd) {
  const std::string peer = FormatAddress(accepted.peer);
  // Refused connections close when `accepted` goes out of scope.
  if (!gate.Admit(accepted.peer)) {
    base::log::Printf("refused connection from {}: not on the local network", peer);
    return;
  }
  if (activeConns_.load() >= kMaxConnections) {
    base::log::Printf("refused connection from {}: too many open connections ({})", peer,
                      kMaxConnections);
    return;
  }
  reapFinished();
  Conn conn(std::move(accepted.fd), peer);
  conn.SetWakeFd(closeFd);
  activeConns_.fetch_add(1);
  std::lock_guard lock(connsMu_);
  ConnTask& task = conns_.emplace_back();
  try {
    task.thread = std::jthread([this, ctx, &task, conn = std::move(conn)]() mutable {
      handleConn(ctx, std::move(conn));
      task.finished.store(true);
    });
  } catch (const std::system_error& e) {
    conns_.pop_back();
    activeConns_.fetch_sub(1);
    base::log::Printf("refused connection from {}: cannot start its task: {}", peer, e.what());
  }
}

void Runtime::reapFinished() {
  std::lock_guard lock(connsMu_);
  conns_.remove_if([](ConnTask& t) { return t.finished.load(); });  // joins them
}

void Runtime::handleConn(base::Context ctx, Conn conn) {
  auto [dispatcherCtx, stopDispatcher] = base::Context::WithCancel(ctx);
  std::unique_ptr<inputDispatcher> inputQueue;
  ScopeExit cleanUp([&] {
    if (inputQueue) {
      // What the peer sent before it went still runs, unless the server is stopping.
      inputQueue->finishQueued();
      inputQueue->stop();
    }
    stopDispatcher();
    conn.Close();
    activeConns_.fetch_sub(1);
  });

  auto created = newInputDispatcher(dispatcherCtx, input_);
  if (!created.ok()) {
    base::log::Printf("connection from {} closed: {}", conn.peer(), created.error().message());
    return;
  }
  inputQueue = std::move(created).value();

  // A client that never reads must not hold the task in a write for ever.
  conn.SetDeadline(Clock::now() + kReadTimeout);
  if (conn.WriteAll(protocol::Welcome(hostname(), protocol::kHostOS))) return;
  if (conn.WriteAll(protocol::Connected(protocol::kHostOS))) return;
  for (const std::string& code : protocol::CompatibleAppCodes()) {
    if (code == protocol::AppCode()) continue;
    if (conn.WriteAll(protocol::WelcomeFor(code, hostname(), protocol::kHostOS))) return;
    if (conn.WriteAll(protocol::ConnectedFor(code, protocol::kHostOS))) return;
  }

  conn.SetDeadline(Clock::now() + kReadTimeout);
  bool codeVerified = false;
  bool sessionLogged = false;
  std::string clientAppCode;
  for (;;) {
    auto line = conn.ReadLine();
    if (!line.ok()) {
      base::log::Printf("client read error: {}", line.error().message());
      break;
    }
    if (!line.value()) break;  // clean end of stream
    const std::string_view text = *line.value();
    conn.SetDeadline(Clock::now() + kReadTimeout);

    auto parsed = protocol::Parse(text);
    if (!parsed.ok()) {
      const std::string& why = parsed.error().message();
      if (verboseInputLogs()) {
        base::log::Printf("protocol error from {}: {} line={}", conn.peer(), why, text);
      } else {
        base::log::Printf("protocol error from {}: {}", conn.peer(), why);
      }
      // A failed write is left to the next read to notice.
      (void)conn.WriteAll(protocol::Error(why));
      continue;
    }
    const protocol::Message& msg = parsed.value();
    if (msg.Type == "probe") return;
    if (!codeVerified) {
      if (msg.Type != "hello") return;
      clientAppCode = msg.AppCode;
      if (!protocol::IsCompatibleAppCode(clientAppCode)) return;
    }
    if (!sessionLogged) {
      base::log::Printf("client connected: {}", conn.peer());
      sessionLogged = true;
    }
    dispatch(msg, conn, *inputQueue, clientAppCode);
    if (ctx.Done()) return;
    codeVerified = true;
  }
  if (sessionLogged) base::log::Printf("client disconnected: {}", conn.peer());
}

}  // namespace tarnwick::server
