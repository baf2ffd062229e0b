// The stand-in's objects and its one process-wide state. Internal to the stand-in.
// Every access to State happens under State::mu; functions named ...Locked expect it held.
#pragma once

#include <ApplicationServices/ApplicationServices.h>
#include <IOKit/IOKitLib.h>
#include <IOKit/hid/IOHIDUserDevice.h>
#include <IOKit/hidsystem/IOHIDLib.h>
#include <dispatch/dispatch.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/standin/standin.h"

namespace tarnwick::standin::detail {

// Every CF-style object; `refs` counts owners. Constants are never freed.
struct Object {
  virtual ~Object() = default;
  int refs = 1;
};

}  // namespace tarnwick::standin::detail

struct StandinCFAllocator : tarnwick::standin::detail::Object {};
struct StandinCFString : tarnwick::standin::detail::Object {
  std::string text;
};
struct StandinCFData : tarnwick::standin::detail::Object {
  std::vector<uint8_t> bytes;
};
struct StandinCFNumber : tarnwick::standin::detail::Object {
  CFNumberType type = 0;
  int64_t value = 0;
};
struct StandinCFBoolean : tarnwick::standin::detail::Object {
  bool value = false;
};
struct StandinCFDictionary : tarnwick::standin::detail::Object {
  std::vector<std::pair<const void*, const void*>> entries;  // owned references, in order
  ~StandinCFDictionary() override;
};
struct StandinCGEvent : tarnwick::standin::detail::Object {
  tarnwick::standin::PostedEvent record;
};
struct StandinCGEventSource : tarnwick::standin::detail::Object {
  int id = 0;
  CGEventSourceStateID state = kCGEventSourceStateHIDSystemState;
};
struct StandinIOHIDUserDevice : tarnwick::standin::detail::Object {
  size_t index = 0;  // into State::devices
};
struct StandinDispatchQueue {
  std::string label;
};

namespace tarnwick::standin::detail {

enum class IoKind { Iterator, Service, Connection };

struct State {
  std::mutex mu;

  // Objects.
  std::unordered_map<const void*, std::unique_ptr<Object>> live;
  std::map<std::string, std::unique_ptr<StandinCFString>> constantStrings;
  std::vector<std::unique_ptr<StandinDispatchQueue>> queues;
  std::map<io_object_t, IoKind> ioObjects;
  std::map<io_iterator_t, std::vector<io_service_t>> iteratorContents;
  io_object_t nextIoObject = 0x1000;
  int nextSourceId = 1;

  // Switches.
  CGPoint pointer{0, 0};
  bool trusted = true;
  bool failEventCreation = false;
  bool failSourceCreation = false;
  std::map<CGEventType, uint32_t> eventCounters;
  bool refuseDeviceCreation = false;
  std::set<int> refusedReports;
  bool refuseAllReports = false;
  std::chrono::milliseconds deviceCreationDelay{0};
  HidSystem hidSystem = HidSystem::Available;

  // Records.
  std::vector<PostedEvent> events;
  std::vector<DeviceRecord> devices;
  int devicesCreated = 0;
  std::vector<Report> reports;
  std::vector<LegacyEvent> legacyEvents;
  int hidSystemOpens = 0;
  std::optional<uint32_t> lastOpenType;
  int trustQueries = 0;
  std::optional<bool> lastPromptOption;
};

State& state();

[[noreturn]] void failUsage(const char* caller, const char* what);

// Registers a new object (one reference, owned by the caller) and returns it.
template <class T>
T* adoptLocked(std::unique_ptr<T> object) {
  T* raw = object.get();
  state().live.emplace(static_cast<const void*>(raw), std::move(object));
  return raw;
}

// The live or constant object at `p`; aborts with a message for anything else, as using
// a released object would crash on a Mac.
Object* objectLocked(const void* p, const char* caller);

template <class T>
T* asLocked(const void* p, const char* caller) {
  auto* typed = dynamic_cast<T*>(objectLocked(p, caller));
  if (typed == nullptr) failUsage(caller, "an object of the wrong type");
  return typed;
}

void retainLocked(const void* p);
void releaseLocked(const void* p);

// The text of a CFString key, or empty.
std::string stringTextLocked(const void* p);

io_object_t newIoObjectLocked(IoKind kind);

}  // namespace tarnwick::standin::detail
