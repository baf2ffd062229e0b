// RecordingClient: a real X client for tests. It maps a window over the whole screen, takes
// the keyboard focus, and records the pointer motion, buttons and keys that reach it (keys as
// keysyms and as the text an application would read). A thread of its own reads the events
// as they come, the way an application does, so keymap changes are seen when they happen.
// All public methods are safe from the test's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "internal/base/error.h"
#include "internal/base/unique_fd.h"

struct _XDisplay;

namespace tarnwick::x11test {

struct Recorded {
  enum class Kind { kMotion, kButtonDown, kButtonUp, kKeyDown, kKeyUp };
  Kind kind = Kind::kMotion;
  int x = 0;  // pointer position on the root window
  int y = 0;
  unsigned state = 0;            // modifier and button mask before the event
  unsigned button = 0;           // buttons
  unsigned long keysym = 0;      // keys: the keysym with the modifiers applied
  unsigned long baseKeysym = 0;  // keys: the keysym of the key without modifiers
  std::string text;              // key presses: the text typed
  unsigned long time = 0;        // server time, milliseconds
};

class RecordingClient {
 public:
  static base::Result<std::unique_ptr<RecordingClient>> Start(const std::string& display);
  ~RecordingClient();
  RecordingClient(const RecordingClient&) = delete;
  RecordingClient& operator=(const RecordingClient&) = delete;

  std::vector<Recorded> Events() const;
  // Waits until `done` holds for the events so far, or `timeout` passes. Returns the events.
  std::vector<Recorded> WaitFor(const std::function<bool(const std::vector<Recorded>&)>& done,
                                std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  // Waits until `count` events of `kind` have arrived.
  std::vector<Recorded> WaitForCount(Recorded::Kind kind, size_t count) const;
  void Clear();
  // The text of all key presses so far.
  std::string Text() const;
  // The whole core keymap as the server holds it now (read on a connection of its own).
  std::vector<unsigned long> Keymap() const;

 private:
  struct Connection;
  explicit RecordingClient(std::unique_ptr<Connection> connection);
  void run(std::stop_token stop);

  std::unique_ptr<Connection> connection_;
  std::string displayName_;
  base::UniqueFd wakeRead_;
  base::UniqueFd wakeWrite_;
  mutable std::mutex mu_;
  mutable std::condition_variable changed_;
  std::vector<Recorded> events_;
  std::jthread thread_;
};

}  // namespace tarnwick::x11test
