#include "internal/shell/headless_shell.h"

#include <poll.h>

#include <cerrno>
#include <thread>

#include "internal/base/log.h"

namespace tarnwick::shell {

int HeadlessShell::Run(std::function<void()> onReady, std::function<void()> onExit) {
  auto installed = SignalPipe::Install();
  if (!installed.ok()) {
    base::log::Printf("signals will not quit: {}", installed.error().message());
  }
  std::unique_ptr<SignalPipe> signalPipe = installed.ok() ? std::move(installed).value() : nullptr;
  {
    std::lock_guard lock(mu_);
    signals_ = signalPipe.get();
  }

  std::jthread ready(std::move(onReady));
  for (;;) {
    {
      std::lock_guard lock(mu_);
      if (quit_) break;
    }
    if (!signalPipe) {
      std::unique_lock lock(mu_);
      quitChanged_.wait(lock, [&] { return quit_; });
      break;
    }
    pollfd pfd{signalPipe->ReadFd(), POLLIN, 0};
    if (::poll(&pfd, 1, -1) < 0 && errno != EINTR) break;
    onSignals(signalPipe->Drain());
  }

  {
    std::lock_guard lock(mu_);
    signals_ = nullptr;
  }
  hub_.End();
  if (onExit) onExit();
  return 0;
}

void HeadlessShell::onSignals(int count) {
  if (count == 0) return;
  // The first signal lets the application quit the way its Quit item does; a further one
  // gives up on that and ends the loop.
  if (!hub_.End() || count > 1) Quit();
}

void HeadlessShell::SetTitle(const std::string&) {}

void HeadlessShell::SetTooltip(const std::string&) {}

base::Status HeadlessShell::SetIcon(std::string_view png) {
  if (png.empty()) return base::Error("empty icon");
  return std::nullopt;
}

ItemId HeadlessShell::AddItem(const std::string& title, const std::string& tooltip) {
  return add(MenuModel::Item::Plain(title, tooltip));
}

ItemId HeadlessShell::AddCheckboxItem(const std::string& title, const std::string& tooltip,
                                      bool checked) {
  return add(MenuModel::Item::Checkbox(title, tooltip, checked));
}

void HeadlessShell::AddSeparator() {
  std::lock_guard lock(mu_);
  menu_.Add(MenuModel::Item::Separator());
}

ItemId HeadlessShell::add(MenuModel::Item item) {
  std::lock_guard lock(mu_);
  ItemId id = menu_.Add(std::move(item));
  menu_.Log(id);
  return id;
}

void HeadlessShell::SetItemTitle(ItemId item, const std::string& title) {
  std::lock_guard lock(mu_);
  if (menu_.SetTitle(item, title)) menu_.Log(item);
}

void HeadlessShell::Check(ItemId item) {
  setChecked(item, true);
}

void HeadlessShell::Uncheck(ItemId item) {
  setChecked(item, false);
}

void HeadlessShell::setChecked(ItemId item, bool checked) {
  std::lock_guard lock(mu_);
  if (menu_.SetChecked(item, checked)) menu_.Log(item);
}

std::optional<ItemId> HeadlessShell::WaitForClick(std::span<const ItemId> items) {
  return hub_.Wait(items);
}

void HeadlessShell::Quit() {
  hub_.End();
  std::lock_guard lock(mu_);
  if (quit_) return;
  quit_ = true;
  quitChanged_.notify_all();
  if (signals_) signals_->Wake();
}

MenuModel HeadlessShell::Menu() const {
  std::lock_guard lock(mu_);
  return menu_;
}

}  // namespace tarnwick::shell
