// The tarnwick-tray process as a user runs it, headless, measured from outside: time from
// process start to the port accepting connections; resident memory at start, with 1 and
// with 50 connected clients; wake-ups and CPU time per second with one idle client and with
// one client streaming moves at 240 per second. The dry-run input layer posts the input (it
// logs one line per event it would post). Prints rows of the report table.
// Usage: process_bench TARNWICK_TRAY
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/figures.h"
#include "internal/base/unique_fd.h"

namespace {

using namespace std::chrono_literals;
using tarnwick::base::UniqueFd;
using tarnwick::server::Clock;
using tarnwick::server::Conn;
namespace bench = tarnwick::bench;
namespace fs = std::filesystem;

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "process_bench: %s\n", why.c_str());
  std::exit(1);
}

int FreePort() {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
      ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    Die("no free port");
  }
  return ntohs(addr.sin_port);
}

bool Accepts(int port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(uint16_t(port));
  return ::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

// A private home whose settings start the server on `port` at launch.
struct Home {
  fs::path dir;
  int port;

  explicit Home(int p) : port(p) {
    char tmpl[] = "/tmp/tarnwick-bench.XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) Die("mkdtemp failed");
    dir = tmpl;
    fs::create_directories(dir / "config" / "tarnwick");
    std::ofstream(dir / "config" / "tarnwick" / "settings.json") << fmt::format(
        "{{\n  \"startOnBoot\": false,\n  \"autoRun\": true,\n  \"port\": {}\n}}", port);
  }
  ~Home() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

// The tray process, started headless with the dry-run layer; SIGTERM and reaped at the end.
class Tray {
 public:
  Tray(const std::string& exe, const Home& home) {
    const std::string homeEnv = "HOME=" + home.dir.string();
    const std::string configEnv = "XDG_CONFIG_HOME=" + (home.dir / "config").string();
    started_ = Clock::now();
    pid_ = ::fork();
    if (pid_ < 0) Die("fork failed");
    if (pid_ == 0) {
      int devNull = ::open("/dev/null", O_RDWR);
      ::dup2(devNull, STDIN_FILENO);
      ::dup2(devNull, STDOUT_FILENO);
      ::dup2(devNull, STDERR_FILENO);
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      ::putenv(const_cast<char*>(homeEnv.c_str()));
      ::putenv(const_cast<char*>(configEnv.c_str()));
      ::setenv("TARNWICK_INPUT", "dry-run", 1);
      ::execl(exe.c_str(), exe.c_str(), "--headless", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Tray() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }

  // Polls the port until it accepts; the time since the fork.
  std::chrono::duration<double, std::milli> UntilAccepting(int port) {
    const auto deadline = Clock::now() + 20s;
    while (!Accepts(port)) {
      if (Clock::now() > deadline) Die("the tray did not open its port within 20 s");
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) Die("the tray ended before opening its port");
      std::this_thread::sleep_for(200us);
    }
    return Clock::now() - started_;
  }

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  Clock::time_point started_;
};

std::string Read(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The value of `key:` in a /proc status file, as a number.
uint64_t StatusField(const std::string& status, const std::string& key) {
  auto at = status.find("\n" + key + ":");
  if (at == std::string::npos) return 0;
  return std::strtoull(status.c_str() + at + key.size() + 2, nullptr, 10);
}

struct Usage {
  uint64_t switches = 0;  // voluntary and involuntary context switches, all threads
  uint64_t cpuNs = 0;     // time on a CPU, all threads
  int threads = 0;
};

Usage UsageOf(pid_t pid) {
  Usage u;
  const std::string taskDir = fmt::format("/proc/{}/task", pid);
  DIR* d = ::opendir(taskDir.c_str());
  if (d == nullptr) Die("cannot read " + taskDir);
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const std::string dir = taskDir + "/" + e->d_name;
    const std::string status = "\n" + Read(dir + "/status");
    u.switches += StatusField(status, "voluntary_ctxt_switches") +
                  StatusField(status, "nonvoluntary_ctxt_switches");
    u.cpuNs += std::strtoull(Read(dir + "/schedstat").c_str(), nullptr, 10);
    ++u.threads;
  }
  ::closedir(d);
  return u;
}

double RssMiB(pid_t pid) {
  return double(StatusField("\n" + Read(fmt::format("/proc/{}/status", pid)), "VmRSS")) / 1024;
}

// Wake-ups and CPU time per second over `span`, while `during` (if any) runs meanwhile.
struct Rates {
  double wakeups, cpuMsPerS;
  int threads;
};
Rates RatesOver(pid_t pid, std::chrono::seconds span) {
  const Usage a = UsageOf(pid);
  const auto start = Clock::now();
  std::this_thread::sleep_for(span);
  const Usage b = UsageOf(pid);
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  return {double(b.switches - a.switches) / s, double(b.cpuNs - a.cpuNs) / 1e6 / s, b.threads};
}

std::string RatesText(const Rates& r) {
  return fmt::format("{:.1f} wake-ups/s, CPU {:.2f} ms/s", r.wakeups, r.cpuMsPerS);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: process_bench TARNWICK_TRAY\n");
    return 2;
  }
  const std::string exe = argv[1];
  constexpr int kStarts = 7;
  std::vector<double> startMs;
  for (int i = 0; i < kStarts; ++i) {
    Home home(FreePort());
    Tray tray(exe, home);
    startMs.push_back(tray.UntilAccepting(home.port).count());
  }
  std::vector<double> sorted = startMs;
  std::sort(sorted.begin(), sorted.end());
  bench::Row("Start-up: process start to port accepting (headless)",
             fmt::format("median {:.1f} ms (min {:.1f}, max {:.1f})", sorted[kStarts / 2],
                         sorted.front(), sorted.back()),
             fmt::format("{} launches of tarnwick-tray --headless with auto-run on; fork() to the "
                         "first successful connect(), polled every 0.2 ms",
                         kStarts));

  Home home(FreePort());
  Tray tray(exe, home);
  tray.UntilAccepting(home.port);
  std::this_thread::sleep_for(1s);
  const Usage atStart = UsageOf(tray.pid());
  const double rssStart = RssMiB(tray.pid());

  Conn first = bench::Verified(home.port);
  (void)first.WriteAll("{\"type\":\"ping\"}\n");
  bench::AwaitPong(first);
  std::this_thread::sleep_for(1s);
  const double rssOne = RssMiB(tray.pid());

  const Rates idle = RatesOver(tray.pid(), 10s);
  bench::Row("Server process, one idle connected client", RatesText(idle),
             fmt::format("context switches and CPU time (schedstat) summed over the process's {} "
                         "threads, over 10 s; includes the tray's once-a-second status refresher",
                         idle.threads));

  Rates streaming{};
  {
    std::jthread sender([&](std::stop_token stop) {
      const auto period = std::chrono::nanoseconds(1'000'000'000 / 240);
      auto next = Clock::now();
      while (!stop.stop_requested()) {
        (void)first.WriteAll(R"({"type":"move","x":0.4,"y":-0.2})"
                             "\n");
        next += period;
        std::this_thread::sleep_until(next);
      }
    });
    std::this_thread::sleep_for(1s);
    streaming = RatesOver(tray.pid(), 10s);
  }
  bench::Row("Server process, one client streaming moves at 240/s", RatesText(streaming),
             "as above, while the client writes one move line every 1/240 s; the queue hands the "
             "moves over as at most 125 Move calls/s, each logged by the dry-run layer");

  std::vector<Conn> more;
  for (int i = 1; i < 50; ++i) {
    more.push_back(bench::Verified(home.port));
    (void)more.back().WriteAll("{\"type\":\"ping\"}\n");
    bench::AwaitPong(more.back());
  }
  std::this_thread::sleep_for(1s);
  const double rssFifty = RssMiB(tray.pid());
  const Usage atFifty = UsageOf(tray.pid());
  bench::Row("Resident memory",
             fmt::format("{:.1f} MiB at start, {:.1f} MiB with 1 client, {:.1f} MiB with 50",
                         rssStart, rssOne, rssFifty),
             fmt::format("VmRSS of tarnwick-tray --headless, 1 s after the port opened / the "
                         "clients' pongs came back; {} threads at start, {} with 50 clients",
                         atStart.threads, atFifty.threads));
  return 0;
}
