#include "internal/shell/menu_model.h"

#include <gtest/gtest.h>

namespace tarnwick::shell {
namespace {

TEST(MenuModel, ReportsOnlyRealChangesAndDescribesItems) {
  MenuModel menu;
  ItemId status = menu.Add(MenuModel::Item::Plain("Status: starting", "Current server status"));
  ItemId separator = menu.Add(MenuModel::Item::Separator());
  ItemId boot = menu.Add(MenuModel::Item::Checkbox("Start on boot", "Toggle", true));

  EXPECT_EQ(menu.Describe(status), "menu: Status: starting");
  EXPECT_EQ(menu.Describe(boot), "menu: [x] Start on boot");

  EXPECT_FALSE(menu.SetTitle(status, "Status: starting"));
  EXPECT_TRUE(menu.SetTitle(status, "Status: stopped"));
  EXPECT_EQ(menu.Describe(status), "menu: Status: stopped");

  EXPECT_FALSE(menu.SetChecked(boot, true));
  EXPECT_TRUE(menu.SetChecked(boot, false));
  EXPECT_EQ(menu.Describe(boot), "menu: [ ] Start on boot");
  // A plain item has no check mark to set.
  EXPECT_FALSE(menu.SetChecked(status, true));

  // Separators and unknown handles are not items.
  for (ItemId id : {separator, ItemId(-1), ItemId(7)}) {
    EXPECT_FALSE(menu.Contains(id));
    EXPECT_FALSE(menu.SetTitle(id, "x"));
    EXPECT_FALSE(menu.SetChecked(id, true));
  }
}

}  // namespace
}  // namespace tarnwick::shell
