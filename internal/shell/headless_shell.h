// The shell where no menu can be shown (--headless, or no display): no icon; the menu is
// kept as data and logged as it changes; SIGINT and SIGTERM end the application.
// Run on the main thread; everything else from any thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "internal/shell/click_hub.h"
#include "internal/shell/menu_model.h"
#include "internal/shell/shell.h"
#include "internal/shell/signal_pipe.h"

namespace tarnwick::shell {

class HeadlessShell final : public Shell {
 public:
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

  // What the menu holds now (a copy), and a click as a user would make it; for tests.
  MenuModel Menu() const;
  ClickHub& Clicks() { return hub_; }

 private:
  ItemId add(MenuModel::Item item);
  void setChecked(ItemId item, bool checked);
  void onSignals(int count);

  mutable std::mutex mu_;
  MenuModel menu_;
  bool quit_ = false;
  std::condition_variable quitChanged_;
  SignalPipe* signals_ = nullptr;  // while Run runs
  ClickHub hub_;
};

}  // namespace tarnwick::shell
