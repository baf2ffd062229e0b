// The common arrangement of the X11 layer tests: a private Xvfb, a recording client that
// holds the focus, and the layer under test on the same display. Also a compact text form
// of recorded events ("press 1", "motion 10,20 b1", "key a +ctrl", "up Control_L +ctrl").
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "internal/input/events_x11.h"
#include "tests/input_x11/recording_client.h"
#include "tests/input_x11/xvfb_server.h"

namespace tarnwick::x11test {

std::string Describe(const Recorded& event);
std::vector<std::string> Describe(const std::vector<Recorded>& events);

// Maps a keysym to every free keycode, so that none is left for characters missing from
// the keymap.
void FillFreeKeycodes(const std::string& display);

class X11Fixture : public ::testing::Test {
 protected:
  void SetUp() override;

  // Posts an F11 through the layer and waits until it arrives; everything the layer posted
  // before it has then arrived too. Returns the events before the F11.
  std::vector<Recorded> EventsBeforeSentinel();

  std::unique_ptr<XvfbServer> xvfb_;
  std::unique_ptr<RecordingClient> recorder_;
  std::shared_ptr<input::X11EventLayer> layer_;
};

}  // namespace tarnwick::x11test
