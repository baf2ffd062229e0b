// Dispatch: each accepted message becomes a queued Controller operation, a laser operation
// done at once, or a reply written at once. Runs on the connection task.
#include "internal/base/format.h"
#include "internal/protocol/replies.h"
#include "internal/server/input_log.h"
#include "internal/server/runtime.h"

namespace tarnwick::server {
namespace {

// Queued operations take copies of the message's values, so later lines cannot change them.
void dispatchClick(const protocol::Message& msg, inputDispatcher& q) {
  const std::string button = msg.Button;
  if (msg.Action == "down") {
    logInputf("CLICK button={} action=down", button);
    q.action([button](input::Controller& c) { c.ButtonDown(button); });
  } else if (msg.Action == "up") {
    logInputf("CLICK button={} action=up", button);
    q.action([button](input::Controller& c) { c.ButtonUp(button); });
  } else if (msg.Action == "double") {
    logInputf("CLICK button={} action=double", button);
    q.action([button](input::Controller& c) { c.DoubleClick(button); });
  } else if (msg.Count == 2 || msg.Count == 3) {
    const int64_t count = msg.Count;
    logInputf("CLICK button={} count={}", button, count);
    q.action([button, count](input::Controller& c) { c.ClickCount(button, count); });
  } else {
    logInputf("CLICK button={}", button);
    q.action([button](input::Controller& c) { c.Click(button); });
  }
}

}  // namespace

void Runtime::dispatch(const protocol::Message& msg, Conn& conn, inputDispatcher& inputQueue,
                       const std::string& clientAppCode) {
  const std::string& type = msg.Type;
  if (type == "move") {
    logInputf("MOVE dx={:.3f} dy={:.3f}", *msg.X, *msg.Y);
    inputQueue.move(*msg.X, *msg.Y);
  } else if (type == "scroll") {
    logInputf("SCROLL dx={:.3f} dy={:.3f}", *msg.X, *msg.Y);
    inputQueue.scroll(*msg.X, *msg.Y);
  } else if (type == "click") {
    dispatchClick(msg, inputQueue);
  } else if (type == "key") {
    logInputf("KEY key={}", msg.Key);
    inputQueue.action([key = msg.Key](input::Controller& c) { c.KeyTap(key); });
  } else if (type == "shortcut") {
    logInputf("SHORTCUT modifiers={} key={}", base::FormatList(msg.Modifiers), msg.Key);
    inputQueue.action([modifiers = msg.Modifiers, key = msg.Key](input::Controller& c) {
      c.Shortcut(modifiers, key);
    });
  } else if (type == "laser") {
    logInputf("LASER state={}", msg.State);
    if (msg.State == "on") laser_.Show();
    if (msg.State == "off") laser_.Hide();
  } else if (type == "gyro") {
    if (msg.Action == "calibrate") {
      logInputf("GYRO calibrate");
      laser_.Calibrate();
    } else {
      logInputf("GYRO pitch={:.3f} yaw={:.3f}", *msg.Pitch, *msg.Yaw);
      laser_.Move(*msg.Pitch, *msg.Yaw);
    }
  } else if (type == "ping") {
    logInputf("PING from {}", conn.peer());
    // A pong that cannot be written is dropped; the next read notices a dead peer.
    (void)conn.WriteAll(protocol::PongFor(clientAppCode, protocol::kHostOS));
  }
  // "hello" (and anything else Validate let through) has no effect.
}

}  // namespace tarnwick::server
