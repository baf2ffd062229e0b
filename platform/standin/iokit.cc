// IOKit: the registry calls that reach the one HID system service, IOHIDPostEvent, and
// the virtual HID user device.
#include <cstring>
#include <thread>

#include "platform/standin/objects.h"

using tarnwick::standin::HidSystem;
using tarnwick::standin::detail::adoptLocked;
using tarnwick::standin::detail::asLocked;
using tarnwick::standin::detail::IoKind;
using tarnwick::standin::detail::releaseLocked;
using tarnwick::standin::detail::state;
using tarnwick::standin::detail::stringTextLocked;

namespace {

constexpr const char* kProviderClassKey = "IOProviderClass";

tarnwick::standin::PropertyValue propertyValueLocked(const void* value) {
  auto* object = tarnwick::standin::detail::objectLocked(value, "a device property");
  if (auto* n = dynamic_cast<StandinCFNumber*>(object)) return n->value;
  if (auto* d = dynamic_cast<StandinCFData*>(object)) return d->bytes;
  if (auto* str = dynamic_cast<StandinCFString*>(object)) return str->text;
  tarnwick::standin::detail::failUsage("IOHIDUserDeviceCreateWithProperties",
                                       "a property value of an unsupported type");
}

}  // namespace

extern "C" {

const mach_port_t kIOMainPortDefault = 0;

CFMutableDictionaryRef IOServiceMatching(const char* name) {
  CFMutableDictionaryRef matching = CFDictionaryCreateMutable(
      kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFStringRef value;
  {
    std::lock_guard lock(state().mu);
    auto text = std::make_unique<StandinCFString>();
    text->text = name;
    value = adoptLocked(std::move(text));
  }
  CFDictionarySetValue(matching, CFSTR("IOProviderClass"), value);
  CFRelease(value);
  return matching;
}

kern_return_t IOServiceGetMatchingServices(mach_port_t mainPort, CFDictionaryRef matching,
                                           io_iterator_t* existing) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  auto* dict = asLocked<StandinCFDictionary>(matching, "IOServiceGetMatchingServices");
  std::string providerClass;
  for (const auto& [key, value] : dict->entries) {
    if (stringTextLocked(key) == kProviderClassKey) providerClass = stringTextLocked(value);
  }
  releaseLocked(matching);  // always consumed
  if (mainPort != kIOMainPortDefault || s.hidSystem == HidSystem::LookupFails) {
    return KERN_FAILURE;
  }
  io_iterator_t iterator = tarnwick::standin::detail::newIoObjectLocked(IoKind::Iterator);
  auto& contents = s.iteratorContents[iterator];
  if (providerClass == "IOHIDSystem" && s.hidSystem != HidSystem::NoService) {
    contents.push_back(tarnwick::standin::detail::newIoObjectLocked(IoKind::Service));
  }
  *existing = iterator;
  return KERN_SUCCESS;
}

io_object_t IOIteratorNext(io_iterator_t iterator) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  auto it = s.iteratorContents.find(iterator);
  if (it == s.iteratorContents.end()) {
    tarnwick::standin::detail::failUsage("IOIteratorNext", "an unknown iterator");
  }
  if (it->second.empty()) return 0;
  io_object_t next = it->second.front();
  it->second.erase(it->second.begin());
  return next;
}

kern_return_t IOServiceOpen(io_service_t service, task_port_t owningTask, uint32_t type,
                            io_connect_t* connect) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  auto it = s.ioObjects.find(service);
  if (it == s.ioObjects.end() || it->second != IoKind::Service) {
    tarnwick::standin::detail::failUsage("IOServiceOpen", "something that is not a service");
  }
  if (owningTask != mach_task_self_) return KERN_FAILURE;
  if (s.hidSystem == HidSystem::OpenFails) return kIOReturnNotPermitted;
  *connect = tarnwick::standin::detail::newIoObjectLocked(IoKind::Connection);
  ++s.hidSystemOpens;
  s.lastOpenType = type;
  return KERN_SUCCESS;
}

kern_return_t IOObjectRelease(io_object_t object) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  auto it = s.ioObjects.find(object);
  if (it == s.ioObjects.end()) {
    tarnwick::standin::detail::failUsage("IOObjectRelease", "a released or unknown object");
  }
  s.ioObjects.erase(it);
  s.iteratorContents.erase(object);
  return KERN_SUCCESS;
}

kern_return_t IOHIDPostEvent(io_connect_t connect, UInt32 eventType, IOGPoint location,
                             const NXEventData* eventData, UInt32 eventDataVersion,
                             IOOptionBits eventFlags, IOOptionBits options) {
  static_assert(sizeof(NXEventData) == 48);
  auto& s = state();
  std::lock_guard lock(s.mu);
  auto it = s.ioObjects.find(connect);
  if (it == s.ioObjects.end() || it->second != IoKind::Connection) {
    tarnwick::standin::detail::failUsage("IOHIDPostEvent", "something that is not a connection");
  }
  tarnwick::standin::LegacyEvent event;
  event.connection = connect;
  event.eventType = eventType;
  event.x = location.x;
  event.y = location.y;
  std::memcpy(event.data.data(), eventData, sizeof(NXEventData));
  event.dataVersion = eventDataVersion;
  event.eventFlags = eventFlags;
  event.options = options;
  s.legacyEvents.push_back(event);
  return KERN_SUCCESS;
}

IOHIDUserDeviceRef IOHIDUserDeviceCreateWithProperties(CFAllocatorRef, CFDictionaryRef properties,
                                                       IOOptionBits) {
  auto& s = state();
  std::chrono::milliseconds delay;
  {
    std::lock_guard lock(s.mu);
    asLocked<StandinCFDictionary>(properties, "IOHIDUserDeviceCreateWithProperties");
    delay = s.deviceCreationDelay;
  }
  std::this_thread::sleep_for(delay);

  std::lock_guard lock(s.mu);
  if (s.refuseDeviceCreation) return nullptr;
  tarnwick::standin::DeviceRecord record;
  for (const auto& [key, value] :
       asLocked<StandinCFDictionary>(properties, "IOHIDUserDeviceCreateWithProperties")->entries) {
    record.properties.emplace_back(stringTextLocked(key), propertyValueLocked(value));
  }
  auto device = std::make_unique<StandinIOHIDUserDevice>();
  device->index = s.devices.size();
  s.devices.push_back(std::move(record));
  ++s.devicesCreated;
  return adoptLocked(std::move(device));
}

void IOHIDUserDeviceSetDispatchQueue(IOHIDUserDeviceRef device, dispatch_queue_t queue) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  size_t index = asLocked<StandinIOHIDUserDevice>(device, "IOHIDUserDeviceSetDispatchQueue")->index;
  if (index < s.devices.size()) s.devices[index].queueLabel = queue->label;
}

void IOHIDUserDeviceActivate(IOHIDUserDeviceRef device) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  size_t index = asLocked<StandinIOHIDUserDevice>(device, "IOHIDUserDeviceActivate")->index;
  if (index < s.devices.size()) s.devices[index].activated = true;
}

IOReturn IOHIDUserDeviceHandleReportWithTimeStamp(IOHIDUserDeviceRef device, uint64_t timestamp,
                                                  const uint8_t* report, CFIndex reportLength) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  asLocked<StandinIOHIDUserDevice>(device, "IOHIDUserDeviceHandleReportWithTimeStamp");
  int index = static_cast<int>(s.reports.size());
  bool refused = s.refuseAllReports || s.refusedReports.contains(index);
  tarnwick::standin::Report record;
  record.bytes.assign(report, report + reportLength);
  record.timestamp = timestamp;
  record.result = refused ? kIOReturnNotPermitted : kIOReturnSuccess;
  record.handledAt = tarnwick::standin::Clock::now();
  s.reports.push_back(std::move(record));
  return refused ? kIOReturnNotPermitted : kIOReturnSuccess;
}

}  // extern "C"
