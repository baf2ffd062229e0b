#include "cmd/tarnwick-tray/system.h"

#include "cmd/tarnwick-tray/executable_path.h"
#include "cmd/tarnwick-tray/opener.h"
#include "cmd/tarnwick-tray/port_probe.h"
#include "cmd/tarnwick-tray/tray_icon.h"
#include "internal/discovery/mdns.h"
#include "internal/permissions/permissions.h"
#include "internal/server/runtime.h"

namespace tarnwick::tray {
namespace {

class RuntimeServer final : public Server {
 public:
  explicit RuntimeServer(int64_t port) : runtime_(server::New(port)) {}
  base::Status Start(const base::Context& ctx) override { return runtime_->Start(ctx); }
  base::Status Stop() override { return runtime_->Stop(); }
  bool Running() const override { return runtime_->Running(); }
  int64_t ActiveConnections() const override { return runtime_->ActiveConnections(); }

 private:
  std::unique_ptr<server::Runtime> runtime_;
};

class DnssdAdvertisement final : public Advertisement {
 public:
  explicit DnssdAdvertisement(std::shared_ptr<discovery::Advertiser> advertiser)
      : advertiser_(std::move(advertiser)) {}
  void Close() override { advertiser_->Close(); }

 private:
  std::shared_ptr<discovery::Advertiser> advertiser_;
};

}  // namespace

Services RealServices(Launcher& launcher) {
  Services s;
  s.loadSettings = config::Load;
  s.saveSettings = config::Save;
  s.configPath = config::ConfigPath;
  s.newServer = [](int64_t port) -> std::unique_ptr<Server> {
    return std::make_unique<RuntimeServer>(port);
  };
  s.advertise = [](const base::Context& ctx,
                   int64_t port) -> base::Result<std::shared_ptr<Advertisement>> {
    auto started = discovery::Start(ctx, port);
    if (!started.ok()) return started.error();
    return std::shared_ptr<Advertisement>(
        std::make_shared<DnssdAdvertisement>(std::move(started).value()));
  };
  s.newStartupManager = startup::NewManager;
  s.checkPermission = permissions::Check;
  s.checkPermissionAndPrompt = permissions::CheckAndPrompt;
  s.openPath = [&launcher](const std::string& path) { openPath(launcher, path); };
  s.openPermissionScreens = [&launcher] { openMacPermissionScreens(launcher); };
  s.isPortOpen = isPortOpen;
  s.executablePath = executablePath();
  s.loadIcon = [exe = s.executablePath] { return loadTrayIcon(exe); };
  return s;
}

}  // namespace tarnwick::tray
