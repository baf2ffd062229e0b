// The X11 event layer with several callers at once, as the input queues of several
// connections call it. Runs under ThreadSanitizer too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "internal/base/format.h"
#include "internal/input/events_x11.h"
#include "internal/input/input_desktop.h"
#include "tests/input_x11/x11_fixture.h"

namespace tarnwick::x11test {
namespace {

using Kind = Recorded::Kind;
using X11LayerConcurrencyTest = X11Fixture;

std::map<std::string, int> countCharacters(std::string_view text) {
  std::map<std::string, int> counts;
  while (!text.empty()) {
    char32_t c = 0;
    size_t n = base::DecodeUtf8(text, c);
    if (n == 0) break;
    ++counts[std::string(text.substr(0, n))];
    text.remove_prefix(n);
  }
  return counts;
}

// Several connections type and move at once: every character arrives and the keymap is
// restored, although they all want the one spare keycode.
TEST_F(X11LayerConcurrencyTest, ConcurrentCallersShareTheSpareKeycode) {
  auto controller = input::newController(layer_);
  const auto keymapBefore = recorder_->Keymap();
  layer_->movePointerAbsolute(100, 100, 0, 0);
  constexpr int kRounds = 10;
  {
    std::vector<std::jthread> callers;
    for (const char* key : {"ö", "€", "ß"}) {
      callers.emplace_back([&, key] {
        for (int i = 0; i < kRounds; ++i) controller->KeyTap(key);
      });
    }
    callers.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) controller->Move(1, 0);
    });
  }
  recorder_->WaitForCount(Kind::kKeyUp, 3 * kRounds);
  EXPECT_EQ(countCharacters(recorder_->Text()),
            (std::map<std::string, int>{{"ö", kRounds}, {"ß", kRounds}, {"€", kRounds}}));
  EXPECT_EQ(recorder_->Keymap(), keymapBefore);
  EXPECT_EQ(layer_->currentPointer(), (input::Point{100 + 5 * kRounds, 100}));
}

}  // namespace
}  // namespace tarnwick::x11test
