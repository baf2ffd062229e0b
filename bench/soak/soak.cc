// The soak: the tray's real menu logic and the real server with the desktop controller over
// a recording layer, for a bounded time. Four clients stream moves, clicks and keys at a
// phone's rates while others connect, send garbage and oversized lines, probe, reset, idle
// out and disconnect; the start/stop menu item is clicked every few seconds. At the end the
// process's descriptors, threads, open connections and memory are compared with their start
// values, and every click and key the server accepted while running must have reached the
// layer (bench/README.md gives the counting rule). Prints figures, PASS/FAIL lines and
// "N passed, N failed". Usage: soak [--seconds N]   (default 120, at least 60)
#include <dirent.h>
#include <fmt/format.h>
#include <malloc.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/soak/recording_layer.h"
#include "cmd/tarnwick-tray/port_probe.h"
#include "cmd/tarnwick-tray/tray.h"
#include "internal/input/input_desktop.h"
#include "internal/protocol/app_code.h"
#include "internal/server/dial.h"
#include "internal/server/runtime.h"
#include "tests/tray/fake_shell.h"

namespace {

using namespace std::chrono_literals;
using tarnwick::server::Clock;
using tarnwick::server::Conn;
namespace bench = tarnwick::bench;
namespace server = tarnwick::server;
namespace tray = tarnwick::tray;
namespace base = tarnwick::base;

// --- process figures ---

int CountEntries(const char* dir) {
  int n = 0;
  if (DIR* d = ::opendir(dir)) {
    while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n;
}

struct Footprint {
  int fds = 0, threads = 0;
  double rssMiB = 0;
};

Footprint Measure() {
  ::malloc_trim(0);  // what the allocator holds but does not use is not a leak
  Footprint f;
  f.fds = CountEntries("/proc/self/fd") - 1;  // less the one opendir holds
  f.threads = CountEntries("/proc/self/task");
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) f.rssMiB = std::strtod(line.c_str() + 6, nullptr) / 1024;
  }
  return f;
}

// --- the system under test ---

class NoLaser final : public tarnwick::laser::Laser {
 public:
  void Show() override {}
  void Hide() override {}
  void Calibrate() override {}
  void Move(double, double) override {}
};

// The tray's view of the real server; keeps a pointer so the soak can read its counters.
class RuntimeServer final : public tray::Server {
 public:
  explicit RuntimeServer(std::unique_ptr<server::Runtime> r) : runtime_(std::move(r)) {}
  base::Status Start(const base::Context& ctx) override { return runtime_->Start(ctx); }
  base::Status Stop() override { return runtime_->Stop(); }
  bool Running() const override { return runtime_->Running(); }
  int64_t ActiveConnections() const override { return runtime_->ActiveConnections(); }

 private:
  std::unique_ptr<server::Runtime> runtime_;
};

class NoStartup final : public tarnwick::startup::Manager {
 public:
  base::Status Enable(const std::string&) override { return {}; }
  base::Status Disable() override { return {}; }
  base::Result<bool> Status() override { return false; }
};

class NoAdvertisement final : public tray::Advertisement {
 public:
  void Close() override {}
};

// Everything the threads share: the port, the stop counter and the tallies.
struct Soak {
  int64_t port = 0;
  Clock::time_point end;
  std::shared_ptr<bench::RecordingLayer> layer = std::make_shared<bench::RecordingLayer>();
  NoLaser laser;
  RuntimeServer* server = nullptr;
  // Bumped before every click that stops the server.
  std::atomic<uint64_t> stops{0};

  std::mutex mu;
  std::vector<std::string> failures;
  uint64_t sent = 0, proven = 0, ran = 0, droppedAtStop = 0, lost = 0;
  uint64_t connections = 0, pongs = 0, errorReplies = 0;
  uint64_t churnOps = 0, churnCutByStop = 0, refusedWhileStopped = 0;
  std::vector<double> idleSeconds;
  uint64_t startStopClicks = 0;

  bool Over() const { return Clock::now() >= end; }
  void Fail(std::string what) {
    std::lock_guard lock(mu);
    if (failures.size() < 20) std::fprintf(stderr, "soak: %s\n", what.c_str());
    failures.push_back(std::move(what));
  }
};

// A connection that has read the first greeting line; nothing when the port is closed.
std::optional<Conn> Connect(Soak& s) {
  auto dialed = server::Dial("127.0.0.1", s.port, 2s);
  if (!dialed.ok()) return std::nullopt;
  Conn c = std::move(dialed).value();
  c.SetDeadline(Clock::now() + 5s);
  auto first = c.ReadLine();
  if (!first.ok() || !first.value()) return std::nullopt;  // closed at once by a Stop
  return c;
}

std::string Hello() {
  return R"({"type":"hello","appCode":")" + std::string(tarnwick::protocol::AppCode()) + "\"}\n";
}

enum class Reply { pong, ended, timedOut };
// Reads until a pong; counts error replies on the way.
Reply AwaitPong(Conn& c, Clock::duration within, uint64_t* errors = nullptr) {
  c.SetDeadline(Clock::now() + within);
  for (;;) {
    auto line = c.ReadLine();
    if (!line.ok()) return line.error().code() == ETIMEDOUT ? Reply::timedOut : Reply::ended;
    if (!line.value()) return Reply::ended;
    if (line.value()->find(R"("type":"pong")") != std::string_view::npos) return Reply::pong;
    if (errors != nullptr && line.value()->find(R"("type":"error")") != std::string_view::npos) {
      ++*errors;
    }
  }
}

// Reads until the server closes the connection; false if it is still open after `within`.
bool AwaitClose(Conn& c, Clock::duration within) {
  c.SetDeadline(Clock::now() + within);
  for (;;) {
    auto line = c.ReadLine();
    if (!line.ok()) return line.error().code() != ETIMEDOUT;
    if (!line.value()) return true;
  }
}

// --- streaming clients ---

struct Streamer {
  int index;
  std::string click, clickTag, key, keyTag;
};

Streamer StreamerFor(int i) {
  static const char* kClicks[] = {R"({"type":"click","button":"left"})",
                                  R"({"type":"click","button":"right"})",
                                  R"({"type":"click","button":"middle"})",
                                  R"({"type":"click","button":"left","action":"double"})"};
  static const char* kTags[] = {"click:left", "click:right", "click:middle", "double:left"};
  const std::string key(1, char('a' + i));
  return {i, kClicks[i], kTags[i], R"({"type":"key","key":")" + key + "\"}", "key:" + key};
}

// One connection's life: rounds of about 100 ms (twelve moves 8 ms apart with one click or
// key among them, then a ping) until the soak ends or the server closes the connection.
void StreamOneConnection(Soak& s, const Streamer& st, std::mt19937& random) {
  auto ran = [&] { return s.layer->Count(st.clickTag) + s.layer->Count(st.keyTag); };
  const uint64_t stopsBefore = s.stops.load();
  const uint64_t ranBefore = ran();
  auto conn = Connect(s);
  if (!conn) {
    std::lock_guard lock(s.mu);
    ++s.refusedWhileStopped;
    return;
  }
  (void)conn->WriteAll(Hello());
  uint64_t sent = 0, proven = 0, pongs = 0;
  bool serverClosed = false;
  std::uniform_real_distribution<double> delta(-2, 2);
  for (int round = 0; !s.Over(); ++round) {
    uint64_t inRound = 0;
    bool writeFailed = false;
    for (int m = 0; m < 12 && !writeFailed; ++m) {
      std::string lines = fmt::format("{{\"type\":\"move\",\"x\":{:.3f},\"y\":{:.3f}}}\n",
                                      delta(random), delta(random));
      if (m == 6) {
        lines += (round % 2 == 0 ? st.click : st.key) + "\n";
        ++inRound;
      }
      writeFailed = conn->WriteAll(lines).has_value();
      std::this_thread::sleep_for(8ms);
    }
    sent += inRound;
    if (writeFailed || conn->WriteAll("{\"type\":\"ping\"}\n")) {
      serverClosed = true;
      break;
    }
    const Reply reply = AwaitPong(*conn, 5s);
    if (reply == Reply::timedOut) {
      s.Fail(fmt::format("streamer {}: no pong within 5 s", st.index));
      break;
    }
    if (reply == Reply::ended) {
      serverClosed = true;
      break;
    }
    // The pong proves every line before the ping was dispatched while the run was live.
    proven += inRound;
    ++pongs;
  }
  if (!serverClosed) {
    conn->CloseWrite();  // what was queued still runs; the server then closes
    if (!AwaitClose(*conn, 10s)) s.Fail(fmt::format("streamer {}: not closed", st.index));
  }
  // The server closes a connection only after its queue task has ended: the count is final.
  const uint64_t ranHere = ran() - ranBefore;
  const bool stopped = s.stops.load() != stopsBefore;
  std::lock_guard lock(s.mu);
  ++s.connections;
  s.pongs += pongs;
  s.sent += sent;
  s.proven += proven;
  s.ran += ranHere;
  if (ranHere > sent) {
    s.failures.push_back(
        fmt::format("streamer {}: {} actions ran, only {} sent", st.index, ranHere, sent));
  }
  if (ranHere < proven) {
    if (stopped) {
      s.droppedAtStop += proven - ranHere;
    } else {
      s.lost += proven - ranHere;
    }
  }
  if (serverClosed && !stopped) {
    s.failures.push_back(
        fmt::format("streamer {}: the server closed the connection though "
                    "nothing stopped it",
                    st.index));
  }
}

void StreamClient(Soak& s, int index) {
  const Streamer st = StreamerFor(index);
  std::mt19937 random(100 + index);
  while (!s.Over()) {
    StreamOneConnection(s, st, random);
    if (!s.Over()) std::this_thread::sleep_for(50ms);
  }
}

// --- the others ---

// One short-lived client doing one of the things phones and strangers do. False when its
// outcome was not what a running server gives (only judged when no Stop came in between).
bool ChurnOnce(Soak& s, std::mt19937& random) {
  auto conn = Connect(s);
  if (!conn) return true;
  const int kind = std::uniform_int_distribution<int>(0, 5)(random);
  switch (kind) {
    case 0: {  // a well-behaved client: hello, ping, goodbye
      (void)conn->WriteAll(Hello() + "{\"type\":\"ping\"}\n");
      if (AwaitPong(*conn, 5s) != Reply::pong) return false;
      conn->CloseWrite();
      return AwaitClose(*conn, 5s);
    }
    case 1: {  // garbage: each line is answered with an error, then a ping still works
      std::string junk(std::uniform_int_distribution<size_t>(1, 300)(random), '\0');
      for (char& ch : junk) {
        ch = char(std::uniform_int_distribution<int>(1, 255)(random));
        if (ch == '\n') ch = '#';
      }
      const std::string lines = "#" + junk + "\nnot json\n{\"type\":\"move\",\"x\":\"far\"}\n";
      uint64_t errors = 0;
      (void)conn->WriteAll(lines + Hello() + lines + "{\"type\":\"ping\"}\n");
      if (AwaitPong(*conn, 5s, &errors) != Reply::pong || errors != 6) return false;
      std::lock_guard lock(s.mu);
      s.errorReplies += errors;
      return true;
    }
    case 2: {  // an oversized line ends the connection
      (void)conn->WriteAll(Hello() + std::string(70'000, 'x') + "\n");
      return AwaitClose(*conn, 5s);
    }
    case 3: {  // a probe: closed with no reply
      (void)conn->WriteAll("{\"type\":\"probe\"}\n");
      return AwaitClose(*conn, 5s);
    }
    case 4: {  // a reset in the middle of a session
      (void)conn->WriteAll(Hello() + "{\"type\":\"ping\"}\n");
      if (AwaitPong(*conn, 5s) != Reply::pong) return false;
      linger hard{1, 0};
      ::setsockopt(conn->fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      conn->Close();
      return true;
    }
    default:  // connects and goes away without a word
      conn->Close();
      return true;
  }
}

void ChurnClient(Soak& s, int index) {
  std::mt19937 random(200 + index);
  while (!s.Over()) {
    const uint64_t stopsBefore = s.stops.load();
    const bool ok = ChurnOnce(s, random);
    const bool stopped = s.stops.load() != stopsBefore;
    {
      std::lock_guard lock(s.mu);
      ++s.churnOps;
      if (!ok && stopped) ++s.churnCutByStop;
    }
    if (!ok && !stopped) s.Fail(fmt::format("churn client {}: unexpected outcome", index));
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 200)(random)));
  }
}

// Says hello and a ping, then nothing: the read deadline must end the connection.
void IdleClient(Soak& s) {
  const auto deadline = Clock::now() + 10s;
  std::optional<Conn> conn;
  while (!(conn = Connect(s))) {
    if (Clock::now() > deadline) return s.Fail("idle client: the server never accepted it");
    std::this_thread::sleep_for(100ms);
  }
  (void)conn->WriteAll(Hello() + "{\"type\":\"ping\"}\n");
  if (AwaitPong(*conn, 5s) != Reply::pong) return;  // a Stop took it; no idle-out to see
  const auto quietSince = Clock::now();
  if (!AwaitClose(*conn, 45s)) return s.Fail("idle client: still open after 45 s");
  const double seconds = std::chrono::duration<double>(Clock::now() - quietSince).count();
  std::lock_guard lock(s.mu);
  s.idleSeconds.push_back(seconds);
}

// --- the menu ---

// The start/stop item, found by its title as a user finds it.
tarnwick::shell::ItemId StartStopItem(tray::FakeShell& shell) {
  const auto menu = shell.Menu();
  for (size_t i = 0; i < menu.size(); ++i) {
    if (menu[i].title == "Stop Server" || menu[i].title == "Start Server") {
      return tarnwick::shell::ItemId(i);
    }
  }
  return -1;
}

// Clicks start/stop as a user does; false when the click was not carried out as expected.
bool ClickStartStop(Soak& s, tray::FakeShell& shell) {
  const auto item = StartStopItem(shell);
  if (item < 0) return false;
  const bool stopping = s.server->Running();
  if (stopping) ++s.stops;
  if (!shell.Click(item)) return false;
  {
    std::lock_guard lock(s.mu);
    ++s.startStopClicks;
  }
  return s.server->Running() != stopping;
}

void MenuUser(Soak& s, tray::FakeShell& shell) {
  std::mt19937 random(7);
  while (!s.Over()) {
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(2000, 5000)(random)));
    if (s.Over()) break;
    if (!ClickStartStop(s, shell)) s.Fail("start/stop click not carried out");
  }
}

// --- report ---

struct Checks {
  int passed = 0, failed = 0;
  void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", what.c_str());
    (ok ? passed : failed)++;
  }
};

}  // namespace

int main(int argc, char** argv) {
  int seconds = 120;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: soak [--seconds N]   (N at least 60; default 120)\n");
      return 2;
    }
  }
  if (seconds < 60) {
    std::fprintf(stderr, "soak: --seconds must be at least 60 (idle clients need 30 s)\n");
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);

  Soak s;
  auto controller = tarnwick::input::newController(s.layer);
  // A port that was free a moment ago; the tray's settings name it, as a user's do.
  {
    auto probe = server::New(0, controller, s.laser);
    if (probe->Start(base::Context::Background())) return 1;
    s.port = probe->ListeningPort();
  }

  tray::FakeShell shell;
  tray::Services services;
  services.loadSettings = [&] {
    return base::Result<tarnwick::config::Settings>(
        tarnwick::config::Settings{.StartOnBoot = false, .AutoRun = true, .Port = s.port});
  };
  services.saveSettings = [](const tarnwick::config::Settings&) { return base::Status{}; };
  services.configPath = [] { return base::Result<std::string>(std::string("/nonexistent")); };
  services.newServer = [&](int64_t port) {
    auto adapter = std::make_unique<RuntimeServer>(server::New(port, controller, s.laser));
    s.server = adapter.get();
    return std::unique_ptr<tray::Server>(std::move(adapter));
  };
  services.advertise = [](const base::Context&, int64_t) {
    return base::Result<std::shared_ptr<tray::Advertisement>>(std::make_shared<NoAdvertisement>());
  };
  services.newStartupManager = [] { return std::make_unique<NoStartup>(); };
  services.checkPermission = [] { return true; };
  services.checkPermissionAndPrompt = [] { return true; };
  services.openPath = [](const std::string&) {};
  services.openPermissionScreens = [] {};
  services.isPortOpen = [](int64_t port) { return tray::isPortOpen(port); };
  services.loadIcon = [] { return base::Result<std::string>(std::string("\x89PNG")); };
  services.executablePath = "/usr/local/bin/tarnwick-tray";

  Checks checks;
  auto app = std::make_unique<tray::Tray>(shell, services);
  app->onReady();
  if (s.server == nullptr || !s.server->Running()) {
    checks.Check(false, "the tray started the server at launch");
    return 1;
  }
  std::this_thread::sleep_for(1500ms);  // the refresher's first passes
  const Footprint start = Measure();
  const auto began = Clock::now();
  s.end = began + std::chrono::seconds(seconds);
  std::printf("soak: %d s on port %lld; load average %s\n", seconds, static_cast<long long>(s.port),
              [] {
                std::ifstream in("/proc/loadavg");
                std::string a, b, c;
                in >> a >> b >> c;
                return a + " " + b + " " + c;
              }()
                  .c_str());
  std::fflush(stdout);

  Footprint warm;
  {
    std::vector<std::jthread> clients;
    for (int i = 0; i < 4; ++i) clients.emplace_back([&, i] { StreamClient(s, i); });
    for (int i = 0; i < 2; ++i) clients.emplace_back([&, i] { ChurnClient(s, i); });
    std::jthread menu([&] { MenuUser(s, shell); });
    // Idle clients start while there is time for them to be timed out before the end.
    std::vector<std::jthread> idlers;
    const auto lastIdle = s.end - 40s;
    bool warmTaken = false;
    for (auto next = began + 2s; Clock::now() < s.end; next += 10s) {
      std::this_thread::sleep_until(std::min(next, s.end));
      if (Clock::now() < lastIdle) idlers.emplace_back([&] { IdleClient(s); });
      if (!warmTaken && Clock::now() - began >= std::chrono::seconds(seconds) / 4) {
        warm = Measure();
        warmTaken = true;
      }
    }
  }  // every client has finished and closed

  if (!s.server->Running() && !ClickStartStop(s, shell)) s.Fail("final start click failed");
  const auto drained = Clock::now() + 40s;
  while (s.server->ActiveConnections() != 0 && Clock::now() < drained) {
    std::this_thread::sleep_for(50ms);
  }
  std::this_thread::sleep_for(1500ms);
  const Footprint end = Measure();
  const int64_t active = s.server->ActiveConnections();

  std::lock_guard lock(s.mu);
  double idleMin = 1e9, idleMax = 0;
  for (double t : s.idleSeconds) {
    idleMin = std::min(idleMin, t);
    idleMax = std::max(idleMax, t);
  }
  std::printf("streaming connections: %llu, pongs %llu\n",
              static_cast<unsigned long long>(s.connections),
              static_cast<unsigned long long>(s.pongs));
  std::printf(
      "clicks and keys: %llu sent, %llu proven by a pong, %llu ran, %llu dropped at a "
      "Stop by design, %llu lost\n",
      static_cast<unsigned long long>(s.sent), static_cast<unsigned long long>(s.proven),
      static_cast<unsigned long long>(s.ran), static_cast<unsigned long long>(s.droppedAtStop),
      static_cast<unsigned long long>(s.lost));
  std::printf("layer: %llu pointer moves\n", static_cast<unsigned long long>(s.layer->Moves()));
  std::printf(
      "churn: %llu short connections (%llu cut short by a Stop), %llu error replies to "
      "garbage\n",
      static_cast<unsigned long long>(s.churnOps),
      static_cast<unsigned long long>(s.churnCutByStop),
      static_cast<unsigned long long>(s.errorReplies));
  std::printf("idle clients timed out: %zu, after %.2f to %.2f s of silence\n",
              s.idleSeconds.size(), s.idleSeconds.empty() ? 0.0 : idleMin, idleMax);
  std::printf("start/stop clicks: %llu\n", static_cast<unsigned long long>(s.startStopClicks));
  std::printf("descriptors: %d at start, %d at the end\n", start.fds, end.fds);
  std::printf("threads: %d at start, %d at the end\n", start.threads, end.threads);
  std::printf(
      "resident memory: %.1f MiB at start, %.1f MiB after a quarter, %.1f MiB at the "
      "end\n",
      start.rssMiB, warm.rssMiB, end.rssMiB);
  std::fflush(stdout);

  checks.Check(s.failures.empty(),
               fmt::format("no unexpected client outcome ({} seen)", s.failures.size()));
  checks.Check(s.lost == 0 && s.proven > 0,
               fmt::format("no click or key the server accepted while running was lost ({} of "
                           "{})",
                           s.lost, s.proven));
  checks.Check(s.startStopClicks >= uint64_t(seconds / 6),
               fmt::format("the server was stopped and started from the menu ({} clicks)",
                           s.startStopClicks));
  checks.Check(!s.idleSeconds.empty() && idleMin >= 29.5 && idleMax <= 32,
               fmt::format("idle clients were disconnected by the 30 s read deadline ({})",
                           s.idleSeconds.size()));
  checks.Check(active == 0, fmt::format("ActiveConnections() back to 0 ({})", active));
  checks.Check(end.fds == start.fds,
               fmt::format("open descriptors back to {} ({})", start.fds, end.fds));
  checks.Check(end.threads == start.threads,
               fmt::format("threads back to {} ({})", start.threads, end.threads));
  // The allocator keeps thread arenas and stacks once touched; growth past the warm-up is
  // what a leak would show.
  checks.Check(end.rssMiB <= warm.rssMiB + 2,
               fmt::format("resident memory steady after warm-up ({:.1f} → {:.1f} MiB)",
                           warm.rssMiB, end.rssMiB));
  app->Shutdown();
  std::printf("%d passed, %d failed\n", checks.passed, checks.failed);
  return checks.failed == 0 ? 0 : 1;
}
