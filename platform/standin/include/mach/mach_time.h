// Stand-in for mach_absolute_time: a monotonic clock in nanoseconds.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

uint64_t mach_absolute_time(void);

#ifdef __cplusplus
}
#endif
