// A fresh stand-in and a fresh darwin layer for each test, as if in a new process.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "internal/input/darwin_layer.h"
#include "internal/input/darwin_testing.h"
#include "platform/standin/standin.h"

namespace tarnwick::input::testing {

class DarwinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::Reset();
    resetDarwinStateForTests();
  }
  void TearDown() override { resetDarwinStateForTests(); }

  std::shared_ptr<EventLayer> layer = NewDarwinEventLayer();
};

}  // namespace tarnwick::input::testing
