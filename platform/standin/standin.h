// The test side of the macOS stand-in: what the darwin code posted, and switches that
// make the stand-in behave like a Mac that refuses or fails.
//
// The stand-in keeps one process-wide state guarded by one mutex, so every call here and
// every stand-in API call is safe from any thread. Reset() clears records and switches
// but leaves live objects alone (the darwin layer keeps some for the life of the process).
#pragma once

#include <CoreGraphics/CoreGraphics.h>
#include <IOKit/IOTypes.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tarnwick::standin {

using Clock = std::chrono::steady_clock;

// One event handed to CGEventPost, as it was when posted.
struct PostedEvent {
  enum class Kind { Plain, Mouse, ScrollWheel, Keyboard };
  Kind kind = Kind::Plain;
  CGEventType type = kCGEventNull;
  CGPoint location{0, 0};
  CGMouseButton button = kCGMouseButtonLeft;
  std::map<CGEventField, int64_t> fields;  // every integer field set, by field
  std::optional<CGEventFlags> flags;       // set by CGEventSetFlags
  std::optional<std::u16string> unicode;   // set by CGEventKeyboardSetUnicodeString
  CGKeyCode keyCode = 0;
  bool keyDown = false;
  CGScrollEventUnit scrollUnit = kCGScrollEventUnitPixel;
  std::vector<int32_t> wheels;  // wheel1, wheel2, ... as created
  int sourceId = 0;             // 0: no source; else the source's number
  std::optional<CGEventSourceStateID> sourceState;
  CGEventTapLocation tap = kCGHIDEventTap;
  bool delivered = false;  // false when the process was not trusted
  Clock::time_point postedAt;
};

using PropertyValue = std::variant<int64_t, std::vector<uint8_t>, std::string>;

struct DeviceRecord {
  std::vector<std::pair<std::string, PropertyValue>> properties;  // in the order set
  std::optional<std::string> queueLabel;                          // the queue it was scheduled on
  bool activated = false;
};

struct Report {
  std::vector<uint8_t> bytes;
  uint64_t timestamp = 0;
  IOReturn result = kIOReturnSuccess;
  Clock::time_point handledAt;
};

struct LegacyEvent {
  io_connect_t connection = 0;
  UInt32 eventType = 0;
  SInt16 x = 0;
  SInt16 y = 0;
  std::array<uint8_t, 48> data{};
  UInt32 dataVersion = 0;
  IOOptionBits eventFlags = 0;
  IOOptionBits options = 0;

  int16_t subType() const;
  int32_t dataWord() const;  // the 32-bit word at offset 4
};

enum class HidSystem {
  Available,
  LookupFails,  // IOServiceGetMatchingServices fails
  NoService,    // the iterator is empty
  OpenFails,    // IOServiceOpen fails
};

void Reset();

// The pointer and trust.
void SetPointer(CGPoint p);
CGPoint Pointer();
// When false, posted events are recorded but do not move the pointer, and the
// Accessibility queries answer false.
void SetTrusted(bool trusted);

// Failures of object creation.
void SetFailEventCreation(bool fail);
void SetFailSourceCreation(bool fail);

// What CGEventSourceCounterForEventType answers for `type` (0 unless set).
void SetEventCounter(CGEventType type, uint32_t count);

std::vector<PostedEvent> Events();

// The virtual HID device and the HID system service.
void SetRefuseDeviceCreation(bool refuse);
// Refuses the report with this index (0 = the first report after Reset), or every report.
void RefuseReportAt(int index);
void SetRefuseAllReports(bool refuse);
// Holds device creation for a while, so that racing first callers overlap.
void SetDeviceCreationDelay(std::chrono::milliseconds delay);
void SetHidSystem(HidSystem state);

int DevicesCreated();  // successful creations since Reset
std::vector<DeviceRecord> Devices();
std::vector<Report> Reports();
std::vector<LegacyEvent> LegacyEvents();
int HidSystemOpens();  // successful IOServiceOpen calls since Reset
std::optional<uint32_t> LastOpenType();

// Accessibility queries since Reset, and the prompt option of the last one with options.
int TrustQueries();
std::optional<bool> LastPromptOption();

// Objects not yet released: CF objects (constants excluded) and IOKit registry objects.
int LiveObjects();
int LiveIoObjects();

}  // namespace tarnwick::standin
