// Recording stand-ins for the desktop controller and the laser overlay, and a small
// protocol client over a real socket. Shared by the server tests and the test host.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "internal/input/input.h"
#include "internal/laser/laser.h"
#include "internal/server/conn.h"

namespace tarnwick::server::testing {

using namespace std::chrono_literals;

// Calls are recorded as text, e.g. "Move(3,6)", "Click(left)", "Shortcut([cmd shift],c)".
class CallLog {
 public:
  void Add(std::string call);
  std::vector<std::string> Calls() const;
  // Waits until `pred(calls)` holds or `timeout` passes; returns whether it held.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& pred,
               std::chrono::milliseconds timeout = 5s) const;
  // Waits until at least `n` calls are recorded.
  bool WaitForCount(size_t n, std::chrono::milliseconds timeout = 5s) const;
  // Called with every new call (on the caller's thread, under no lock of ours).
  void OnCall(std::function<void(const std::string&)> hook);

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<std::string> calls_;
  std::function<void(const std::string&)> hook_;
};

// A Controller that records each call. With Hold(), the next call blocks (after being
// recorded) until Release(), so that tests can fill the input queue behind it.
class RecordingController final : public input::Controller {
 public:
  CallLog log;

  void Hold();
  void Release();

  void ButtonDown(const std::string& b) override { Record("ButtonDown(" + b + ")"); }
  void ButtonUp(const std::string& b) override { Record("ButtonUp(" + b + ")"); }
  void Click(const std::string& b) override { Record("Click(" + b + ")"); }
  void ClickCount(const std::string& b, int64_t n) override {
    Record("ClickCount(" + b + "," + std::to_string(n) + ")");
  }
  void DoubleClick(const std::string& b) override { Record("DoubleClick(" + b + ")"); }
  void KeyTap(const std::string& k) override { Record("KeyTap(" + k + ")"); }
  void Move(double dx, double dy) override;
  void Scroll(double dx, double dy) override;
  void Shortcut(const std::vector<std::string>& m, const std::string& k) override;

 private:
  void Record(std::string call);

  std::mutex mu_;
  std::condition_variable cv_;
  bool holdNext_ = false;
  bool held_ = false;
};

class RecordingLaser final : public laser::Laser {
 public:
  CallLog log;
  void Show() override { log.Add("Show()"); }
  void Hide() override { log.Add("Hide()"); }
  void Calibrate() override { log.Add("Calibrate()"); }
  void Move(double pitch, double yaw) override;
};

// "%g"-style text of a number, as the recorders write them.
std::string Num(double v);

// Polls `pred` until it holds or `timeout` passes; returns whether it held.
bool Eventually(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 5s);

// A port that was free a moment ago.
int64_t FreePort();

// A protocol client for tests: every read has a deadline so a fault fails the test
// instead of hanging it.
class TestClient {
 public:
  static TestClient Connect(int64_t port, const std::string& host = "127.0.0.1");

  // Reads the two greeting lines.
  std::vector<std::string> Greeting();
  // Sends a compatible hello after reading the greeting.
  void Hello();
  void Send(std::string_view bytes);
  void SendLine(std::string_view line) { Send(std::string(line) + "\n"); }
  // The next line, or nothing at the end of the stream; an error text on failure.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = 5s,
                                      std::string* error = nullptr);
  // True when the server closes the connection (end of stream or reset) within `timeout`
  // without sending another line.
  bool ClosedByServer(std::chrono::milliseconds timeout = 5s);
  // Sends a ping and waits for its pong: proves every earlier line has been handled.
  bool PingPong();
  void Close() { conn_.Close(); }
  // This end's address as the server prints its peer, e.g. "127.0.0.1:40312".
  std::string LocalAddress() const;
  int fd() const { return conn_.fd(); }

 private:
  explicit TestClient(Conn conn) : conn_(std::move(conn)) {}
  Conn conn_;
};

}  // namespace tarnwick::server::testing
