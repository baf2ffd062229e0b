// The TCP server: listens on the configured port, greets every client, checks its hello,
// reads its lines under a 30-second deadline and hands accepted messages to dispatch.
//
// Threads: Start, Stop, Running, ActiveConnections and ListeningPort are safe from any
// thread. One accept task per run; one connection task and one input queue task per
// connection. The destructor stops the server, ends every connection and joins all of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "internal/base/context.h"
#include "internal/base/error.h"
#include "internal/input/input.h"
#include "internal/laser/laser.h"
#include "internal/protocol/messages.h"
#include "internal/server/conn.h"
#include "internal/server/input_dispatcher.h"
#include "internal/server/listener.h"
#include "internal/server/peer_gate.h"
#include "internal/server/waker.h"

namespace tarnwick::server {

// Each connection line must arrive within this long of the previous one.
inline constexpr std::chrono::seconds kReadTimeout{30};
// Open connections past this are closed at once, so a flood cannot exhaust the process.
inline constexpr int64_t kMaxConnections = 64;

class Runtime {
 public:
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Listens and starts the accept task. "already running" when it runs; the listener's
  // error (with the system's reason, e.g. "address already in use") when listening fails.
  base::Status Start(const base::Context& ctx);
  // Stops listening and cancels the run; open connections end after their next message.
  base::Status Stop();
  bool Running() const;
  // Accepted connections whose clean-up has not finished.
  int64_t ActiveConnections() const;
  // The port listened on while running (the one the system chose when the port is 0), or 0.
  int64_t ListeningPort() const;

 private:
  friend std::unique_ptr<Runtime> New(int64_t, std::shared_ptr<input::Controller>, laser::Laser&);

  // A connection task and whether it has finished, so the accept task can reap it.
  struct ConnTask {
    std::atomic<bool> finished{false};
    std::jthread thread;
  };

  Runtime(int64_t port, std::shared_ptr<input::Controller> input, laser::Laser& laser);

  // `stopFd` wakes the accept task at Stop; `closeFd` wakes every connection at destruction.
  // Neither takes mu_: Stop holds it while it waits for the accept task to end.
  void acceptLoop(base::Context ctx, const Listener& listener, int stopFd, int closeFd);
  void handleConn(base::Context ctx, Conn conn);
  void dispatch(const protocol::Message& msg, Conn& conn, inputDispatcher& inputQueue,
                const std::string& clientAppCode);
  static std::string hostname();

  // Accept task: checks the peer and the bound, then starts the connection task.
  void admit(const base::Context& ctx, Accepted accepted, PeerGate& gate, int closeFd);
  void reapFinished();

  const int64_t port_;
  const std::shared_ptr<input::Controller> input_;
  laser::Laser& laser_;
  std::atomic<int64_t> activeConns_{0};

  mutable std::mutex mu_;  // guards the fields down to acceptTask_
  std::optional<Listener> listener_;
  base::Context::CancelFunc cancel_;
  std::optional<Waker> stopWaker_;  // fired by Stop to wake the accept task
  std::jthread acceptTask_;
  std::optional<Waker> closeWaker_;  // fired by the destructor to end every connection

  std::mutex connsMu_;
  std::list<ConnTask> conns_;  // guarded by connsMu_
};

// A stopped Runtime for `port` with the process's desktop controller and laser overlay.
std::unique_ptr<Runtime> New(int64_t port);
// The same with the given controller and laser (which must outlive the Runtime).
std::unique_ptr<Runtime> New(int64_t port, std::shared_ptr<input::Controller> controller,
                             laser::Laser& laser);

}  // namespace tarnwick::server
