// Is another instance serving on the port? Any thread.
#pragma once

#include <chrono>
#include <cstdint>

namespace tarnwick::tray {

inline constexpr std::chrono::milliseconds kPortProbeTimeout{300};

// True when a TCP connection to 127.0.0.1:port succeeds within kPortProbeTimeout; the
// connection is closed at once. False on any failure, and for a port outside 1..65535.
bool isPortOpen(int64_t port);

}  // namespace tarnwick::tray
