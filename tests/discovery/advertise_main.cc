// Advertises the given port until SIGTERM or SIGINT, then closes the advertisement and exits.
// Prints "advertising" once the registrar has accepted, "closed" at the end.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include "internal/base/context.h"
#include "internal/discovery/mdns.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s PORT\n", argv[0]);
    return 2;
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before any thread starts

  auto [ctx, cancel] = tarnwick::base::Context::WithCancel(tarnwick::base::Context::Background());
  auto advertiser = tarnwick::discovery::Start(ctx, atoll(argv[1]));
  if (!advertiser.ok()) {
    fprintf(stderr, "start failed: %s\n", advertiser.error().message().c_str());
    return 1;
  }
  printf("advertising\n");
  fflush(stdout);
  int sig;
  sigwait(&stop, &sig);
  advertiser.value()->Close();
  cancel();
  printf("closed\n");
  return 0;
}
