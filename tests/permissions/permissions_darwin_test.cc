// The macOS trust queries against the stand-in.
#include "internal/permissions/permissions_darwin.h"

#include <ApplicationServices/ApplicationServices.h>
#include <gtest/gtest.h>

#include "internal/permissions/permissions.h"
#include "platform/standin/standin.h"

namespace {
bool failDictionaryCreation = false;
}

// Linked with --wrap=CFDictionaryCreate, so a test can make the system refuse the dictionary.
extern "C" CFDictionaryRef __real_CFDictionaryCreate(CFAllocatorRef, const void**, const void**,
                                                     CFIndex, const CFDictionaryKeyCallBacks*,
                                                     const CFDictionaryValueCallBacks*);
extern "C" CFDictionaryRef __wrap_CFDictionaryCreate(CFAllocatorRef a, const void** k,
                                                     const void** v, CFIndex n,
                                                     const CFDictionaryKeyCallBacks* kc,
                                                     const CFDictionaryValueCallBacks* vc) {
  if (failDictionaryCreation) return nullptr;
  return __real_CFDictionaryCreate(a, k, v, n, kc, vc);
}

namespace tarnwick::permissions {
namespace {

class DarwinPermissionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::Reset();
    failDictionaryCreation = false;
    live_ = standin::LiveObjects();
  }
  void TearDown() override {
    failDictionaryCreation = false;
    EXPECT_EQ(standin::LiveObjects(), live_) << "a CF object was not released";
  }

  int live_ = 0;
};

TEST_F(DarwinPermissionsTest, CheckAsksWithoutOptions) {
  for (bool trusted : {true, false}) {
    standin::Reset();
    standin::SetTrusted(trusted);
    EXPECT_EQ(Check(), trusted);
    EXPECT_EQ(isTrusted(), trusted ? 1 : 0);
    EXPECT_EQ(standin::TrustQueries(), 2);
    EXPECT_FALSE(standin::LastPromptOption().has_value());
  }
}

TEST_F(DarwinPermissionsTest, CheckAndPromptAsksWithThePromptOptionAndReleasesIt) {
  for (bool trusted : {true, false}) {
    standin::Reset();
    standin::SetTrusted(trusted);
    EXPECT_EQ(CheckAndPrompt(), trusted);
    EXPECT_EQ(standin::TrustQueries(), 1);
    EXPECT_EQ(standin::LastPromptOption(), std::optional<bool>(true));
    EXPECT_EQ(standin::LiveObjects(), live_);
  }
}

// Without the dictionary the query still answers (without a prompt); nothing is released.
TEST_F(DarwinPermissionsTest, CheckAndPromptWithoutDictionaryStillAsks) {
  failDictionaryCreation = true;
  for (bool trusted : {true, false}) {
    standin::Reset();
    standin::SetTrusted(trusted);
    EXPECT_EQ(isTrustedWithPrompt(), trusted ? 1 : 0);
    EXPECT_EQ(standin::TrustQueries(), 1);
    EXPECT_FALSE(standin::LastPromptOption().has_value());
  }
}

TEST(AccessibilitySettingsURL, NamesThePaneAndAnchor) {
  EXPECT_EQ(kAccessibilitySettingsURL,
            "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
}

}  // namespace
}  // namespace tarnwick::permissions
