// Carries overlay work to the main thread, the thread that runs the QApplication, and keeps
// the overlay's bodies from ever running at the same time.
#pragma once

#include <cstddef>
#include <functional>

namespace tarnwick::laser {

// Runs `body` on the main thread and returns once it has run. On the main thread itself it runs
// at once. With no QApplication (headless), or once the application's event loop has ended or
// the application is gone, `body` runs on the calling thread instead, so no caller ever waits for
// a main thread that no longer serves events; a call already waiting when the loop ends is
// released the same way. Bodies never overlap. Safe from any thread.
//
// The main thread must not wait for a thread that is blocked here while its event loop runs
// (e.g. join a connection thread from inside a slot): that thread waits for the main thread.
void runOnMainSync(const std::function<void()>& body);

// True when the calling thread may draw: it is the main thread of a live QApplication.
bool onMainThread();

// How many calls are waiting for the main thread right now. For tests.
std::size_t waitingCalls();

}  // namespace tarnwick::laser
