// Stand-in for the IOKit HID user-device calls Tarnwick uses for its virtual media-key
// device. Devices record their properties and every report handed to them.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOTypes.h>
#include <dispatch/dispatch.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct StandinIOHIDUserDevice* IOHIDUserDeviceRef;

IOHIDUserDeviceRef IOHIDUserDeviceCreateWithProperties(CFAllocatorRef allocator,
                                                       CFDictionaryRef properties,
                                                       IOOptionBits options);
void IOHIDUserDeviceSetDispatchQueue(IOHIDUserDeviceRef device, dispatch_queue_t queue);
void IOHIDUserDeviceActivate(IOHIDUserDeviceRef device);
IOReturn IOHIDUserDeviceHandleReportWithTimeStamp(IOHIDUserDeviceRef device, uint64_t timestamp,
                                                  const uint8_t* report, CFIndex reportLength);

#ifdef __cplusplus
}
#endif
