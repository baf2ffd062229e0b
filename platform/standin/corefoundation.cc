// CoreFoundation: reference counting, constant strings, numbers, data and dictionaries.
#include <cstring>

#include "platform/standin/objects.h"

using tarnwick::standin::detail::adoptLocked;
using tarnwick::standin::detail::asLocked;
using tarnwick::standin::detail::releaseLocked;
using tarnwick::standin::detail::retainLocked;
using tarnwick::standin::detail::state;

namespace {

StandinCFBoolean* newConstantBoolean(bool value) {
  auto* b = new StandinCFBoolean;  // a constant: lives for the whole process
  b->value = value;
  return b;
}

const void* retainCallBack(CFAllocatorRef, const void* value) {
  retainLocked(value);
  return value;
}
void releaseCallBack(CFAllocatorRef, const void* value) {
  releaseLocked(value);
}

}  // namespace

StandinCFDictionary::~StandinCFDictionary() {
  for (auto& [key, value] : entries) {
    releaseLocked(key);
    releaseLocked(value);
  }
}

extern "C" {

const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFBooleanRef kCFBooleanTrue = newConstantBoolean(true);
const CFBooleanRef kCFBooleanFalse = newConstantBoolean(false);

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {
    0, retainCallBack, releaseCallBack, nullptr, nullptr, nullptr};
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {
    0, retainCallBack, releaseCallBack, nullptr, nullptr, nullptr};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {
    0, retainCallBack, releaseCallBack, nullptr, nullptr};

void CFRelease(CFTypeRef cf) {
  std::lock_guard lock(state().mu);
  releaseLocked(cf);
}

CFTypeRef CFRetain(CFTypeRef cf) {
  std::lock_guard lock(state().mu);
  retainLocked(cf);
  return cf;
}

CFStringRef StandinConstantString(const char* cStr) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  auto& slot = s.constantStrings[cStr];
  if (!slot) {
    slot = std::make_unique<StandinCFString>();
    slot->text = cStr;
  }
  return slot.get();
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) {
  auto number = std::make_unique<StandinCFNumber>();
  number->type = theType;
  switch (theType) {
    case kCFNumberSInt32Type:
    case kCFNumberIntType: {
      int32_t v;
      std::memcpy(&v, valuePtr, sizeof v);
      number->value = v;
      break;
    }
    case kCFNumberSInt64Type:
      std::memcpy(&number->value, valuePtr, sizeof number->value);
      break;
    default:
      return nullptr;
  }
  std::lock_guard lock(state().mu);
  return adoptLocked(std::move(number));
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
  if (length < 0) return nullptr;
  auto data = std::make_unique<StandinCFData>();
  data->bytes.assign(bytes, bytes + length);
  std::lock_guard lock(state().mu);
  return adoptLocked(std::move(data));
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex,
                                                 const CFDictionaryKeyCallBacks*,
                                                 const CFDictionaryValueCallBacks*) {
  std::lock_guard lock(state().mu);
  return adoptLocked(std::make_unique<StandinCFDictionary>());
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks*,
                                   const CFDictionaryValueCallBacks*) {
  std::lock_guard lock(state().mu);
  auto dict = std::make_unique<StandinCFDictionary>();
  for (CFIndex i = 0; i < numValues; ++i) {
    retainLocked(keys[i]);
    retainLocked(values[i]);
    dict->entries.emplace_back(keys[i], values[i]);
  }
  return adoptLocked(std::move(dict));
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  std::lock_guard lock(state().mu);
  auto* dict = asLocked<StandinCFDictionary>(theDict, "CFDictionarySetValue");
  retainLocked(key);
  retainLocked(value);
  std::string text = tarnwick::standin::detail::stringTextLocked(key);
  for (auto& entry : dict->entries) {
    if (entry.first == key ||
        (!text.empty() && tarnwick::standin::detail::stringTextLocked(entry.first) == text)) {
      releaseLocked(entry.first);
      releaseLocked(entry.second);
      entry = {key, value};
      return;
    }
  }
  dict->entries.emplace_back(key, value);
}

}  // extern "C"
