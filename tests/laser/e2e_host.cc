// A test host for the laser end to end: the real server, built with New(port) as the tray builds
// it (so it draws through the process overlay), inside a QApplication on the main thread.
// Prints "port N" once listening; quits on SIGTERM or SIGINT, then stops the server.
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>

#include "internal/base/context.h"
#include "internal/server/runtime.h"

namespace {

int quitPipe[2] = {-1, -1};

void onSignal(int) {
  const char byte = 1;
  (void)!write(quitPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarnwick;
  QApplication app(argc, argv);
  if (pipe(quitPipe) != 0) return 1;
  QSocketNotifier quitNotifier(quitPipe[0], QSocketNotifier::Read);
  QObject::connect(&quitNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
  std::signal(SIGTERM, onSignal);
  std::signal(SIGINT, onSignal);

  auto runtime = server::New(0);
  auto [ctx, cancel] = base::Context::WithCancel(base::Context::Background());
  if (auto error = runtime->Start(ctx)) {
    std::fprintf(stderr, "laser_e2e_host: %s\n", error->message().c_str());
    return 1;
  }
  std::printf("port %lld\n", static_cast<long long>(runtime->ListeningPort()));
  std::fflush(stdout);

  const int status = QApplication::exec();
  (void)runtime->Stop();
  cancel();
  runtime.reset();
  close(quitPipe[0]);
  close(quitPipe[1]);
  return status;
}
