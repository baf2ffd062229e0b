#include "internal/discovery/registrar_loop.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tarnwick::discovery {

RegistrarLoop& RegistrarLoop::Instance() {
  static RegistrarLoop loop;
  return loop;
}

RegistrarLoop::RegistrarLoop() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

RegistrarLoop::~RegistrarLoop() {
  thread_.request_stop();
  Wake();
  thread_.join();
  // Advertisers still held here (contexts that never ended) close as they are destroyed;
  // handles kept elsewhere must not reach this loop any more.
  std::vector<std::unique_ptr<Entry>> left;
  {
    std::lock_guard lock(mu_);
    left.swap(entries_);
  }
  for (auto& e : left) {
    std::lock_guard lock(e->advertiser->mu_);
    e->advertiser->loop_ = nullptr;
  }
}

void RegistrarLoop::Add(std::shared_ptr<Advertiser> a, const base::Context& ctx) {
  {
    std::lock_guard lock(a->mu_);
    a->loop_ = this;
  }
  auto entry = std::make_unique<Entry>(Entry{std::move(a), ctx, nullptr});
  // Registered before the entry is visible; may run at once when ctx is already done.
  entry->onDone = std::make_unique<std::stop_callback<std::function<void()>>>(
      ctx.Token(), std::function<void()>([this] { Wake(); }));
  {
    std::lock_guard lock(mu_);
    entries_.push_back(std::move(entry));
  }
  Wake();
}

void RegistrarLoop::Wake() {
  uint64_t one = 1;
  // Only fails when the counter is saturated, which is a pending wake-up anyway.
  [[maybe_unused]] ssize_t n = ::write(wake_.get(), &one, sizeof one);
}

size_t RegistrarLoop::Held() {
  std::lock_guard lock(mu_);
  return entries_.size();
}

// Closes the finished advertisers (closed ones, and those whose context ended) and only
// then lets them go, so that Held() counts an advertiser until it has been withdrawn.
void RegistrarLoop::closeFinished() {
  std::vector<Entry*> finished;
  {
    std::lock_guard lock(mu_);
    for (auto& e : entries_) {
      if (e->ctx.Done() || e->advertiser->closed()) finished.push_back(e.get());
    }
  }
  if (finished.empty()) return;
  // Entries are only dropped on this thread, so these stay valid without the lock.
  for (Entry* e : finished) {
    e->onDone.reset();
    e->advertiser->Close();
  }
  std::vector<std::unique_ptr<Entry>> dropped;  // released after the lock
  std::lock_guard lock(mu_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (std::find(finished.begin(), finished.end(), it->get()) != finished.end()) {
      dropped.push_back(std::move(*it));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void RegistrarLoop::run(std::stop_token stop) {
  ::pthread_setname_np(::pthread_self(), kThreadName);
  while (!stop.stop_requested()) {
    closeFinished();

    std::vector<pollfd> fds{{.fd = wake_.get(), .events = POLLIN, .revents = 0}};
    std::vector<Advertiser*> owners{nullptr};
    {
      std::lock_guard lock(mu_);
      for (auto& e : entries_) {
        for (int fd : e->advertiser->fds()) {
          fds.push_back({.fd = fd, .events = POLLIN, .revents = 0});
          owners.push_back(e->advertiser.get());
        }
      }
    }
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) continue;
    if (fds[0].revents != 0) {
      uint64_t count;
      [[maybe_unused]] ssize_t n = ::read(wake_.get(), &count, sizeof count);
    }
    for (size_t i = 1; i < fds.size(); ++i) {
      // Entries are only dropped on this thread, so every owner is still held.
      if (fds[i].revents != 0) owners[i]->processReady();
    }
  }
}

}  // namespace tarnwick::discovery
