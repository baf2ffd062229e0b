#include "cmd/tarnwick-tray/tray.h"

#include <array>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "internal/base/log.h"

namespace tarnwick::tray {
namespace {

using base::log::Printf;

constexpr std::string_view kAddressInUse = "address already in use";

}  // namespace

Tray::Tray(shell::Shell& shell, Services services)
    : shell_(shell), services_(std::move(services)) {}

Tray::~Tray() {
  Shutdown();
}

void Tray::onReady() {
  auto loaded = services_.loadSettings();
  if (loaded.ok()) {
    settings_ = loaded.value();
  } else {
    Printf("load settings failed: {}", loaded.error().message());
    settings_ = config::DefaultSettings();
  }

  shell_.SetTitle("");
  shell_.SetTooltip("Tarnwick Server");
  setTrayIcon();
  buildMenu();

  std::tie(ctx_, cancel_) = base::Context::WithCancel(base::Context::Background());
  runtime_ = services_.newServer(settings_.Port);

  bool serverStarted = false;
  if (settings_.AutoRun) {
    if (auto err = runtime_->Start(ctx_)) {
      if (err->message().find(kAddressInUse) != std::string::npos) {
        Printf("server already running in another instance on :{}", settings_.Port);
      } else {
        Printf("server start failed: {}", err->message());
      }
    } else {
      serverStarted = true;
    }
  }

  permissionGuidanceOpened_ = false;
  if (!services_.checkPermissionAndPrompt()) {
    base::log::Line(
        "WARNING: Accessibility permission is not granted. Enable it to control cursor.");
    services_.openPermissionScreens();
    permissionGuidanceOpened_ = true;
  }

  // A failed advertisement leaves the server running, only harder to find.
  if (serverStarted) {
    auto advertised = services_.advertise(ctx_, settings_.Port);
    if (advertised.ok()) advertiser_ = advertised.value();
  }

  // Rewrites the registration for wherever this executable now lives; a failure here shows
  // again, with its reason, when the user toggles the item.
  startMgr_ = services_.newStartupManager();
  if (settings_.StartOnBoot) startMgr_->Enable(services_.executablePath);

  menuLoop_ = std::jthread([this] { menuLoop(); });
  refresher_ = std::jthread([this](std::stop_token stop) { refresher(stop); });
}

void Tray::setTrayIcon() {
  auto icon = services_.loadIcon();
  if (!icon.ok()) {
    Printf("tray icon unavailable: {}", icon.error().message());
    return;
  }
  if (auto err = shell_.SetIcon(icon.value())) {
    Printf("tray icon unavailable: {}", err->message());
  }
}

void Tray::buildMenu() {
  mStatus = shell_.AddItem("Status: starting", "Current server status");
  mClients = shell_.AddItem("Clients: 0", "Active client count");
  shell_.AddSeparator();
  mStartStop = shell_.AddItem("Stop Server", "Start or stop server");
  mToggleBoot =
      shell_.AddCheckboxItem("Start on boot", "Toggle start at login/boot", settings_.StartOnBoot);
  mPermissions = shell_.AddItem("Permissions: checking", "Open macOS Accessibility permissions");
  mOpenSettings = shell_.AddItem("Open Settings Folder", "Open app settings folder");
  shell_.AddSeparator();
  mQuit = shell_.AddItem("Quit Tarnwick", "Stop the server and quit Tarnwick");
}

void Tray::Shutdown() {
  // Ends a wait for clicks that is still going on; the menu loop then quits.
  shell_.Quit();
  if (menuLoop_.joinable()) menuLoop_.join();
  if (refresher_.joinable()) {
    refresher_.request_stop();
    refresher_.join();
  }
}

// --- menu loop ---

void Tray::menuLoop() {
  const std::array<shell::ItemId, 5> handled{mStartStop, mToggleBoot, mOpenSettings, mPermissions,
                                             mQuit};
  for (;;) {
    std::optional<shell::ItemId> clicked = shell_.WaitForClick(handled);
    if (!clicked || *clicked == mQuit) {
      quit();
      return;
    }
    if (*clicked == mStartStop) {
      startStop();
    } else if (*clicked == mToggleBoot) {
      toggleBoot();
    } else if (*clicked == mOpenSettings) {
      openSettingsFolder();
    } else if (*clicked == mPermissions) {
      services_.openPermissionScreens();
    }
  }
}

void Tray::startStop() {
  if (runtime_->Running()) {
    if (advertiser_) {
      advertiser_->Close();
      advertiser_.reset();
    }
    runtime_->Stop();
    shell_.SetItemTitle(mStartStop, "Start Server");
    shell_.SetItemTitle(mStatus, "Status: stopped");
    return;
  }
  if (services_.isPortOpen(settings_.Port)) {
    shell_.SetItemTitle(mStatus,
                        fmt::format("Status: running on :{} (other instance)", settings_.Port));
    shell_.SetItemTitle(mStartStop, "Server Already Running");
    return;
  }
  if (auto err = runtime_->Start(ctx_)) {
    shell_.SetItemTitle(mStatus, "Status: failed");
    Printf("start failed: {}", err->message());
    return;
  }
  if (!advertiser_) {
    auto advertised = services_.advertise(ctx_, settings_.Port);
    if (advertised.ok()) advertiser_ = advertised.value();
  }
  shell_.SetItemTitle(mStartStop, "Stop Server");
  shell_.SetItemTitle(mStatus, fmt::format("Status: running on :{}", settings_.Port));
}

void Tray::toggleBoot() {
  settings_.StartOnBoot = !settings_.StartOnBoot;
  if (settings_.StartOnBoot) {
    shell_.Check(mToggleBoot);
    if (auto err = startMgr_->Enable(services_.executablePath)) {
      Printf("enable startup failed: {}", err->message());
    }
  } else {
    shell_.Uncheck(mToggleBoot);
    if (auto err = startMgr_->Disable()) Printf("disable startup failed: {}", err->message());
  }
  // The menu already shows the new value; a failed save only loses it at the next start.
  services_.saveSettings(settings_);
}

void Tray::openSettingsFolder() {
  auto path = services_.configPath();
  if (!path.ok()) {
    Printf("config path error: {}", path.error().message());
    return;
  }
  std::string folder = std::filesystem::path(path.value()).parent_path().string();
  Printf("opening config dir: {}", folder);
  services_.openPath(folder);
}

void Tray::quit() {
  if (advertiser_) {
    advertiser_->Close();
    advertiser_.reset();
  }
  runtime_->Stop();
  cancel_();
  shell_.Quit();
}

// --- status refresher ---

void Tray::refresher(std::stop_token stop) {
  bool externalKnown = false;
  std::mutex mu;
  std::condition_variable_any tick;
  auto next = std::chrono::steady_clock::now();
  for (;;) {
    refreshPass(externalKnown);
    // Like a ticker: a pass that overruns drops the ticks it missed.
    next = std::max(next + services_.refreshPeriod, std::chrono::steady_clock::now());
    std::unique_lock lock(mu);
    if (tick.wait_until(lock, stop, next, [] { return false; }) || stop.stop_requested()) {
      return;
    }
  }
}

void Tray::refreshPass(bool& externalKnown) {
  if (runtime_->Running()) {
    shell_.SetItemTitle(mStatus, fmt::format("Status: running on :{}", settings_.Port));
    shell_.SetItemTitle(mClients, fmt::format("Clients: {}", runtime_->ActiveConnections()));
    externalKnown = false;
    shell_.SetItemTitle(mStartStop, "Stop Server");
  } else {
    if (!externalKnown) externalKnown = services_.isPortOpen(settings_.Port);
    if (externalKnown) {
      setOtherInstanceTitles();
    } else {
      shell_.SetItemTitle(mStatus, "Status: stopped");
      shell_.SetItemTitle(mClients, "Clients: 0");
      shell_.SetItemTitle(mStartStop, "Start Server");
    }
  }

  if (services_.checkPermission()) {
    shell_.SetItemTitle(mPermissions, "Permissions: ready");
  } else {
    shell_.SetItemTitle(mPermissions, "Permissions: needs Accessibility");
    if (runtime_->Running() && !permissionGuidanceOpened_) {
      services_.openPermissionScreens();
      permissionGuidanceOpened_ = true;
    }
  }
}

void Tray::setOtherInstanceTitles() {
  shell_.SetItemTitle(mStatus,
                      fmt::format("Status: running on :{} (other instance)", settings_.Port));
  shell_.SetItemTitle(mClients, "Clients: n/a");
  shell_.SetItemTitle(mStartStop, "Server Already Running");
}

}  // namespace tarnwick::tray
