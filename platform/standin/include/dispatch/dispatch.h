// Stand-in for the one libdispatch call Tarnwick makes: creating a serial queue, which
// the stand-in records by its label and never runs anything on.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct StandinDispatchQueue* dispatch_queue_t;
typedef struct StandinDispatchQueueAttr* dispatch_queue_attr_t;

#define DISPATCH_QUEUE_SERIAL ((dispatch_queue_attr_t)0)

dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t attr);

#ifdef __cplusplus
}
#endif
