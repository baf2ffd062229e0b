// The tray application: its start-up routine (onReady), the menu loop that carries out
// menu clicks, and the status refresher that repaints the menu once a period.
//
// Threads: the shell calls onReady on a thread of its own; onReady starts the menu loop and
// the refresher and returns. Shutdown runs on the main thread once the shell's loop has
// ended. The settings, the advertisement and the guidance flag each have one writer after
// start-up (see the members), so they need no lock.
#pragma once

#include <memory>
#include <thread>

#include "cmd/tarnwick-tray/services.h"
#include "internal/shell/shell.h"

namespace tarnwick::tray {

class Tray {
 public:
  Tray(shell::Shell& shell, Services services);
  // Shuts down (if Shutdown was not called).
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  // Start-up: settings, status item, menu, server (started when auto-run is on), permission
  // prompt, advertisement, start at login; then starts the menu loop and the refresher.
  void onReady();

  // Once the shell's loop has ended (Quit, or the application was told to end): ends the
  // menu loop the way Quit does, stops the refresher and joins both. Idempotent.
  void Shutdown();

 private:
  void setTrayIcon();
  void buildMenu();
  void startServerAtLaunch();

  void menuLoop();
  void startStop();
  void toggleBoot();
  void openSettingsFolder();
  void quit();

  void refresher(std::stop_token stop);
  void refreshPass(bool& externalKnown);
  void setOtherInstanceTitles();

  shell::Shell& shell_;
  const Services services_;

  // Written by onReady; afterwards StartOnBoot only by the menu loop. Port never changes.
  config::Settings settings_{};
  shell::ItemId mStatus = -1, mClients = -1, mStartStop = -1, mToggleBoot = -1, mPermissions = -1,
                mOpenSettings = -1, mQuit = -1;
  base::Context ctx_ = base::Context::Background();
  base::Context::CancelFunc cancel_;
  std::unique_ptr<Server> runtime_;
  // Written by onReady, then by the menu loop only.
  std::shared_ptr<Advertisement> advertiser_;
  std::unique_ptr<startup::Manager> startMgr_;
  // Written by onReady before the refresher starts, then by the refresher only.
  bool permissionGuidanceOpened_ = false;

  std::jthread menuLoop_;
  std::jthread refresher_;
};

}  // namespace tarnwick::tray
