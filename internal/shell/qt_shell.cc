#include "internal/shell/qt_shell.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QSocketNotifier>
#include <QThread>
#include <memory>
#include <thread>

#include "internal/base/log.h"
#include "internal/shell/signal_pipe.h"

namespace tarnwick::shell {
namespace {

constexpr std::chrono::seconds kTrayRecheck{1};

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// Stands in until the real icon is set: the tray slot exists, but shows nothing.
QIcon emptyIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  return QIcon(pixmap);
}

}  // namespace

QtShell::QtShell(int& argc, char** argv)
    : app_(std::make_unique<QApplication>(argc, argv)),
      menu_(std::make_unique<QMenu>()),
      tray_(std::make_unique<QSystemTrayIcon>()) {
  // A menu-bar app has no windows; closing the laser overlay must not end it.
  QApplication::setQuitOnLastWindowClosed(false);
  menu_->setToolTipsVisible(true);
  tray_->setIcon(emptyIcon());
  tray_->setContextMenu(menu_.get());
#ifndef __APPLE__
  // macOS opens the menu on any click; X11 trays send a left click as Trigger.
  QObject::connect(tray_.get(), &QSystemTrayIcon::activated,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     if (reason == QSystemTrayIcon::Trigger) menu_->popup(QCursor::pos());
                   });
#endif
  trayWatch_.setInterval(kTrayRecheck);
  QObject::connect(&trayWatch_, &QTimer::timeout, [this] { watchForTray(); });
}

QtShell::~QtShell() {
  endCalls();
  tray_->hide();
}

int QtShell::Run(std::function<void()> onReady, std::function<void()> onExit) {
  auto installed = SignalPipe::Install();
  if (!installed.ok()) {
    base::log::Printf("signals will not quit: {}", installed.error().message());
  }
  std::unique_ptr<SignalPipe> signalPipe = installed.ok() ? std::move(installed).value() : nullptr;
  std::unique_ptr<QSocketNotifier> notifier;
  if (signalPipe) {
    notifier = std::make_unique<QSocketNotifier>(signalPipe->ReadFd(), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated,
                     [this, &signalPipe] { onSignals(signalPipe->Drain()); });
  }

  dock();
  std::jthread ready;
  QTimer::singleShot(0, app_.get(), [&] { ready = std::jthread(std::move(onReady)); });
  if (!quit_) QApplication::exec();

  trayWatch_.stop();
  endCalls();
  hub_.End();
  if (onExit) onExit();
  if (ready.joinable()) ready.join();
  tray_->hide();
  return 0;
}

void QtShell::dock() {
  tray_->show();
  docked_ = QSystemTrayIcon::isSystemTrayAvailable();
  if (docked_) return;
  base::log::Line("no system tray: the menu is only logged until a tray appears");
  trayWatch_.start();
}

void QtShell::watchForTray() {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  trayWatch_.stop();
  // Showing again embeds the icon in the tray that has just appeared.
  tray_->hide();
  tray_->show();
  docked_ = true;
  base::log::Line("system tray found: the menu is in the tray");
}

void QtShell::onSignals(int count) {
  if (count == 0) return;
  // The first signal lets the application quit the way its Quit item does; a further one
  // gives up on that and ends the loop.
  if (!hub_.End() || count > 1) Quit();
}

void QtShell::onMain(const std::function<void()>& fn) {
  if (QThread::currentThread() == app_->thread()) {
    if (!callsEnded_) fn();
    return;
  }
  auto done = std::make_shared<bool>(false);
  {
    std::lock_guard lock(callsMu_);
    if (callsEnded_) return;
  }
  QMetaObject::invokeMethod(
      app_.get(),
      [this, &fn, done] {
        // callsEnded_ changes only on this thread, so it cannot change while fn runs.
        if (callsEnded_) return;
        fn();
        std::lock_guard lock(callsMu_);
        *done = true;
        callsDone_.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(callsMu_);
  callsDone_.wait(lock, [&] { return *done || callsEnded_; });
}

void QtShell::endCalls() {
  std::lock_guard lock(callsMu_);
  callsEnded_ = true;
  callsDone_.notify_all();
}

void QtShell::SetTitle(const std::string&) {
  // A tray icon has no text beside it; the application only ever sets an empty title.
}

void QtShell::SetTooltip(const std::string& tooltip) {
  onMain([&] { tray_->setToolTip(q(tooltip)); });
}

base::Status QtShell::SetIcon(std::string_view png) {
  if (png.empty()) return base::Error("empty icon");
  base::Status result;
  onMain([&] {
    QPixmap pixmap;
    if (!pixmap.loadFromData(reinterpret_cast<const uchar*>(png.data()), uint(png.size()))) {
      result = base::Error("icon is not a readable image");
      return;
    }
    tray_->setIcon(QIcon(pixmap));
  });
  return result;
}

ItemId QtShell::AddItem(const std::string& title, const std::string& tooltip) {
  return add(MenuModel::Item::Plain(title, tooltip));
}

ItemId QtShell::AddCheckboxItem(const std::string& title, const std::string& tooltip,
                                bool checked) {
  return add(MenuModel::Item::Checkbox(title, tooltip, checked));
}

ItemId QtShell::add(MenuModel::Item item) {
  ItemId id = -1;
  onMain([&] {
    QAction* action = menu_->addAction(q(item.title));
    action->setToolTip(q(item.tooltip));
    action->setCheckable(item.checkable);
    action->setChecked(item.checked);
    id = model_.Add(item);
    actions_.push_back(action);
    QObject::connect(action, &QAction::triggered, [this, id, action] {
      // Qt flips a check mark on click; the application decides what it shows.
      if (model_.Contains(id)) action->setChecked(model_.At(id).checked);
      hub_.Deliver(id);
    });
    model_.Log(id);
  });
  return id;
}

void QtShell::AddSeparator() {
  onMain([&] {
    actions_.push_back(menu_->addSeparator());
    model_.Add(MenuModel::Item::Separator());
  });
}

void QtShell::SetItemTitle(ItemId item, const std::string& title) {
  onMain([&] {
    if (!model_.SetTitle(item, title)) return;
    actions_[size_t(item)]->setText(q(title));
    model_.Log(item);
  });
}

void QtShell::Check(ItemId item) {
  setChecked(item, true);
}

void QtShell::Uncheck(ItemId item) {
  setChecked(item, false);
}

void QtShell::setChecked(ItemId item, bool checked) {
  onMain([&] {
    if (!model_.SetChecked(item, checked)) return;
    actions_[size_t(item)]->setChecked(checked);
    model_.Log(item);
  });
}

std::optional<ItemId> QtShell::WaitForClick(std::span<const ItemId> items) {
  return hub_.Wait(items);
}

void QtShell::Quit() {
  hub_.End();
  if (quit_.exchange(true)) return;
  QMetaObject::invokeMethod(
      app_.get(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

}  // namespace tarnwick::shell
