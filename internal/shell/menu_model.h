// The menu as data: what each item says and whether it is checked. Every shell keeps one and
// logs each item the first time it appears and whenever what it shows changes, so the log
// tells what the menu says even where no menu can be seen. Not thread-safe: the owning
// shell serialises access.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "internal/shell/shell.h"

namespace tarnwick::shell {

class MenuModel {
 public:
  struct Item {
    std::string title;
    std::string tooltip;
    bool checkable = false;
    bool checked = false;
    bool separator = false;

    static Item Plain(std::string title, std::string tooltip) {
      return {std::move(title), std::move(tooltip), false, false, false};
    }
    static Item Checkbox(std::string title, std::string tooltip, bool checked) {
      return {std::move(title), std::move(tooltip), true, checked, false};
    }
    static Item Separator() { return {{}, {}, false, false, true}; }
  };

  ItemId Add(Item item);
  // Each returns true when the item exists and what it shows changed.
  bool SetTitle(ItemId id, const std::string& title);
  bool SetChecked(ItemId id, bool checked);

  bool Contains(ItemId id) const;
  const Item& At(ItemId id) const { return items_.at(size_t(id)); }
  size_t Size() const { return items_.size(); }

  // The log line for an item: "menu: Status: stopped", "menu: [x] Start on boot".
  std::string Describe(ItemId id) const;
  void Log(ItemId id) const;

 private:
  std::vector<Item> items_;
};

}  // namespace tarnwick::shell
