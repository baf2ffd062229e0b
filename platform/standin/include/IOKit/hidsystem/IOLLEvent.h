// Stand-in for the low-level event record of the HID system service, as far as
// system-defined (auxiliary control button) events use it.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#ifdef __cplusplus
extern "C" {
#endif

#define NX_SYSDEFINED 14
#define NX_SUBTYPE_AUX_CONTROL_BUTTONS 8
#define kNXEventDataVersion 2

// 48 bytes; only the compound form is spelled out.
typedef union {
  struct {
    SInt16 reserved;
    SInt16 subType;
    union {
      float F[11];
      SInt32 L[11];
      SInt16 S[22];
      char C[44];
    } misc;
  } compound;
} NXEventData;

#ifdef __cplusplus
}
#endif
