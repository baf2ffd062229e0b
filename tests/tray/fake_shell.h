// A shell that records what the tray shows, for the tray's logic tests. Clicks go through
// the real ClickHub, so they are dropped unless the menu loop waits, as in the real shells.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "internal/shell/click_hub.h"
#include "internal/shell/shell.h"

namespace tarnwick::tray {

class FakeShell final : public shell::Shell {
 public:
  struct Entry {
    std::string title;
    std::string tooltip;
    bool checkable = false;
    bool checked = false;
    bool separator = false;
    std::string added;  // the title it was added with
  };
  using Push = std::pair<shell::ItemId, std::string>;
  static constexpr std::chrono::milliseconds kTimeout{10000};

 private:
  template <class F>
  void change(F f) {
    std::lock_guard lock(mu_);
    f();
    ++generation_;
    changed_.notify_all();
  }
  template <class F>
  auto locked(F f) const {
    std::lock_guard lock(mu_);
    return f();
  }
  shell::ItemId add(std::string title, std::string tooltip, bool checkable, bool checked,
                    bool separator) {
    shell::ItemId id = -1;
    change([&] {
      menu_.push_back({title, std::move(tooltip), checkable, checked, separator, title});
      id = shell::ItemId(menu_.size() - 1);
    });
    return id;
  }

 public:
  int Run(std::function<void()>, std::function<void()>) override { return 0; }
  void SetTitle(const std::string& title) override {
    change([&] { title_ = title; });
  }
  void SetTooltip(const std::string& tooltip) override {
    change([&] { tooltip_ = tooltip; });
  }
  base::Status SetIcon(std::string_view png) override {
    change([&] { icon_ = png; });
    return std::nullopt;
  }
  shell::ItemId AddItem(const std::string& title, const std::string& tooltip) override {
    return add(title, tooltip, false, false, false);
  }
  shell::ItemId AddCheckboxItem(const std::string& title, const std::string& tooltip,
                                bool checked) override {
    return add(title, tooltip, true, checked, false);
  }
  void AddSeparator() override { add("", "", false, false, true); }
  void SetItemTitle(shell::ItemId item, const std::string& title) override {
    change([&] {
      menu_.at(size_t(item)).title = title;
      pushes_.emplace_back(item, title);
    });
  }
  void Check(shell::ItemId item) override {
    change([&] { menu_.at(size_t(item)).checked = true; });
  }
  void Uncheck(shell::ItemId item) override {
    change([&] { menu_.at(size_t(item)).checked = false; });
  }
  std::optional<shell::ItemId> WaitForClick(std::span<const shell::ItemId> items) override {
    return hub_.Wait(items);
  }
  void Quit() override {
    change([&] { ++quits_; });
    hub_.End();
  }

  // A user's click on `item` once the menu loop waits for it. With `handled` it returns
  // when the loop has carried the click out and waits again. False when the loop never
  // waited for it.
  bool Click(shell::ItemId item, bool handled = true) {
    if (!hub_.AwaitWaiter(item, kTimeout) || !hub_.Deliver(item)) return false;
    return !handled || hub_.AwaitWaiter(item, kTimeout);
  }
  shell::ClickHub& Clicks() { return hub_; }

  // Waits (up to a generous deadline) until `done` holds, checking it after every change
  // the tray makes to the shell.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kTimeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mu_);
    for (;;) {
      uint64_t seen = generation_;
      lock.unlock();
      bool ok = done();
      lock.lock();
      if (ok) return true;
      if (!changed_.wait_until(lock, deadline, [&] { return generation_ != seen; })) return false;
    }
  }

  std::vector<Entry> Menu() const {
    return locked([&] { return menu_; });
  }
  std::string Title(shell::ItemId item) const {
    return locked([&] { return menu_.at(size_t(item)).title; });
  }
  bool Checked(shell::ItemId item) const {
    return locked([&] { return menu_.at(size_t(item)).checked; });
  }
  std::vector<Push> Pushes() const {
    return locked([&] { return pushes_; });
  }
  size_t PushCount() const {
    return locked([&] { return pushes_.size(); });
  }
  std::string StatusTitle() const {
    return locked([&] { return title_; });
  }
  std::string Tooltip() const {
    return locked([&] { return tooltip_; });
  }
  std::string Icon() const {
    return locked([&] { return icon_; });
  }
  int Quits() const {
    return locked([&] { return quits_; });
  }

 private:
  mutable std::mutex mu_;
  std::condition_variable changed_;
  std::string title_ = "unset", tooltip_, icon_;
  std::vector<Entry> menu_;
  std::vector<Push> pushes_;
  int quits_ = 0;
  uint64_t generation_ = 0;
  shell::ClickHub hub_;
};

}  // namespace tarnwick::tray
