// The macOS Accessibility trust queries: 1 for trusted, else 0. Any thread.
#pragma once

#include <cstdint>

namespace tarnwick::permissions {

int32_t isTrusted();
// Asks with the prompt option, so an untrusted process gets the system's prompt.
int32_t isTrustedWithPrompt();

}  // namespace tarnwick::permissions
