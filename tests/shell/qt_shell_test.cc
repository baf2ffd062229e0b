// The Qt shell on a real X server (tests/lib/xvfb.sh): docked in a real tray host (trayer),
// and without one until a tray host starts.
#include "internal/shell/qt_shell.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QScreen>
#include <chrono>
#include <thread>

#include "internal/base/log.h"
#include "tests/shell/tray_host.h"

extern char** environ;

namespace tarnwick::shell {
namespace {

using namespace std::chrono_literals;

// Runs `fn` on the main thread and waits for it; for the thread that runs onReady.
void onMain(const std::function<void()>& fn) {
  QMetaObject::invokeMethod(qApp, fn, Qt::BlockingQueuedConnection);
}

// Polls `done` (on the main thread) until it holds or `timeout` passes.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    bool ok = false;
    onMain([&] { ok = done(); });
    if (ok) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
}

std::string redPng() {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

struct QtArgs {
  int argc = 1;
  char name[16] = "shell_qt_test";
  char* argv[2] = {name, nullptr};
};

TEST(QtShellDocked, ShowsTheMenuInTheTrayAndDeliversClicks) {
  ASSERT_TRUE(trayHostReady(30s)) << "no tray host on " << std::getenv("DISPLAY");
  base::log::Capture log;
  QtArgs args;
  QtShell shell(args.argc, args.argv);
  std::string png = redPng();
  std::optional<ItemId> clicked;
  std::optional<ItemId> afterSignal = 99;

  int status = shell.Run(
      [&] {
        EXPECT_FALSE(shell.SetIcon(png));
        EXPECT_TRUE(shell.SetIcon("not an image"));
        EXPECT_TRUE(shell.SetIcon(""));
        shell.SetTooltip("Tarnwick Server");
        ItemId status = shell.AddItem("Status: starting", "Current server status");
        shell.AddSeparator();
        ItemId boot = shell.AddCheckboxItem("Start on boot", "Toggle start at login/boot", true);
        ItemId quit = shell.AddItem("Quit Tarnwick", "Stop the server and quit Tarnwick");
        shell.SetItemTitle(status, "Status: stopped");

        // Applied by the time the calls return.
        QStringList texts;
        QString tooltip, itemTooltip;
        bool checked = false, tooltipsVisible = false;
        onMain([&] {
          for (QAction* a : shell.Menu().actions()) texts << (a->isSeparator() ? "-" : a->text());
          checked = shell.Menu().actions()[2]->isChecked();
          tooltip = shell.TrayIcon().toolTip();
          itemTooltip = shell.Menu().actions()[0]->toolTip();
          tooltipsVisible = shell.Menu().toolTipsVisible();
        });
        EXPECT_EQ(texts, (QStringList{"Status: stopped", "-", "Start on boot", "Quit Tarnwick"}));
        EXPECT_TRUE(checked);
        EXPECT_EQ(tooltip, "Tarnwick Server");
        EXPECT_EQ(itemTooltip, "Current server status");
        EXPECT_TRUE(tooltipsVisible);

        // The icon is docked in the tray and shows the image's own colour.
        EXPECT_TRUE(eventually([&] {
          QRect r = shell.TrayIcon().geometry();
          if (!shell.Docked() || r.isEmpty()) return false;
          QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
                            .toImage();
          return shot.pixelColor(r.width() / 2, r.height() / 2) == QColor(Qt::red);
        })) << "the tray icon never showed up red";

        // A click nobody waits for is dropped and leaves the check mark as the app set it.
        onMain([&] {
          shell.Menu().actions()[2]->trigger();
          checked = shell.Menu().actions()[2]->isChecked();
        });
        EXPECT_TRUE(checked);

        std::jthread user([&] {
          ASSERT_TRUE(shell.Clicks().AwaitWaiter(boot, 5s));
          onMain([&] { shell.Menu().actions()[2]->trigger(); });
        });
        std::vector<ItemId> items{status, boot};
        clicked = shell.WaitForClick(items);
        user.join();
        shell.Uncheck(boot);
        onMain([&] { checked = shell.Menu().actions()[2]->isChecked(); });
        EXPECT_FALSE(checked);

        // SIGTERM ends the wait for clicks; the application then quits.
        std::jthread signaller([&] {
          ASSERT_TRUE(shell.Clicks().AwaitWaiter(quit, 5s));
          ::kill(::getpid(), SIGTERM);
        });
        std::vector<ItemId> quitOnly{quit};
        afterSignal = shell.WaitForClick(quitOnly);
        shell.Quit();
      },
      nullptr);

  EXPECT_EQ(status, 0);
  EXPECT_EQ(clicked, 2);
  EXPECT_EQ(afterSignal, std::nullopt);
  EXPECT_FALSE(log.Contains("no system tray: the menu is only logged until a tray appears"));
  EXPECT_TRUE(log.Contains("menu: Status: stopped"));
}

pid_t spawnTrayer() {
  const char* argv[] = {"trayer", "--edge",        "top",   "--align",  "right", "--SetDockType",
                        "true",   "--transparent", "false", "--height", "32",    nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "trayer", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    return -1;
  }
  return pid;
}

TEST(QtShellNoTray, LogsTheMenuAndDocksWhenATrayHostStarts) {
  base::log::Capture log;
  QtArgs args;
  QtShell shell(args.argc, args.argv);
  pid_t trayer = -1;
  std::atomic<int> exits{0};

  int status = shell.Run(
      [&] {
        ItemId item = shell.AddItem("Status: starting", "");
        shell.SetItemTitle(item, "Status: stopped");
        EXPECT_TRUE(log.Contains("no system tray: the menu is only logged until a tray appears"));
        EXPECT_TRUE(log.Contains("menu: Status: stopped"));
        bool docked = true;
        onMain([&] { docked = shell.Docked(); });
        EXPECT_FALSE(docked);

        trayer = spawnTrayer();
        ASSERT_GT(trayer, 0);
        EXPECT_TRUE(eventually([&] { return shell.Docked(); }));
        EXPECT_TRUE(log.Contains("system tray found: the menu is in the tray"));
        shell.Quit();
      },
      [&] { ++exits; });

  EXPECT_EQ(status, 0);
  EXPECT_EQ(exits, 1);
  if (trayer > 0) {
    ::kill(trayer, SIGTERM);
    ::waitpid(trayer, nullptr, 0);
  }
}

}  // namespace
}  // namespace tarnwick::shell
