// The stand-in's state, its object registry and the test-side API.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/standin/objects.h"

namespace tarnwick::standin {
namespace detail {

State& state() {
  static State* s = new State;  // never destroyed: the darwin layer keeps objects until exit
  return *s;
}

void failUsage(const char* caller, const char* what) {
  std::fprintf(stderr, "standin: %s was given %s\n", caller, what);
  std::abort();
}

Object* objectLocked(const void* p, const char* caller) {
  if (p == nullptr) failUsage(caller, "NULL");
  State& s = state();
  if (auto it = s.live.find(p); it != s.live.end()) return it->second.get();
  for (auto& [text, constant] : s.constantStrings) {
    if (constant.get() == p) return constant.get();
  }
  if (p == kCFBooleanTrue || p == kCFBooleanFalse) {
    return const_cast<StandinCFBoolean*>(static_cast<const StandinCFBoolean*>(p));
  }
  failUsage(caller, "a released or unknown object");
}

void retainLocked(const void* p) {
  State& s = state();
  if (auto it = s.live.find(p); it != s.live.end()) {
    ++it->second->refs;
    return;
  }
  objectLocked(p, "CFRetain");  // constants: nothing to count
}

void releaseLocked(const void* p) {
  State& s = state();
  auto it = s.live.find(p);
  if (it == s.live.end()) {
    objectLocked(p, "CFRelease");  // constants are never freed
    return;
  }
  if (--it->second->refs > 0) return;
  std::unique_ptr<Object> dying = std::move(it->second);
  s.live.erase(it);
  dying.reset();  // a dictionary releases its entries here, with the lock still held
}

std::string stringTextLocked(const void* p) {
  auto* str = dynamic_cast<StandinCFString*>(objectLocked(p, "a dictionary key"));
  return str == nullptr ? std::string() : str->text;
}

io_object_t newIoObjectLocked(IoKind kind) {
  State& s = state();
  io_object_t id = s.nextIoObject++;
  s.ioObjects.emplace(id, kind);
  return id;
}

}  // namespace detail

using detail::state;

int16_t LegacyEvent::subType() const {
  int16_t v;
  std::memcpy(&v, data.data() + 2, sizeof v);
  return v;
}

int32_t LegacyEvent::dataWord() const {
  int32_t v;
  std::memcpy(&v, data.data() + 4, sizeof v);
  return v;
}

void Reset() {
  auto& s = state();
  std::lock_guard lock(s.mu);
  s.pointer = {0, 0};
  s.trusted = true;
  s.failEventCreation = false;
  s.failSourceCreation = false;
  s.eventCounters.clear();
  s.refuseDeviceCreation = false;
  s.refusedReports.clear();
  s.refuseAllReports = false;
  s.deviceCreationDelay = std::chrono::milliseconds{0};
  s.hidSystem = HidSystem::Available;
  s.events.clear();
  s.devices.clear();
  s.devicesCreated = 0;
  s.reports.clear();
  s.legacyEvents.clear();
  s.hidSystemOpens = 0;
  s.lastOpenType.reset();
  s.trustQueries = 0;
  s.lastPromptOption.reset();
}

#define STANDIN_SETTER(Name, Type, field) \
  void Name(Type value) {                 \
    auto& s = state();                    \
    std::lock_guard lock(s.mu);           \
    s.field = value;                      \
  }
#define STANDIN_GETTER(Name, Type, field) \
  Type Name() {                           \
    auto& s = state();                    \
    std::lock_guard lock(s.mu);           \
    return s.field;                       \
  }

STANDIN_SETTER(SetPointer, CGPoint, pointer)
STANDIN_GETTER(Pointer, CGPoint, pointer)
STANDIN_SETTER(SetTrusted, bool, trusted)
STANDIN_SETTER(SetFailEventCreation, bool, failEventCreation)
STANDIN_SETTER(SetFailSourceCreation, bool, failSourceCreation)
STANDIN_SETTER(SetRefuseDeviceCreation, bool, refuseDeviceCreation)
STANDIN_SETTER(SetRefuseAllReports, bool, refuseAllReports)
STANDIN_SETTER(SetDeviceCreationDelay, std::chrono::milliseconds, deviceCreationDelay)
STANDIN_SETTER(SetHidSystem, HidSystem, hidSystem)
STANDIN_GETTER(Events, std::vector<PostedEvent>, events)
STANDIN_GETTER(DevicesCreated, int, devicesCreated)
STANDIN_GETTER(Devices, std::vector<DeviceRecord>, devices)
STANDIN_GETTER(Reports, std::vector<Report>, reports)
STANDIN_GETTER(LegacyEvents, std::vector<LegacyEvent>, legacyEvents)
STANDIN_GETTER(HidSystemOpens, int, hidSystemOpens)
STANDIN_GETTER(LastOpenType, std::optional<uint32_t>, lastOpenType)
STANDIN_GETTER(TrustQueries, int, trustQueries)
STANDIN_GETTER(LastPromptOption, std::optional<bool>, lastPromptOption)

#undef STANDIN_SETTER
#undef STANDIN_GETTER

void SetEventCounter(CGEventType type, uint32_t count) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  s.eventCounters[type] = count;
}

void RefuseReportAt(int index) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  s.refusedReports.insert(index);
}

int LiveObjects() {
  auto& s = state();
  std::lock_guard lock(s.mu);
  return static_cast<int>(s.live.size());
}

int LiveIoObjects() {
  auto& s = state();
  std::lock_guard lock(s.mu);
  int n = 0;
  for (const auto& [id, kind] : s.ioObjects) n += kind != detail::IoKind::Connection;
  return n;
}

}  // namespace tarnwick::standin
