// tarnwick-client: talks the Tarnwick protocol from a terminal or a script. Connects, prints
// the server's greeting, sends a hello, sends the given JSON lines and prints every reply.
#include <CLI/CLI.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "internal/protocol/app_code.h"
#include "internal/server/conn.h"
#include "internal/server/dial.h"
#include "internal/server/waker.h"

namespace {

using tarnwick::server::Clock;
using tarnwick::server::Conn;

struct Options {
  std::string host = "127.0.0.1";
  int64_t port = 8765;
  std::string appCode{tarnwick::protocol::AppCode()};
  bool raw = false;
  bool ping = false;
  int64_t intervalMs = 0;
  double timeoutSeconds = 5;
  std::vector<std::string> lines;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "tarnwick-client: %s\n", message.c_str());
  return 1;
}

void PrintLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Prints reply lines as they arrive and notes pongs; runs until the server closes the
// connection, a read fails, or `stop` wakes it.
class ReplyPrinter {
 public:
  explicit ReplyPrinter(Conn& conn) : conn_(conn) {}

  void Run() {
    for (;;) {
      auto line = conn_.ReadLine();
      if (!line.ok() || !line.value()) break;
      PrintLine(*line.value());
      if (IsPong(*line.value())) {
        std::lock_guard lock(mu_);
        ++pongs_;
        cv_.notify_all();
      }
    }
    std::lock_guard lock(mu_);
    ended_ = true;
    cv_.notify_all();
  }

  bool WaitForPong(Clock::time_point deadline) {
    std::unique_lock lock(mu_);
    return cv_.wait_until(lock, deadline, [&] { return pongs_ > 0 || ended_; }) && pongs_ > 0;
  }

  bool WaitForEnd(Clock::time_point deadline) {
    std::unique_lock lock(mu_);
    return cv_.wait_until(lock, deadline, [&] { return ended_; });
  }

 private:
  static bool IsPong(std::string_view line) {
    auto json = nlohmann::json::parse(line, nullptr, false);
    return json.is_object() && json.value("type", "") == "pong";
  }

  Conn& conn_;
  std::mutex mu_;
  std::condition_variable cv_;
  int pongs_ = 0;
  bool ended_ = false;
};

int Run(const Options& opt) {
  const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::duration<double>(opt.timeoutSeconds));
  auto dialed = tarnwick::server::Dial(opt.host, opt.port, timeout);
  if (!dialed.ok()) {
    return Fail("cannot connect to " + opt.host + ":" + std::to_string(opt.port) + ": " +
                dialed.error().message());
  }
  Conn conn = std::move(dialed).value();
  auto waker = tarnwick::server::Waker::Create();
  if (!waker.ok()) return Fail(waker.error().message());
  conn.SetWakeFd(waker.value().fd());

  // The greeting: a welcome line and a connected line.
  conn.SetDeadline(Clock::now() + timeout);
  for (int i = 0; i < 2; ++i) {
    auto line = conn.ReadLine();
    if (!line.ok()) return Fail("reading the greeting: " + line.error().message());
    if (!line.value()) return Fail("the server closed the connection before its greeting");
    PrintLine(*line.value());
  }
  conn.SetDeadline(Clock::time_point::max());

  ReplyPrinter printer(conn);
  std::jthread reader([&] { printer.Run(); });
  auto stopReader = [&] {
    waker.value().Fire();
    reader.join();
  };
  auto send = [&](const std::string& line) {
    if (auto err = conn.WriteAll(line + "\n")) {
      stopReader();
      return false;
    }
    return true;
  };

  bool first = true;
  auto sendPaced = [&](const std::string& line) {
    if (!first && opt.intervalMs > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(opt.intervalMs));
    }
    first = false;
    return send(line);
  };

  if (!opt.raw && !sendPaced(nlohmann::json{{"type", "hello"}, {"appCode", opt.appCode}}.dump())) {
    return Fail("sending the hello: the connection is closed");
  }
  if (!opt.lines.empty()) {
    for (const std::string& line : opt.lines) {
      if (!sendPaced(line)) return Fail("sending a line: the connection is closed");
    }
  } else if (!opt.ping) {
    for (std::string line; std::getline(std::cin, line);) {
      if (!sendPaced(line)) return Fail("sending a line: the connection is closed");
    }
  }
  if (opt.ping) {
    if (!sendPaced(R"({"type":"ping"})")) return Fail("no pong from the server: the connection is closed");
    if (!printer.WaitForPong(Clock::now() + timeout)) {
      stopReader();
      return Fail("no pong from the server");
    }
  }
  // Let the server answer what it has, then see it close its side.
  conn.CloseWrite();
  printer.WaitForEnd(Clock::now() + timeout);
  stopReader();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  CLI::App app{
      "Talks the Tarnwick remote-control protocol: connects to a server, prints its greeting,\n"
      "sends a hello with the app code, then sends each JSON line given as an argument (or,\n"
      "without any, each line read from standard input) and prints every reply line.\n"
      "Exits 1 when it cannot connect, gets no greeting, cannot send, or --ping gets no pong.\n\n"
      "Examples:\n"
      "  tarnwick-client --ping\n"
      "  tarnwick-client '{\"type\":\"move\",\"x\":10,\"y\":0}' "
      "'{\"type\":\"click\",\"button\":\"left\"}'\n"
      "  tarnwick-client --raw '{\"type\":\"probe\"}'",
      "tarnwick-client"};
  app.add_option("--host", opt.host, "Server host name or address")->capture_default_str();
  app.add_option("--port", opt.port, "Server TCP port")
      ->check(CLI::Range(int64_t{1}, int64_t{65535}))
      ->capture_default_str();
  app.add_option("--app-code", opt.appCode, "App code sent in the hello (default: this build's)");
  app.add_flag("--raw", opt.raw, "Send the lines as they are, without a hello first");
  app.add_flag("--ping", opt.ping,
               "After the lines, send a ping and wait for the pong (exit 1 without one); "
               "with no lines given, standard input is not read");
  app.add_option("--interval", opt.intervalMs, "Milliseconds to wait between lines sent")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--timeout", opt.timeoutSeconds,
                 "Seconds to wait for the connection, the greeting, a pong and the last replies")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("lines", opt.lines, "JSON lines to send, one per argument");
  CLI11_PARSE(app, argc, argv);
  return Run(opt);
}
