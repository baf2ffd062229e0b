// A server for the e2e scripts: runs the Runtime with a recording controller and laser and
// prints "port N" once listening, then every call as "controller: ..." or "laser: ...".
// Ends on SIGTERM or SIGINT.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <mutex>

#include "internal/server/runtime.h"
#include "tests/server/fakes.h"

namespace {

std::mutex outMu;

void Print(const std::string& line) {
  std::lock_guard lock(outMu);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int64_t port = 0;
  CLI::App app{"Test host: the server with recording controller and laser"};
  app.add_option("--port", port, "TCP port (0: any free one)");
  CLI11_PARSE(app, argc, argv);

  // Block the signals before any thread starts, so that only sigwait takes them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  using namespace tarnwick::server;
  auto ctrl = std::make_shared<testing::RecordingController>();
  testing::RecordingLaser laser;
  ctrl->log.OnCall([](const std::string& call) { Print("controller: " + call); });
  laser.log.OnCall([](const std::string& call) { Print("laser: " + call); });
  auto runtime = New(port, ctrl, laser);
  if (auto err = runtime->Start(tarnwick::base::Context::Background())) {
    std::fprintf(stderr, "serve_host: %s\n", err->message().c_str());
    return 1;
  }
  Print("port " + std::to_string(runtime->ListeningPort()));
  int sig = 0;
  sigwait(&stop, &sig);
  return 0;
}
