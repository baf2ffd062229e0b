// Stand-in for the Mach types and the task port Tarnwick's IOKit calls take.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int mach_port_t;
typedef mach_port_t task_port_t;
typedef int kern_return_t;

enum {
  KERN_SUCCESS = 0,
  KERN_FAILURE = 5,
};

extern mach_port_t mach_task_self_;

#ifdef __cplusplus
}
#endif
