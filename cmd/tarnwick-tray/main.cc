// tarnwick-tray: the Tarnwick server in the menu bar (or the system tray, or headless).
#include <CLI/CLI.hpp>
#include <cstdio>

#include "cmd/tarnwick-tray/launcher.h"
#include "cmd/tarnwick-tray/setup_logging.h"
#include "cmd/tarnwick-tray/system.h"
#include "cmd/tarnwick-tray/tray.h"
#include "internal/input/layer_choice.h"
#include "internal/shell/shell.h"

namespace {

constexpr const char* kFooter =
    R"(Settings: <config folder>/tarnwick/settings.json (startOnBoot, autoRun, port);
the log is appended to server.log beside it, and also written to standard output.
The config folder is $XDG_CONFIG_HOME or ~/.config (macOS: ~/Library/Application Support).

Environment:
  TARNWICK_INPUT=auto|x11|dry-run   where input goes (default auto: X11 when the display
                                    offers XTest, else dry-run, which only logs)
  TARNWICK_LOG_INPUT_EVENTS=1       log every input message received
  TARNWICK_ALLOW_ANY_PEER=1         also serve peers outside the local network (unsafe;
                                    see the README's Security section)

Without a display (or with --headless) the menu is written to the log instead of shown,
and SIGINT or SIGTERM quits the way the Quit item does.)";

}  // namespace

int main(int argc, char** argv) {
  using namespace tarnwick;

  CLI::App cli{
      "Tarnwick: use your phone as a touchpad, keyboard and laser pointer for this "
      "computer. Runs the server with a menu in the menu bar or system tray.",
      "tarnwick-tray"};
  bool headless = false;
  cli.add_flag("--headless", headless, "Run without a tray icon; the menu is only logged");
  cli.set_version_flag("--version", "tarnwick-tray " TARNWICK_VERSION);
  cli.footer(kFooter);
  CLI11_PARSE(cli, argc, argv);

  if (auto err = input::ValidateInputSetting()) {
    std::fprintf(stderr, "tarnwick-tray: %s\n", err->message().c_str());
    return 2;
  }

  tray::setupLogging();
  std::unique_ptr<shell::Shell> menuBar = shell::New(headless, argc, argv);
  tray::Launcher launcher;
  tray::Tray app(*menuBar, tray::RealServices(launcher));
  int status = menuBar->Run([&app] { app.onReady(); }, [] {});
  app.Shutdown();
  return status;
}
