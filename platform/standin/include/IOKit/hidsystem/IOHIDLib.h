// Stand-in for posting a low-level event to the HID system service (IOHIDPostEvent).
#pragma once

#include <IOKit/IOKitLib.h>
#include <IOKit/IOTypes.h>
#include <IOKit/graphics/IOGraphicsTypes.h>
#include <IOKit/hidsystem/IOLLEvent.h>

#ifdef __cplusplus
extern "C" {
#endif

kern_return_t IOHIDPostEvent(io_connect_t connect, UInt32 eventType, IOGPoint location,
                             const NXEventData* eventData, UInt32 eventDataVersion,
                             IOOptionBits eventFlags, IOOptionBits options);

#ifdef __cplusplus
}
#endif
