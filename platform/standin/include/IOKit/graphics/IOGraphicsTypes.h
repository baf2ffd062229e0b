// Stand-in for the IOKit graphics point type that IOHIDPostEvent takes.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#ifdef __cplusplus
extern "C" {
#endif

struct IOGPoint {
  SInt16 x;
  SInt16 y;
};
typedef struct IOGPoint IOGPoint;

#ifdef __cplusplus
}
#endif
