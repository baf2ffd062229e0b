// The tray's log file: server.log beside the settings file.
#pragma once

namespace tarnwick::tray {

// Sends every later log line to standard output and, appended, to the log file, whose path
// it exports as TARNWICK_LOG_FILE; the first line it writes there is "logging to <path>".
// When the file cannot be opened logging stays on standard error, silently. Call once, on
// the main thread, before any other thread exists (it changes the environment).
void setupLogging();

}  // namespace tarnwick::tray
