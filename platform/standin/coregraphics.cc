// CoreGraphics event services: events are created as records, posted into the record
// list, and mouse events move the virtual pointer while the process is trusted.
#include <cstdarg>

#include "platform/standin/objects.h"

using tarnwick::standin::PostedEvent;
using tarnwick::standin::detail::adoptLocked;
using tarnwick::standin::detail::asLocked;
using tarnwick::standin::detail::state;

namespace {

// A new event from `source` (may be null), or null when a test makes creation fail.
StandinCGEvent* newEventLocked(CGEventSourceRef source, PostedEvent::Kind kind) {
  auto& s = state();
  if (s.failEventCreation) return nullptr;
  auto event = std::make_unique<StandinCGEvent>();
  event->record.kind = kind;
  event->record.location = s.pointer;
  if (source != nullptr) {
    auto* src = asLocked<StandinCGEventSource>(source, "CGEventCreate...");
    event->record.sourceId = src->id;
    event->record.sourceState = src->state;
  }
  return adoptLocked(std::move(event));
}

}  // namespace

extern "C" {

CGEventRef CGEventCreate(CGEventSourceRef source) {
  std::lock_guard lock(state().mu);
  return newEventLocked(source, PostedEvent::Kind::Plain);
}

CGPoint CGEventGetLocation(CGEventRef event) {
  std::lock_guard lock(state().mu);
  return asLocked<StandinCGEvent>(event, "CGEventGetLocation")->record.location;
}

CGEventRef CGEventCreateMouseEvent(CGEventSourceRef source, CGEventType mouseType,
                                   CGPoint mouseCursorPosition, CGMouseButton mouseButton) {
  std::lock_guard lock(state().mu);
  StandinCGEvent* event = newEventLocked(source, PostedEvent::Kind::Mouse);
  if (event == nullptr) return nullptr;
  event->record.type = mouseType;
  event->record.location = mouseCursorPosition;
  event->record.button = mouseButton;
  return event;
}

CGEventRef CGEventCreateScrollWheelEvent(CGEventSourceRef source, CGScrollEventUnit units,
                                         uint32_t wheelCount, int32_t wheel1, ...) {
  std::vector<int32_t> wheels;
  if (wheelCount >= 1) wheels.push_back(wheel1);
  va_list rest;
  va_start(rest, wheel1);
  for (uint32_t i = 1; i < wheelCount && i < 3; ++i) wheels.push_back(va_arg(rest, int32_t));
  va_end(rest);

  std::lock_guard lock(state().mu);
  StandinCGEvent* event = newEventLocked(source, PostedEvent::Kind::ScrollWheel);
  if (event == nullptr) return nullptr;
  event->record.type = kCGEventScrollWheel;
  event->record.scrollUnit = units;
  event->record.wheels = std::move(wheels);
  return event;
}

CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef source, CGKeyCode virtualKey, bool keyDown) {
  std::lock_guard lock(state().mu);
  StandinCGEvent* event = newEventLocked(source, PostedEvent::Kind::Keyboard);
  if (event == nullptr) return nullptr;
  event->record.type = keyDown ? kCGEventKeyDown : kCGEventKeyUp;
  event->record.keyCode = virtualKey;
  event->record.keyDown = keyDown;
  return event;
}

void CGEventSetIntegerValueField(CGEventRef event, CGEventField field, int64_t value) {
  std::lock_guard lock(state().mu);
  asLocked<StandinCGEvent>(event, "CGEventSetIntegerValueField")->record.fields[field] = value;
}

void CGEventSetFlags(CGEventRef event, CGEventFlags flags) {
  std::lock_guard lock(state().mu);
  asLocked<StandinCGEvent>(event, "CGEventSetFlags")->record.flags = flags;
}

void CGEventKeyboardSetUnicodeString(CGEventRef event, UniCharCount stringLength,
                                     const UniChar* unicodeString) {
  std::lock_guard lock(state().mu);
  asLocked<StandinCGEvent>(event, "CGEventKeyboardSetUnicodeString")->record.unicode =
      std::u16string(unicodeString, unicodeString + stringLength);
}

void CGEventPost(CGEventTapLocation tap, CGEventRef event) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  PostedEvent record = asLocked<StandinCGEvent>(event, "CGEventPost")->record;
  record.tap = tap;
  record.delivered = s.trusted;
  record.postedAt = tarnwick::standin::Clock::now();
  if (s.trusted && record.kind == PostedEvent::Kind::Mouse) s.pointer = record.location;
  s.events.push_back(std::move(record));
}

CGEventSourceRef CGEventSourceCreate(CGEventSourceStateID stateID) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  if (s.failSourceCreation) return nullptr;
  auto source = std::make_unique<StandinCGEventSource>();
  source->id = s.nextSourceId++;
  source->state = stateID;
  return adoptLocked(std::move(source));
}

uint32_t CGEventSourceCounterForEventType(CGEventSourceStateID, CGEventType eventType) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  auto it = s.eventCounters.find(eventType);
  return it == s.eventCounters.end() ? 0 : it->second;
}

}  // extern "C"
