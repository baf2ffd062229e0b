// The tray's start-up, menu loop and status refresher, against a recording shell and fakes
// of the server, advertisement, start at login and permission; port probes are real.
#include "cmd/tarnwick-tray/tray.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <mutex>
#include <optional>

#include "cmd/tarnwick-tray/port_probe.h"
#include "internal/base/log.h"
#include "internal/base/unique_fd.h"
#include "tests/tray/fake_shell.h"

namespace tarnwick::tray {
namespace {

using namespace std::chrono_literals;
using Push = FakeShell::Push;

// A listener on 127.0.0.1: another instance holding the port.
class Listener {
 public:
  Listener() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd_.get(), reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(fd_.get(), 8) != 0 ||
        ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      ADD_FAILURE() << "cannot listen on loopback";
    }
    port_ = ntohs(addr.sin_port);
  }
  int64_t port() const { return port_; }
  void Close() { fd_.Reset(); }

 private:
  base::UniqueFd fd_;
  int64_t port_ = 0;
};

// A port nobody listens on (it was free a moment ago).
int64_t freePort() {
  Listener l;
  return l.port();
}

struct FakeServer final : Server {
  mutable std::mutex mu;
  bool running = false;
  int starts = 0, stops = 0;
  int64_t clients = 0;
  std::optional<base::Error> startError;
  std::optional<base::Context> ctx;

  base::Status Start(const base::Context& c) override {
    std::lock_guard lock(mu);
    ++starts;
    if (startError) return startError;
    if (running) return base::Error("already running");
    running = true;
    ctx = c;
    return std::nullopt;
  }
  base::Status Stop() override {
    std::lock_guard lock(mu);
    ++stops;
    running = false;
    clients = 0;
    return std::nullopt;
  }
  bool Running() const override {
    std::lock_guard lock(mu);
    return running;
  }
  int64_t ActiveConnections() const override {
    std::lock_guard lock(mu);
    return clients;
  }
  template <class F>
  auto With(F f) {
    std::lock_guard lock(mu);
    return f();
  }
};

struct FakeAdvertisement final : Advertisement {
  std::atomic<int> closes{0};
  void Close() override { ++closes; }
};

struct FakeStartup final : startup::Manager {
  std::mutex mu;
  std::vector<std::string> enabled;
  int disables = 0;
  std::optional<base::Error> enableError, disableError;

  base::Status Enable(const std::string& path) override {
    std::lock_guard lock(mu);
    enabled.push_back(path);
    return enableError;
  }
  base::Status Disable() override {
    std::lock_guard lock(mu);
    ++disables;
    return disableError;
  }
  base::Result<bool> Status() override { return false; }
};

constexpr const char* kExe = "/opt/tarnwick/bin/tarnwick-tray";

class TrayTest : public ::testing::Test {
 protected:
  // What the fakes answer; set before Start().
  base::Result<config::Settings> loadResult = config::Settings{true, true, freePort()};
  base::Result<std::string> configPathResult =
      std::string("/home/u/.config/tarnwick/settings.json");
  std::atomic<bool> trusted{true};
  std::atomic<bool> trustedAtPrompt{true};
  std::chrono::milliseconds period = 1h;  // only the first pass unless a test asks for more
  std::optional<base::Error> startError;  // how the server's Start fails

  // What the tray did.
  FakeShell shell;
  FakeServer* server = nullptr;  // owned by the tray
  FakeStartup* startMgr = nullptr;
  std::mutex mu;
  std::vector<std::shared_ptr<FakeAdvertisement>> ads;
  std::vector<int64_t> serverPorts, adPorts;
  std::vector<config::Settings> saves;
  std::vector<std::string> opened;
  std::atomic<int> permissionScreens{0}, checks{0}, probes{0};
  base::log::Capture log;
  std::unique_ptr<Tray> tray;

  // Handles in the order the menu is built.
  enum : shell::ItemId {
    mStatus = 0,
    mClients = 1,
    mStartStop = 3,
    mToggleBoot = 4,
    mPermissions = 5,
    mOpenSettings = 6,
    mQuit = 8
  };

  Services services() {
    Services s;
    s.loadSettings = [this] { return loadResult; };
    s.saveSettings = [this](const config::Settings& settings) {
      std::lock_guard lock(mu);
      saves.push_back(settings);
      return base::Status{};
    };
    s.configPath = [this] { return configPathResult; };
    s.newServer = [this](int64_t port) {
      auto fake = std::make_unique<FakeServer>();
      fake->startError = startError;
      server = fake.get();
      std::lock_guard lock(mu);
      serverPorts.push_back(port);
      return std::unique_ptr<Server>(std::move(fake));
    };
    s.advertise = [this](const base::Context&, int64_t port) {
      auto ad = std::make_shared<FakeAdvertisement>();
      std::lock_guard lock(mu);
      ads.push_back(ad);
      adPorts.push_back(port);
      return base::Result<std::shared_ptr<Advertisement>>(ad);
    };
    s.newStartupManager = [this] {
      auto fake = std::make_unique<FakeStartup>();
      startMgr = fake.get();
      return std::unique_ptr<startup::Manager>(std::move(fake));
    };
    s.checkPermission = [this] {
      ++checks;
      return trusted.load();
    };
    s.checkPermissionAndPrompt = [this] { return trustedAtPrompt.load(); };
    s.openPath = [this](const std::string& path) {
      std::lock_guard lock(mu);
      opened.push_back(path);
    };
    s.openPermissionScreens = [this] { ++permissionScreens; };
    s.isPortOpen = [this](int64_t port) {
      ++probes;
      return isPortOpen(port);
    };
    s.loadIcon = [] { return base::Result<std::string>(std::string("\x89PNG icon")); };
    s.executablePath = kExe;
    s.refreshPeriod = period;
    return s;
  }

  int64_t port() const { return loadResult.value().Port; }

  void Start() {
    tray = std::make_unique<Tray>(shell, services());
    tray->onReady();
  }

  void TearDown() override {
    if (tray) tray->Shutdown();
  }

  // The titles of the first refresher pass, once it has run.
  std::vector<Push> firstPass(size_t before = 0) {
    EXPECT_TRUE(shell.WaitUntil([&] { return shell.Pushes().size() >= before + 4; }));
    auto pushes = shell.Pushes();
    return {pushes.begin() + long(before), pushes.begin() + long(before) + 4};
  }

  // Waits for `n` more refresher passes (each asks for the permission once).
  void passes(int n) {
    int target = checks + n;
    ASSERT_TRUE(shell.WaitUntil([&] { return checks >= target; }));
  }

  void withdrawnLater(bool autoRun, int wantOpened);

  size_t adCount() {
    std::lock_guard lock(mu);
    return ads.size();
  }
};

TEST_F(TrayTest, BuildsTheStatusItemAndMenu) {
  Start();
  EXPECT_EQ(shell.StatusTitle(), "");
  EXPECT_EQ(shell.Tooltip(), "Tarnwick Server");
  EXPECT_EQ(shell.Icon(), "\x89PNG icon");

  struct Row {
    const char* title;
    const char* tooltip;
    bool checkable, separator;
  };
  const Row want[] = {
      {"Status: starting", "Current server status", false, false},
      {"Clients: 0", "Active client count", false, false},
      {"", "", false, true},
      {"Stop Server", "Start or stop server", false, false},
      {"Start on boot", "Toggle start at login/boot", true, false},
      {"Permissions: checking", "Open macOS Accessibility permissions", false, false},
      {"Open Settings Folder", "Open app settings folder", false, false},
      {"", "", false, true},
      {"Quit Tarnwick", "Stop the server and quit Tarnwick", false, false},
  };
  auto menu = shell.Menu();
  ASSERT_EQ(menu.size(), std::size(want));
  for (size_t i = 0; i < menu.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(menu[i].added, want[i].title);
    EXPECT_EQ(menu[i].tooltip, want[i].tooltip);
    EXPECT_EQ(menu[i].checkable, want[i].checkable);
    EXPECT_EQ(menu[i].separator, want[i].separator);
  }
  EXPECT_TRUE(menu[mToggleBoot].checked);
}

TEST_F(TrayTest, AutoRunOffWithAFreePortShowsStopped) {
  loadResult = config::Settings{false, false, freePort()};
  Start();
  std::vector<Push> want{{mStatus, "Status: stopped"},
                         {mClients, "Clients: 0"},
                         {mStartStop, "Start Server"},
                         {mPermissions, "Permissions: ready"}};
  EXPECT_EQ(firstPass(), want);
  EXPECT_EQ(server->With([&] { return server->starts; }), 0);
  EXPECT_EQ(adCount(), 0u);
  EXPECT_EQ(startMgr->enabled.size(), 0u);
  EXPECT_FALSE(shell.Checked(mToggleBoot));
}

TEST_F(TrayTest, AutoRunStartsAdvertisesRewritesTheAgentAndCountsClients) {
  period = 10ms;
  Start();
  EXPECT_EQ(serverPorts, std::vector<int64_t>{port()});
  EXPECT_TRUE(server->Running());
  EXPECT_EQ(adPorts, std::vector<int64_t>{port()});
  EXPECT_EQ(startMgr->enabled, std::vector<std::string>{kExe});
  std::vector<Push> want{{mStatus, "Status: running on :" + std::to_string(port())},
                         {mClients, "Clients: 0"},
                         {mStartStop, "Stop Server"},
                         {mPermissions, "Permissions: ready"}};
  EXPECT_EQ(firstPass(), want);

  server->With([&] { return server->clients = 2; });
  EXPECT_TRUE(shell.WaitUntil([&] {
    return shell.Pushes().back().second == "Permissions: ready" &&
           shell.Pushes().end()[-3].second == "Clients: 2";
  }));
  // A running server is never probed.
  EXPECT_EQ(probes, 0);
}

TEST_F(TrayTest, AnotherInstanceOnThePortIsShownUntilThisOneRuns) {
  auto other = std::make_unique<Listener>();
  const int64_t p = other->port();
  loadResult = config::Settings{false, true, p};
  startError = base::Error("listen tcp :" + std::to_string(p) + ": bind: address already in use");
  period = 5ms;
  Start();

  EXPECT_TRUE(log.Contains("server already running in another instance on :" + std::to_string(p)));
  EXPECT_EQ(adCount(), 0u);
  std::vector<Push> other3{
      {mStatus, "Status: running on :" + std::to_string(p) + " (other instance)"},
      {mClients, "Clients: n/a"},
      {mStartStop, "Server Already Running"}};
  auto first = firstPass();
  EXPECT_EQ(std::vector<Push>(first.begin(), first.begin() + 3), other3);

  // Clicking while the other instance answers starts nothing.
  ASSERT_TRUE(shell.Click(mStartStop));
  EXPECT_EQ(server->With([&] { return server->starts; }), 1);
  EXPECT_EQ(shell.Title(mStatus), other3[0].second);
  EXPECT_EQ(shell.Title(mStartStop), "Server Already Running");

  // The other instance goes; the refresher does not probe again and keeps its texts.
  other.reset();
  int probesBefore = probes;
  passes(10);
  EXPECT_EQ(probes, probesBefore);
  EXPECT_EQ(shell.Title(mStatus), other3[0].second);
  EXPECT_EQ(shell.Title(mClients), "Clients: n/a");

  // Now the same click probes, starts this instance's server and advertises it.
  server->With([&] { return server->startError.reset(); });
  ASSERT_TRUE(shell.Click(mStartStop));
  EXPECT_TRUE(server->Running());
  EXPECT_EQ(adPorts, std::vector<int64_t>{p});
  EXPECT_TRUE(shell.WaitUntil([&] {
    return shell.Title(mStatus) == "Status: running on :" + std::to_string(p) &&
           shell.Title(mStartStop) == "Stop Server";
  }));
}

TEST_F(TrayTest, StopAndStartFromTheMenuWithdrawAndRestartTheAdvertisement) {
  period = 5ms;
  Start();
  ASSERT_EQ(adCount(), 1u);
  server->With([&] { return server->clients = 3; });
  ASSERT_TRUE(shell.WaitUntil([&] { return shell.Title(mClients) == "Clients: 3"; }));

  size_t before = shell.PushCount();
  ASSERT_TRUE(shell.Click(mStartStop));
  EXPECT_FALSE(server->Running());
  EXPECT_EQ(ads[0]->closes, 1);
  auto pushes = shell.Pushes();
  // The click's own feedback, before any refresher pass that may follow.
  auto click =
      std::find(pushes.begin() + long(before), pushes.end(), Push{mStartStop, "Start Server"});
  ASSERT_NE(click, pushes.end());
  ASSERT_NE(click + 1, pushes.end());
  EXPECT_EQ(click[1], (Push{mStatus, "Status: stopped"}));
  EXPECT_TRUE(shell.WaitUntil([&] { return shell.Title(mClients) == "Clients: 0"; }));

  ASSERT_TRUE(shell.Click(mStartStop));
  EXPECT_TRUE(server->Running());
  ASSERT_EQ(adCount(), 2u);
  EXPECT_EQ(ads[1]->closes, 0);
  // A refresher pass that read the state before the click may repaint once more.
  EXPECT_TRUE(shell.WaitUntil([&] { return shell.Title(mStartStop) == "Stop Server"; }));

  // Quit withdraws the advertisement, stops the server, cancels the context, ends the shell.
  ASSERT_TRUE(shell.Click(mQuit, false));
  tray->Shutdown();
  EXPECT_EQ(ads[1]->closes, 1);
  EXPECT_FALSE(server->Running());
  EXPECT_TRUE(server->With([&] { return server->ctx->Done(); }));
  EXPECT_EQ(shell.Quits() >= 1, true);
}

TEST_F(TrayTest, AFailedStartFromTheMenuSaysFailedAndKeepsTheButton) {
  loadResult = config::Settings{false, false, freePort()};
  startError = base::Error("listen tcp: permission denied");
  Start();
  firstPass();
  size_t before = shell.PushCount();
  ASSERT_TRUE(shell.Click(mStartStop));
  std::vector<Push> want{{mStatus, "Status: failed"}};
  auto pushes = shell.Pushes();
  EXPECT_EQ(std::vector<Push>(pushes.begin() + long(before), pushes.end()), want);
  EXPECT_TRUE(log.Contains("start failed: listen tcp: permission denied"));
  EXPECT_EQ(shell.Title(mStartStop), "Start Server");
  EXPECT_EQ(adCount(), 0u);
}

TEST_F(TrayTest, TogglingStartOnBootSavesAndRegistersEvenWhenRegistrationFails) {
  const int64_t p = port();
  Start();
  ASSERT_EQ(startMgr->enabled, std::vector<std::string>{kExe});  // rewritten at every start
  startMgr->disableError = base::Error("remove agent: permission denied");
  startMgr->enableError = base::Error("write agent: read-only file system");

  ASSERT_TRUE(shell.Click(mToggleBoot));
  EXPECT_FALSE(shell.Checked(mToggleBoot));
  EXPECT_EQ(startMgr->disables, 1);
  EXPECT_TRUE(log.Contains("disable startup failed: remove agent: permission denied"));

  ASSERT_TRUE(shell.Click(mToggleBoot));
  EXPECT_TRUE(shell.Checked(mToggleBoot));
  EXPECT_EQ(startMgr->enabled, (std::vector<std::string>{kExe, kExe}));
  EXPECT_TRUE(log.Contains("enable startup failed: write agent: read-only file system"));

  std::lock_guard lock(mu);
  EXPECT_EQ(saves, (std::vector<config::Settings>{{false, true, p}, {true, true, p}}));
}

TEST_F(TrayTest, PermissionMissingAtStartOpensTheGuidanceOnceAndTheItemEveryTime) {
  trustedAtPrompt = false;
  trusted = false;
  period = 2ms;
  Start();
  EXPECT_TRUE(log.Contains(
      "WARNING: Accessibility permission is not granted. Enable it to control cursor."));
  EXPECT_EQ(permissionScreens, 1);
  passes(20);
  EXPECT_EQ(permissionScreens, 1);
  EXPECT_EQ(shell.Title(mPermissions), "Permissions: needs Accessibility");

  ASSERT_TRUE(shell.Click(mPermissions));
  ASSERT_TRUE(shell.Click(mPermissions));
  EXPECT_EQ(permissionScreens, 3);

  trusted = true;
  EXPECT_TRUE(shell.WaitUntil([&] { return shell.Title(mPermissions) == "Permissions: ready"; }));
}

// The permission is there at start-up and withdrawn later.
void TrayTest::withdrawnLater(bool autoRun, int wantOpened) {
  loadResult = config::Settings{false, autoRun, freePort()};
  period = 2ms;
  Start();
  passes(2);
  EXPECT_EQ(permissionScreens, 0);
  trusted = false;
  passes(20);
  EXPECT_EQ(permissionScreens, wantOpened);
  EXPECT_EQ(shell.Title(mPermissions), "Permissions: needs Accessibility");
}

TEST_F(TrayTest, PermissionWithdrawnWhileServingOpensTheGuidanceOnce) {
  withdrawnLater(true, 1);
}

TEST_F(TrayTest, PermissionWithdrawnWhileStoppedOnlyChangesTheTitle) {
  withdrawnLater(false, 0);
}

TEST_F(TrayTest, OpenSettingsFolderOpensTheFolderOrSaysWhyNot) {
  Start();
  ASSERT_TRUE(shell.Click(mOpenSettings));
  EXPECT_TRUE(log.Contains("opening config dir: /home/u/.config/tarnwick"));
  {
    std::lock_guard lock(mu);
    EXPECT_EQ(opened, std::vector<std::string>{"/home/u/.config/tarnwick"});
  }

  configPathResult = base::Error("$HOME is not set");
  ASSERT_TRUE(shell.Click(mOpenSettings));
  EXPECT_TRUE(log.Contains("config path error: $HOME is not set"));
  std::lock_guard lock(mu);
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(TrayTest, UnreadableSettingsFallBackToDefaultsWithoutSaving) {
  loadResult = base::Error("invalid character 'x' looking for beginning of value");
  Start();
  EXPECT_TRUE(
      log.Contains("load settings failed: invalid character 'x' looking for beginning of value"));
  EXPECT_EQ(serverPorts, std::vector<int64_t>{8765});
  EXPECT_TRUE(server->Running());
  EXPECT_TRUE(shell.Checked(mToggleBoot));
  EXPECT_EQ(startMgr->enabled, std::vector<std::string>{kExe});
  std::lock_guard lock(mu);
  EXPECT_TRUE(saves.empty());
}

TEST_F(TrayTest, ClicksOnTheStatusLinesAreDropped) {
  Start();
  ASSERT_TRUE(shell.Clicks().AwaitWaiter(mQuit, FakeShell::kTimeout));
  EXPECT_FALSE(shell.Clicks().Deliver(mStatus));
  EXPECT_FALSE(shell.Clicks().Deliver(mClients));
  EXPECT_TRUE(server->Running());
  EXPECT_EQ(shell.Quits(), 0);
}

TEST_F(TrayTest, QuitWhileStoppedEndsCleanly) {
  loadResult = config::Settings{false, false, freePort()};
  Start();
  ASSERT_TRUE(shell.Click(mQuit, false));
  ASSERT_TRUE(shell.WaitUntil([&] { return shell.Quits() == 1; }));
  tray->Shutdown();
  EXPECT_FALSE(server->Running());
  EXPECT_EQ(adCount(), 0u);
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("failed"), std::string::npos);
}

// SIGTERM reaches the tray as the end of the shell: it must quit the way the item does.
TEST_F(TrayTest, TheShellEndingQuitsLikeTheQuitItem) {
  Start();
  shell.Clicks().End();
  tray->Shutdown();
  EXPECT_FALSE(server->Running());
  EXPECT_EQ(ads[0]->closes, 1);
  EXPECT_TRUE(server->With([&] { return server->ctx->Done(); }));
}

}  // namespace
}  // namespace tarnwick::tray
