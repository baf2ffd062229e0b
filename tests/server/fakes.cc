#include "tests/server/fakes.h"

#include <fmt/format.h>
#include <sys/socket.h>

#include <stdexcept>
#include <thread>

#include "internal/base/format.h"
#include "internal/protocol/app_code.h"
#include "internal/server/dial.h"
#include "internal/server/listener.h"
#include "internal/server/sock_addr.h"

namespace tarnwick::server::testing {

void CallLog::Add(std::string call) {
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard lock(mu_);
    calls_.push_back(call);
    hook = hook_;
    cv_.notify_all();
  }
  if (hook) hook(call);
}

std::vector<std::string> CallLog::Calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

bool CallLog::WaitFor(const std::function<bool(const std::vector<std::string>&)>& pred,
                      std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, timeout, [&] { return pred(calls_); });
}

bool CallLog::WaitForCount(size_t n, std::chrono::milliseconds timeout) const {
  return WaitFor([n](const auto& calls) { return calls.size() >= n; }, timeout);
}

void CallLog::OnCall(std::function<void(const std::string&)> hook) {
  std::lock_guard lock(mu_);
  hook_ = std::move(hook);
}

std::string Num(double v) {
  return fmt::format("{}", v);
}

void RecordingController::Hold() {
  std::lock_guard lock(mu_);
  holdNext_ = true;
}

void RecordingController::Release() {
  std::lock_guard lock(mu_);
  holdNext_ = false;
  held_ = false;
  cv_.notify_all();
}

void RecordingController::Record(std::string call) {
  log.Add(std::move(call));
  std::unique_lock lock(mu_);
  if (!holdNext_) return;
  holdNext_ = false;
  held_ = true;
  cv_.wait(lock, [&] { return !held_; });
}

void RecordingController::Move(double dx, double dy) {
  Record("Move(" + Num(dx) + "," + Num(dy) + ")");
}

void RecordingController::Scroll(double dx, double dy) {
  Record("Scroll(" + Num(dx) + "," + Num(dy) + ")");
}

void RecordingController::Shortcut(const std::vector<std::string>& m, const std::string& k) {
  Record("Shortcut(" + base::FormatList(m) + "," + k + ")");
}

void RecordingLaser::Move(double pitch, double yaw) {
  log.Add("Move(" + Num(pitch) + "," + Num(yaw) + ")");
}

bool Eventually(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!pred()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

int64_t FreePort() {
  auto l = Listener::Listen(0);
  if (!l.ok()) throw std::runtime_error("listen: " + l.error().message());
  return l.value().Port();
}

std::string TestClient::LocalAddress() const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  ::getsockname(conn_.fd(), reinterpret_cast<sockaddr*>(&addr), &len);
  return FormatAddress(addr);
}

TestClient TestClient::Connect(int64_t port, const std::string& host) {
  auto conn = Dial(host, port, std::chrono::seconds(5));
  if (!conn.ok()) throw std::runtime_error("dial: " + conn.error().message());
  return TestClient(std::move(conn).value());
}

std::vector<std::string> TestClient::Greeting() {
  std::vector<std::string> lines;
  for (int i = 0; i < 2; ++i) {
    if (auto line = ReadLine()) lines.push_back(*line);
  }
  return lines;
}

void TestClient::Hello() {
  Greeting();
  SendLine(R"({"type":"hello","appCode":")" + std::string(protocol::AppCode()) + R"("})");
}

void TestClient::Send(std::string_view bytes) {
  conn_.SetDeadline(Clock::now() + 5s);
  (void)conn_.WriteAll(bytes);  // a failure shows in what the test reads next
}

std::optional<std::string> TestClient::ReadLine(std::chrono::milliseconds timeout,
                                                std::string* error) {
  conn_.SetDeadline(Clock::now() + timeout);
  auto line = conn_.ReadLine();
  if (!line.ok()) {
    if (error) *error = line.error().message();
    return std::nullopt;
  }
  if (!line.value()) return std::nullopt;
  return std::string(*line.value());
}

bool TestClient::ClosedByServer(std::chrono::milliseconds timeout) {
  std::string error;
  if (ReadLine(timeout, &error)) return false;
  return error.empty() || error.find("reset") != std::string::npos;
}

bool TestClient::PingPong() {
  SendLine(R"({"type":"ping"})");
  for (;;) {
    auto line = ReadLine();
    if (!line) return false;
    if (line->find(R"("type":"pong")") != std::string::npos) return true;
  }
}

}  // namespace tarnwick::server::testing
