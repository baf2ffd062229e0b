#include "internal/permissions/permissions_darwin.h"

#include <ApplicationServices/ApplicationServices.h>

#include <memory>
#include <type_traits>

#include "internal/permissions/permissions.h"

namespace tarnwick::permissions {
namespace {

struct CFReleaser {
  void operator()(const void* ref) const { CFRelease(ref); }
};
using OwnedDictionary = std::unique_ptr<std::remove_pointer_t<CFDictionaryRef>, CFReleaser>;

}  // namespace

int32_t isTrusted() {
  return AXIsProcessTrusted() ? 1 : 0;
}

int32_t isTrustedWithPrompt() {
  const void* keys[] = {kAXTrustedCheckOptionPrompt};
  const void* values[] = {kCFBooleanTrue};
  OwnedDictionary options(CFDictionaryCreate(kCFAllocatorDefault, keys, values, 1,
                                             &kCFCopyStringDictionaryKeyCallBacks,
                                             &kCFTypeDictionaryValueCallBacks));
  // Asked even without a dictionary: the answer still counts, only the prompt is lost.
  return AXIsProcessTrustedWithOptions(options.get()) ? 1 : 0;
}

bool Check() {
  return isTrusted() == 1;
}

bool CheckAndPrompt() {
  return isTrustedWithPrompt() == 1;
}

}  // namespace tarnwick::permissions
