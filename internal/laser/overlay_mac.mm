#include "internal/laser/overlay_mac.h"

#import <AppKit/AppKit.h>

namespace tarnwick::laser {

void applyMacPanelSettings(WId window) {
  // Qt's window id on macOS is the NSView of the window's content.
  NSWindow* panel = [reinterpret_cast<NSView*>(window) window];
  [NSApplication sharedApplication];
  [NSApp setActivationPolicy:NSApplicationActivationPolicyAccessory];
  panel.styleMask = panel.styleMask | NSWindowStyleMaskNonactivatingPanel;
  panel.level = NSStatusWindowLevel;  // 25
  // 337: all Spaces, stationary, out of the window cycle, beside full-screen apps.
  panel.collectionBehavior =
      NSWindowCollectionBehaviorCanJoinAllSpaces | NSWindowCollectionBehaviorStationary |
      NSWindowCollectionBehaviorIgnoresCycle | NSWindowCollectionBehaviorFullScreenAuxiliary;
  panel.hidesOnDeactivate = NO;
  panel.canHide = NO;
  panel.ignoresMouseEvents = YES;
  panel.hasShadow = NO;
}

}  // namespace tarnwick::laser
