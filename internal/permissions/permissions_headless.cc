// Linux without X11 support: input always goes to the dry-run layer, which needs nothing.
#include "internal/permissions/permissions.h"

namespace tarnwick::permissions {

bool Check() {
  return true;
}

bool CheckAndPrompt() {
  return true;
}

}  // namespace tarnwick::permissions
