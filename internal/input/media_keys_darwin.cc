#include <IOKit/hidsystem/IOHIDLib.h>
#include <IOKit/hidsystem/IOLLEvent.h>
#include <dispatch/dispatch.h>
#include <mach/mach.h>
#include <mach/mach_time.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <mutex>
#include <string_view>

#include "internal/input/cf_ref_darwin.h"
#include "internal/input/darwin_testing.h"
#include "internal/input/events_darwin.h"

namespace tarnwick::input {
namespace {

struct MediaKey {
  std::string_view name;
  uint16_t hidUsage;  // Consumer page
  int32_t nxCode;     // legacy auxiliary key type
};

constexpr std::array<MediaKey, 9> kMediaKeys{{
    {"audio_vol_up", 0xE9, 0},
    {"audio_vol_down", 0xEA, 1},
    {"audio_mute", 0xE2, 7},
    {"audio_play", 0xCD, 16},
    {"audio_pause", 0xCD, 16},
    {"audio_next", 0xB5, 17},
    {"audio_prev", 0xB6, 18},
    {"lights_mon_up", 0x6F, 2},
    {"lights_mon_down", 0x70, 3},
}};

// A consumer-control device with one 16-bit array input: the usage of the key that is down.
constexpr std::array<uint8_t, 23> kDescriptor{
    0x05, 0x0C,        // Usage Page (Consumer)
    0x09, 0x01,        // Usage (Consumer Control)
    0xA1, 0x01,        // Collection (Application)
    0x19, 0x00,        //   Usage Minimum (0)
    0x2A, 0xFF, 0x03,  //   Usage Maximum (0x03FF)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x03,  //   Logical Maximum (0x03FF)
    0x75, 0x10,        //   Report Size (16)
    0x95, 0x01,        //   Report Count (1)
    0x81, 0x00,        //   Input (Data, Array, Absolute)
    0xC0,              // End Collection
};

constexpr useconds_t kPressMicros = 20000;
constexpr uint32_t kHidSystemConnectionType = 1;
constexpr int32_t kKeyStatePress = 0x0A;
constexpr int32_t kKeyStateRelease = 0x0B;

// Process-wide; created on first use and kept until the process ends. Each mutex makes
// creation happen once and be seen whole by every thread.
struct VirtualDevice {
  std::mutex mu;
  bool attempted = false;
  IOHIDUserDeviceRef device = nullptr;
  dispatch_queue_t queue = nullptr;
};

struct HidSystemConnection {
  std::mutex mu;
  io_connect_t driver = 0;
};

VirtualDevice& virtualDevice() {
  static VirtualDevice device;
  return device;
}

HidSystemConnection& hidSystemConnection() {
  static HidSystemConnection connection;
  return connection;
}

IOHIDUserDeviceRef createDevice() {
  CFRef<CFMutableDictionaryRef> properties(CFDictionaryCreateMutable(
      kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  if (!properties) return nullptr;
  {
    CFRef<CFDataRef> descriptor(
        CFDataCreate(kCFAllocatorDefault, kDescriptor.data(), CFIndex(kDescriptor.size())));
    if (!descriptor) return nullptr;
    CFDictionarySetValue(properties.get(), CFSTR("ReportDescriptor"), descriptor.get());
  }
  pt_cfset_int(properties.get(), CFSTR("VendorID"), 0x1209);
  pt_cfset_int(properties.get(), CFSTR("ProductID"), 0x2C51);
  pt_cfset_int(properties.get(), CFSTR("VersionNumber"), 1);
  pt_cfset_int(properties.get(), CFSTR("PrimaryUsagePage"), 0x0C);
  pt_cfset_int(properties.get(), CFSTR("PrimaryUsage"), 1);
  CFDictionarySetValue(properties.get(), CFSTR("Manufacturer"), CFSTR("Tarnwick"));
  CFDictionarySetValue(properties.get(), CFSTR("Product"), CFSTR("Tarnwick Media Keys"));
  return IOHIDUserDeviceCreateWithProperties(kCFAllocatorDefault, properties.get(), 0);
}

// The input report for `usage` (0: no key down), two bytes little-endian; false if refused.
bool sendReport(IOHIDUserDeviceRef device, uint16_t usage) {
  const uint8_t report[2] = {uint8_t(usage & 0xFF), uint8_t(usage >> 8)};
  return IOHIDUserDeviceHandleReportWithTimeStamp(device, mach_absolute_time(), report,
                                                  sizeof report) == kIOReturnSuccess;
}

void postAuxiliaryKey(io_connect_t driver, int32_t code, int32_t keyState) {
  NXEventData event;
  std::memset(&event, 0, sizeof event);
  event.compound.subType = NX_SUBTYPE_AUX_CONTROL_BUTTONS;
  event.compound.misc.L[0] = (code << 16) | (keyState << 8);
  IOGPoint location = {0, 0};
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
#endif
  // Deprecated, but the only route left when the virtual device is refused.
  IOHIDPostEvent(driver, NX_SYSDEFINED, location, &event, kNXEventDataVersion, 0, 0);
#ifdef __clang__
#pragma clang diagnostic pop
#endif
}

}  // namespace

int pt_media_keycode(const char* key, int32_t* outNXCode, uint16_t* outHIDUsage) {
  for (const MediaKey& media : kMediaKeys) {
    if (media.name == key) {
      *outNXCode = media.nxCode;
      *outHIDUsage = media.hidUsage;
      return 1;
    }
  }
  return 0;
}

int32_t pt_media_tap_key(const char* key) {
  int32_t nxCode;
  uint16_t hidUsage;
  if (!pt_media_keycode(key, &nxCode, &hidUsage)) return 0;
  if (pt_media_user_device_tap(hidUsage) == 1) return 1;
  pt_media_legacy_tap(nxCode);
  return 2;
}

IOHIDUserDeviceRef pt_media_user_device() {
  VirtualDevice& state = virtualDevice();
  std::lock_guard lock(state.mu);
  if (state.attempted) return state.device;
  state.attempted = true;
  IOHIDUserDeviceRef device = createDevice();
  if (device == nullptr) return nullptr;
  state.queue = dispatch_queue_create("app.tarnwick.media-hid", nullptr);
  if (state.queue == nullptr) {
    CFRelease(device);
    return nullptr;
  }
  IOHIDUserDeviceSetDispatchQueue(device, state.queue);
  IOHIDUserDeviceActivate(device);
  state.device = device;
  return device;
}

void pt_cfset_int(CFMutableDictionaryRef dict, CFStringRef key, int32_t value) {
  CFRef<CFNumberRef> number(CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &value));
  if (!number) return;
  CFDictionarySetValue(dict, key, number.get());
}

int pt_media_user_device_tap(uint16_t usage) {
  IOHIDUserDeviceRef device = pt_media_user_device();
  if (device == nullptr) return 0;
  if (!sendReport(device, usage)) return 0;
  usleep(kPressMicros);
  if (!sendReport(device, 0)) return 0;
  return 1;
}

io_connect_t pt_auxiliary_key_driver() {
  HidSystemConnection& state = hidSystemConnection();
  std::lock_guard lock(state.mu);
  if (state.driver != 0) return state.driver;
  io_iterator_t iterator = 0;
  if (IOServiceGetMatchingServices(kIOMainPortDefault, IOServiceMatching("IOHIDSystem"),
                                   &iterator) != KERN_SUCCESS) {
    return 0;
  }
  io_service_t service = IOIteratorNext(iterator);
  if (service == 0) {
    IOObjectRelease(iterator);
    return 0;
  }
  io_connect_t driver = 0;
  kern_return_t opened = IOServiceOpen(service, mach_task_self_, kHidSystemConnectionType, &driver);
  IOObjectRelease(service);
  IOObjectRelease(iterator);
  if (opened != KERN_SUCCESS) return 0;
  state.driver = driver;
  return driver;
}

void pt_media_legacy_tap(int32_t code) {
  io_connect_t driver = pt_auxiliary_key_driver();
  if (driver == 0) return;
  postAuxiliaryKey(driver, code, kKeyStatePress);
  postAuxiliaryKey(driver, code, kKeyStateRelease);
}

#if TARNWICK_STANDIN
void resetMediaKeysForTests() {
  {
    VirtualDevice& device = virtualDevice();
    std::lock_guard lock(device.mu);
    device.attempted = false;
    if (device.device != nullptr) CFRelease(device.device);
    device.device = nullptr;
    device.queue = nullptr;
  }
  HidSystemConnection& connection = hidSystemConnection();
  std::lock_guard lock(connection.mu);
  connection.driver = 0;
}
#endif

}  // namespace tarnwick::input
