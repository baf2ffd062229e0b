// The menu-bar shell: the status item with its icon, tooltip and menu, and the application's
// event loop. Implementations: a Qt tray (macOS menu bar, Linux system tray) and a headless
// shell that logs the menu instead of showing it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace tarnwick::shell {

// A menu item's handle, as returned by AddItem / AddCheckboxItem.
using ItemId = int;

class Shell {
 public:
  virtual ~Shell() = default;

  // Main thread only; call once. Runs the event loop until Quit. Once the status item
  // exists it calls `onReady` on a thread of its own (so it may block); when the loop ends
  // it calls `onExit` on the main thread, joins the `onReady` thread and returns the exit
  // status. SIGINT and SIGTERM while it runs ask the application to end (WaitForClick
  // returns nullopt); a second signal quits the loop directly.
  virtual int Run(std::function<void()> onReady, std::function<void()> onExit) = 0;

  // The rest is safe from any thread. Each change is applied (on the main thread where
  // there is a user interface) before the call returns; after the loop has ended the
  // changes are dropped.

  // Text beside the icon.
  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetTooltip(const std::string& tooltip) = 0;
  // `png` holds an encoded image, shown as the status item's icon in its own colours.
  // Fails when the bytes are empty or not an image.
  virtual base::Status SetIcon(std::string_view png) = 0;

  // Appends an enabled item below the ones before it.
  virtual ItemId AddItem(const std::string& title, const std::string& tooltip) = 0;
  // Appends an item that shows a check mark while checked.
  virtual ItemId AddCheckboxItem(const std::string& title, const std::string& tooltip,
                                 bool checked) = 0;
  virtual void AddSeparator() = 0;
  virtual void SetItemTitle(ItemId item, const std::string& title) = 0;
  virtual void Check(ItemId item) = 0;
  virtual void Uncheck(ItemId item) = 0;

  // Waits for a click on one of `items` and returns that item. A click is delivered only to
  // a task waiting for it at that moment; otherwise it is dropped. Returns nullopt once the
  // application has been asked to end (a signal) or the shell has quit: treat it as Quit.
  virtual std::optional<ItemId> WaitForClick(std::span<const ItemId> items) = 0;

  // Ends the event loop (Run then calls its exit callback). Idempotent.
  virtual void Quit() = 0;
};

// The shell for this process. Headless when `headless` is set, when the build has no Qt, or
// when no display can be opened (said in one log line); the Qt shell otherwise, which
// creates the process's QApplication from `argc`/`argv` (both must outlive the shell).
// Main thread only, before other threads start.
std::unique_ptr<Shell> New(bool headless, int& argc, char** argv);

}  // namespace tarnwick::shell
