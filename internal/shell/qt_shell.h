// The Qt shell: a QSystemTrayIcon with a QMenu (the macOS menu bar, a Linux system tray).
// Owns the process's QApplication, which the laser overlay draws with as well. Where no tray
// host runs it says so once, keeps logging the menu, and docks when a tray appears.
// Construct, Run and destroy on the main thread; the Shell operations from any thread.
#pragma once

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "internal/shell/click_hub.h"
#include "internal/shell/menu_model.h"
#include "internal/shell/shell.h"

namespace tarnwick::shell {

class QtShell final : public Shell {
 public:
  QtShell(int& argc, char** argv);
  ~QtShell() override;

  int Run(std::function<void()> onReady, std::function<void()> onExit) override;

  void SetTitle(const std::string& title) override;
  void SetTooltip(const std::string& tooltip) override;
  base::Status SetIcon(std::string_view png) override;
  ItemId AddItem(const std::string& title, const std::string& tooltip) override;
  ItemId AddCheckboxItem(const std::string& title, const std::string& tooltip,
                         bool checked) override;
  void AddSeparator() override;
  void SetItemTitle(ItemId item, const std::string& title) override;
  void Check(ItemId item) override;
  void Uncheck(ItemId item) override;
  std::optional<ItemId> WaitForClick(std::span<const ItemId> items) override;
  void Quit() override;

  // For tests: clicks as a user makes them (any thread), the Qt objects (main thread only).
  ClickHub& Clicks() { return hub_; }
  QSystemTrayIcon& TrayIcon() { return *tray_; }
  QMenu& Menu() { return *menu_; }
  bool Docked() const { return docked_; }

 private:
  // Runs `fn` on the main thread and returns after it ran; once the loop has ended it is
  // dropped instead.
  void onMain(const std::function<void()>& fn);
  void endCalls();
  ItemId add(MenuModel::Item item);
  void setChecked(ItemId item, bool checked);
  void onSignals(int count);
  void dock();
  void watchForTray();

  std::mutex callsMu_;
  std::condition_variable callsDone_;
  bool callsEnded_ = false;  // written on the main thread only
  std::atomic<bool> quit_{false};
  ClickHub hub_;

  // Main thread only from here on.
  MenuModel model_;
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::vector<QAction*> actions_;  // by ItemId; owned by menu_
  QTimer trayWatch_;
  bool docked_ = false;
};

}  // namespace tarnwick::shell
