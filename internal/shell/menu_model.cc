#include "internal/shell/menu_model.h"

#include "internal/base/log.h"

namespace tarnwick::shell {

ItemId MenuModel::Add(Item item) {
  items_.push_back(std::move(item));
  return ItemId(items_.size() - 1);
}

bool MenuModel::SetTitle(ItemId id, const std::string& title) {
  if (!Contains(id) || items_[size_t(id)].title == title) return false;
  items_[size_t(id)].title = title;
  return true;
}

bool MenuModel::SetChecked(ItemId id, bool checked) {
  if (!Contains(id) || !items_[size_t(id)].checkable || items_[size_t(id)].checked == checked) {
    return false;
  }
  items_[size_t(id)].checked = checked;
  return true;
}

bool MenuModel::Contains(ItemId id) const {
  return id >= 0 && size_t(id) < items_.size() && !items_[size_t(id)].separator;
}

std::string MenuModel::Describe(ItemId id) const {
  const Item& item = At(id);
  if (!item.checkable) return "menu: " + item.title;
  return std::string("menu: ") + (item.checked ? "[x] " : "[ ] ") + item.title;
}

void MenuModel::Log(ItemId id) const {
  base::log::Line(Describe(id));
}

}  // namespace tarnwick::shell
