// Media keys of the darwin layer: the virtual HID device, the legacy route and the warning.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "internal/base/log.h"
#include "internal/input/events_darwin.h"
#include "tests/input/darwin_fixture.h"

namespace tarnwick::input {
namespace {

using testing::DarwinTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Bytes = std::vector<uint8_t>;

const char* const kWarning =
    "WARNING: macOS virtual HID media-key device is unavailable; using deprecated "
    "IOHIDPostEvent fallback.";
const char* const kAction =
    "ACTION: Packaged macOS builds may need the com.apple.developer.hid.virtual.device "
    "entitlement for non-deprecated media keys.";

std::vector<Bytes> reportBytes() {
  std::vector<Bytes> out;
  for (const auto& r : standin::Reports()) out.push_back(r.bytes);
  return out;
}

std::vector<int32_t> legacyWords() {
  std::vector<int32_t> out;
  for (const auto& e : standin::LegacyEvents()) out.push_back(e.dataWord());
  return out;
}

TEST_F(DarwinTest, MediaKeyThroughTheVirtualDevice) {
  int live = standin::LiveObjects();
  base::log::Capture log;
  EXPECT_EQ(pt_media_tap_key("audio_vol_up"), 1);

  EXPECT_THAT(reportBytes(), ElementsAre(Bytes{0xE9, 0x00}, Bytes{0x00, 0x00}));
  auto reports = standin::Reports();
  EXPECT_GE(reports[1].handledAt - reports[0].handledAt, std::chrono::milliseconds(20));
  EXPECT_GT(reports[1].timestamp, reports[0].timestamp);
  EXPECT_THAT(standin::LegacyEvents(), IsEmpty());
  EXPECT_THAT(log.Lines(), IsEmpty());

  ASSERT_EQ(standin::DevicesCreated(), 1);
  const standin::DeviceRecord device = standin::Devices().at(0);
  using P = std::pair<std::string, standin::PropertyValue>;
  EXPECT_THAT(
      device.properties,
      ElementsAre(P{"ReportDescriptor",
                    Bytes{0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x19, 0x00, 0x2A, 0xFF, 0x03, 0x15,
                          0x00, 0x26, 0xFF, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0}},
                  P{"VendorID", int64_t{4617}}, P{"ProductID", int64_t{0x2C51}},
                  P{"VersionNumber", int64_t{1}}, P{"PrimaryUsagePage", int64_t{12}},
                  P{"PrimaryUsage", int64_t{1}}, P{"Manufacturer", std::string("Tarnwick")},
                  P{"Product", std::string("Tarnwick Media Keys")}));
  EXPECT_EQ(device.queueLabel, "app.tarnwick.media-hid");
  EXPECT_TRUE(device.activated);
  // Only the device outlives the call: the properties and their values were released.
  EXPECT_EQ(standin::LiveObjects(), live + 1);

  // The device is made once and used again.
  EXPECT_EQ(pt_media_tap_key("audio_pause"), 1);
  EXPECT_EQ(standin::DevicesCreated(), 1);
  EXPECT_EQ(reportBytes().at(2), (Bytes{0xCD, 0x00}));
}

TEST_F(DarwinTest, MediaKeyTableGivesUsagesAndLegacyCodes) {
  struct Case {
    const char* name;
    uint16_t usage;
    int32_t nx;
  };
  const Case cases[] = {
      {"audio_vol_up", 0xE9, 0}, {"audio_vol_down", 0xEA, 1}, {"audio_mute", 0xE2, 7},
      {"audio_play", 0xCD, 16},  {"audio_pause", 0xCD, 16},   {"audio_next", 0xB5, 17},
      {"audio_prev", 0xB6, 18},  {"lights_mon_up", 0x6F, 2},  {"lights_mon_down", 0x70, 3}};
  for (const Case& c : cases) {
    int32_t nx = -1;
    uint16_t usage = 0;
    EXPECT_EQ(pt_media_keycode(c.name, &nx, &usage), 1) << c.name;
    EXPECT_EQ(usage, c.usage) << c.name;
    EXPECT_EQ(nx, c.nx) << c.name;
  }
  int32_t nx = -1;
  uint16_t usage = 0;
  EXPECT_EQ(pt_media_keycode("Audio_Mute", &nx, &usage), 0);
}

TEST_F(DarwinTest, NonMediaKeysTouchNoDevice) {
  EXPECT_EQ(pt_media_tap_key("enter"), 0);
  layer->keyTap("Return");
  EXPECT_EQ(standin::DevicesCreated(), 0);
  EXPECT_THAT(standin::Reports(), IsEmpty());
  EXPECT_EQ(standin::Events().size(), 2u);
}

TEST_F(DarwinTest, RefusedDeviceGoesTheLegacyWayWithOneWarningAndIsNotRetried) {
  standin::SetRefuseDeviceCreation(true);
  base::log::Capture log;
  layer->keyTap("MUTE");
  EXPECT_THAT(log.Lines(), ElementsAre(kWarning, kAction));
  EXPECT_THAT(legacyWords(), ElementsAre(0x70A00, 0x70B00));
  for (const auto& e : standin::LegacyEvents()) {
    EXPECT_EQ(e.eventType, 14u);
    EXPECT_EQ(e.subType(), 8);
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.y, 0);
    EXPECT_EQ(e.dataVersion, 2u);
    EXPECT_EQ(e.eventFlags, 0u);
    EXPECT_EQ(e.options, 0u);
    // All other bytes of the record are zero.
    for (size_t i = 0; i < e.data.size(); ++i) {
      if (i != 2 && (i < 4 || i >= 8)) {
        EXPECT_EQ(e.data[i], 0) << i;
      }
    }
  }
  EXPECT_EQ(standin::LastOpenType(), 1u);
  EXPECT_EQ(standin::LiveIoObjects(), 0);  // the service and the iterator were released

  // A device that would now be accepted is not tried again; the warning stays silent.
  standin::SetRefuseDeviceCreation(false);
  layer->keyTap("volume_up");
  EXPECT_EQ(standin::DevicesCreated(), 0);
  EXPECT_THAT(legacyWords(), ElementsAre(0x70A00, 0x70B00, 0xA00, 0xB00));
  EXPECT_EQ(standin::HidSystemOpens(), 1);
  EXPECT_EQ(log.Lines().size(), 2u);
  EXPECT_THAT(standin::Events(), IsEmpty());  // no ordinary key for a media name
}

TEST_F(DarwinTest, RefusedReleaseReportSendsAFullLegacyPairAndKeepsTheDevice) {
  standin::RefuseReportAt(1);
  EXPECT_EQ(pt_media_tap_key("audio_next"), 2);
  EXPECT_THAT(reportBytes(), ElementsAre(Bytes{0xB5, 0x00}, Bytes{0x00, 0x00}));
  EXPECT_THAT(legacyWords(), ElementsAre(0x110A00, 0x110B00));

  EXPECT_EQ(pt_media_tap_key("audio_prev"), 1);
  EXPECT_EQ(standin::DevicesCreated(), 1);
  EXPECT_EQ(reportBytes().size(), 4u);
}

TEST_F(DarwinTest, RefusedPressReportSendsNoRelease) {
  standin::RefuseReportAt(0);
  EXPECT_EQ(pt_media_tap_key("lights_mon_up"), 2);
  EXPECT_THAT(reportBytes(), ElementsAre(Bytes{0x6F, 0x00}));
  EXPECT_THAT(legacyWords(), ElementsAre(0x20A00, 0x20B00));
}

TEST_F(DarwinTest, UnavailableHidSystemPostsNothingAndIsTriedAgain) {
  standin::SetRefuseDeviceCreation(true);
  for (auto state : {standin::HidSystem::LookupFails, standin::HidSystem::NoService,
                     standin::HidSystem::OpenFails}) {
    standin::SetHidSystem(state);
    EXPECT_EQ(pt_media_tap_key("audio_vol_down"), 2);
    EXPECT_THAT(standin::LegacyEvents(), IsEmpty());
    EXPECT_EQ(standin::LiveIoObjects(), 0);
  }
  standin::SetHidSystem(standin::HidSystem::Available);
  EXPECT_EQ(pt_media_tap_key("audio_vol_down"), 2);
  EXPECT_THAT(legacyWords(), ElementsAre(0x10A00, 0x10B00));
  EXPECT_EQ(pt_media_tap_key("audio_vol_down"), 2);
  EXPECT_EQ(standin::HidSystemOpens(), 1);  // kept open once opened
}

}  // namespace
}  // namespace tarnwick::input
