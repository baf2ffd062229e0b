// Main-thread calls over Qt. A call from another thread is posted to the QApplication as a
// queued functor and the caller waits. The wait always ends: the functor runs (done), or the
// loop ends (aboutToQuit) or the application goes (its posted events are deleted unrun) and
// the call is abandoned, after which the caller runs the body itself, state only.
#include <QApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "internal/laser/main_thread.h"

namespace tarnwick::laser {
namespace {

// Held while any body runs, on whichever thread: bodies never overlap.
std::mutex& bodyMutex() {
  static std::mutex mutex;
  return mutex;
}

void runBody(const std::function<void()>& body) {
  std::lock_guard lock(bodyMutex());
  body();
}

QApplication* application() {
  return qobject_cast<QApplication*>(QCoreApplication::instance());
}

// One call waiting for the main thread. Lock order: Bridge::mutex_, then Qt's posted-event
// lock, then Call::mutex.
struct Call {
  enum class State { pending, running, done, abandoned };

  explicit Call(const std::function<void()>& work) : body(work) {}

  // Releases the waiter unless the main thread has taken the call. True when released.
  bool abandon() {
    std::lock_guard lock(mutex);
    if (state != State::pending) return false;
    state = State::abandoned;
    changed.notify_all();
    return true;
  }

  // Outlives every use: the waiter returns only once the call is done or abandoned, and an
  // abandoned call's body is never touched by the main thread.
  const std::function<void()>& body;
  std::mutex mutex;
  std::condition_variable changed;
  State state = State::pending;
};

// Travels inside the posted functor; if Qt deletes the functor unrun, the call is abandoned.
class Ticket {
 public:
  explicit Ticket(std::shared_ptr<Call> call) : call_(std::move(call)) {}
  Ticket(const Ticket&) = delete;
  Ticket& operator=(const Ticket&) = delete;
  ~Ticket() { call_->abandon(); }

  // On the main thread.
  void run() {
    {
      std::lock_guard lock(call_->mutex);
      if (call_->state != Call::State::pending) return;
      call_->state = Call::State::running;
    }
    runBody(call_->body);
    std::lock_guard lock(call_->mutex);
    call_->state = Call::State::done;
    call_->changed.notify_all();
  }

 private:
  std::shared_ptr<Call> call_;
};

// Process-wide: which application serves calls, and the calls waiting on it.
class Bridge {
 public:
  // Posts `body` to `app`, or returns null when that application's loop has already ended.
  std::shared_ptr<Call> post(QApplication* app, const std::function<void()>& body) {
    std::lock_guard lock(mutex_);
    if (app != served_) follow(app);
    if (loopEnded_) return nullptr;
    std::erase_if(waiting_, [](const std::weak_ptr<Call>& call) { return call.expired(); });
    auto call = std::make_shared<Call>(body);
    waiting_.push_back(call);
    auto ticket = std::make_shared<Ticket>(call);
    QMetaObject::invokeMethod(
        app, [ticket] { ticket->run(); }, Qt::QueuedConnection);
    return call;
  }

  std::size_t waiting() {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& weak : waiting_) {
      if (auto call = weak.lock()) {
        std::lock_guard callLock(call->mutex);
        count += call->state == Call::State::pending ? 1 : 0;
      }
    }
    return count;
  }

 private:
  void follow(QApplication* app) {
    served_ = app;
    loopEnded_ = false;
    // Both arrive on the main thread: after exec() the queue is no longer served, and when
    // the application goes nothing will ever serve it.
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this, app] { release(app); });
    QObject::connect(app, &QObject::destroyed, [this, app] {
      release(app);
      std::lock_guard lock(mutex_);
      if (served_ == app) served_ = nullptr;
    });
  }

  void release(QApplication* app) {
    std::lock_guard lock(mutex_);
    if (served_ != app) return;
    loopEnded_ = true;
    for (const auto& weak : waiting_) {
      if (auto call = weak.lock()) call->abandon();
    }
    waiting_.clear();
  }

  std::mutex mutex_;
  QApplication* served_ = nullptr;
  bool loopEnded_ = false;
  std::vector<std::weak_ptr<Call>> waiting_;
};

Bridge& bridge() {
  static Bridge instance;
  return instance;
}

}  // namespace

void runOnMainSync(const std::function<void()>& body) {
  QApplication* app = application();
  if (!app || QThread::currentThread() == app->thread()) return runBody(body);
  const auto call = bridge().post(app, body);
  if (!call) return runBody(body);
  std::unique_lock lock(call->mutex);
  call->changed.wait(lock, [&] {
    return call->state == Call::State::done || call->state == Call::State::abandoned;
  });
  if (call->state == Call::State::abandoned) {
    lock.unlock();
    runBody(body);
  }
}

bool onMainThread() {
  const QApplication* app = application();
  return app && QThread::currentThread() == app->thread();
}

std::size_t waitingCalls() {
  return bridge().waiting();
}

}  // namespace tarnwick::laser
