#include "internal/protocol/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick::protocol {
namespace {

struct Accepted {
  std::string line;
  Message want;
};

Message Msg(std::string type) {
  Message m;
  m.Type = std::move(type);
  return m;
}

Message Move(double x, double y) {
  Message m = Msg("move");
  m.X = x;
  m.Y = y;
  return m;
}

Message Click(std::string button, std::string action = "", int64_t count = 0) {
  Message m = Msg("click");
  m.Button = std::move(button);
  m.Action = std::move(action);
  m.Count = count;
  return m;
}

TEST(ParseTest, AcceptsValidLines) {
  Message shortcut = Msg("shortcut");
  shortcut.Key = "c";
  shortcut.Modifiers = {"cmd", ""};
  Message gyroCal = Msg("gyro");
  gyroCal.Action = "calibrate";
  Message gyroAny = Msg("gyro");
  gyroAny.Action = "anything";
  gyroAny.Pitch = 0;
  gyroAny.Yaw = 0;
  Message hello = Msg("hello");
  hello.AppCode = "tarnwick-remote-protocol-v1";
  Message key = Msg("key");
  key.Key = "\xEF\xBF\xBD";  // an invalid byte decodes as U+FFFD
  Message unicode = Msg("key");
  unicode.Key = "é";
  Message laserIgnored = Msg("laser");
  laserIgnored.LaserState = "on";

  const Accepted cases[] = {
      {R"({"type":"move","x":0,"y":0})", Move(0, 0)},
      {R"({"type":"move","x":-1.5,"y":2e1})", Move(-1.5, 20)},
      {R"({"type":"scroll","x":1,"y":2})",
       [] {
         Message m = Move(1, 2);
         m.Type = "scroll";
         return m;
       }()},
      {R"({"type":"click","button":"left","count":2})", Click("left", "", 2)},
      {R"({"type":"click","button":"left","count":-0})", Click("left")},
      {R"({"type":"click","button":"right","count":1})", Click("right", "", 1)},
      {R"({"type":"click","button":"middle","action":"double"})", Click("middle", "double")},
      {R"({"type":"click","button":"left","count":null})", Click("left")},
      {R"({"type":"shortcut","key":"c","modifiers":["cmd",null]})", shortcut},
      {R"({"type":"gyro","action":"calibrate"})", gyroCal},
      {R"({"type":"gyro","action":"anything","pitch":0,"yaw":0})", gyroAny},
      {R"({"type":"laser"})", Msg("laser")},
      {R"({"type":"laser","laserState":"on"})", laserIgnored},
      {R"({"TYPE":"ping"})", Msg("ping")},
      {R"({"tYpE":"probe","unknown":[1,{"a":2}]})", Msg("probe")},
      // The later of two keys for one field wins, whatever their letter case.
      {R"({"type":"ping","TYPE":"hello","Type":"ping"})", Msg("ping")},
      {R"({"Type":"hello","type":"ping"})", Msg("ping")},
      {R"({"type":"hello","appCode":"tarnwick-remote-protocol-v1"})", hello},
      {"{\"type\":\"key\",\"key\":\"\xff\"}", key},
      {R"({"type":"key","key":"é","action":"tap"})",
       [&] {
         Message m = unicode;
         m.Action = "tap";
         return m;
       }()},
      {" \t{\"type\":\"ping\"}\r\n ", Msg("ping")},
      {R"({"type":"move","x":1,"y":2,"x":null,"x":3})", Move(3, 2)},
  };
  for (const Accepted& c : cases) {
    auto got = Parse(c.line);
    ASSERT_TRUE(got.ok()) << c.line << " -> " << got.error().message();
    EXPECT_EQ(got.value(), c.want) << c.line;
  }
}

struct Refused {
  std::string line;
  std::string error;  // exact text, or a prefix when it ends in "..."
};

TEST(ParseTest, RefusesWithExactErrors) {
  const Refused cases[] = {
      {R"({"type":"move","x":1})", "missing x/y"},
      {R"({"type":"move","x":1,"y":null})", "missing x/y"},
      {R"({"type":"scroll","y":1})", "missing x/y"},
      {R"({"type":"click"})", R"(unsupported button "")"},
      {R"({"type":"click","button":"Left"})", R"(unsupported button "Left")"},
      {R"({"type":"click","button":"left","action":"tap"})", R"(unsupported action "tap")"},
      {R"({"type":"click","button":"right","count":2})", "counted clicks only support left button"},
      {R"({"type":"click","button":"left","count":2,"action":"down"})",
       "counted clicks cannot include action"},
      {R"({"type":"click","button":"left","count":4})", "unsupported click count 4"},
      {R"({"type":"click","button":"left","count":-1})", "unsupported click count -1"},
      {R"({"type":"click","button":"x\n","count":-1})", R"(unsupported button "x\n")"},
      {R"({"type":"key","action":"tap"})", "missing key"},
      {R"({"type":"key","key":"a","action":"down"})", R"(unsupported action "down")"},
      {R"({"type":"shortcut","modifiers":["cmd"]})", "missing key"},
      {R"({"type":"shortcut","key":"c","modifiers":[]})", "missing modifiers"},
      {R"({"type":"shortcut","key":"c","modifiers":null})", "missing modifiers"},
      {R"({"type":"gyro","pitch":0.1})", "missing pitch/yaw for gyro movement"},
      {R"({"type":"laser","state":"ON"})", R"(unsupported laser state "ON")"},
      {R"({"type":"Move","x":1,"y":1})", R"(unsupported type "Move")"},
      {"{}", R"(unsupported type "")"},
      {"null", R"(unsupported type "")"},
      // Decoding failures.
      {"", "invalid json: ..."},
      {R"({"type":"ping"} {"type":"ping"})", "invalid json: ..."},
      {R"({"type":"move","x":"1","y":2})",
       R"(invalid json: cannot decode string into field "x" of type number)"},
      {R"({"type":"click","button":"left","count":2.0})",
       R"(invalid json: cannot decode number 2.0 into field "count" of type integer)"},
      {R"({"type":"click","button":"left","count":1e2})",
       "invalid json: cannot decode number 100.0 into field \"count\" of type integer"},
      {R"({"type":"click","button":"left","count":9223372036854775808})",
       "invalid json: cannot decode number 9223372036854775808 into field \"count\" of type "
       "integer"},
      {R"({"type":"move","x":1e400,"y":0})", "invalid json: number overflow..."},
      {R"({"type":["key"]})",
       R"(invalid json: cannot decode array into field "type" of type string)"},
      {R"({"type":"shortcut","key":"c","modifiers":"cmd"})",
       "invalid json: cannot decode string into field \"modifiers\" of type list of strings"},
      {R"({"type":"shortcut","key":"c","modifiers":[1]})",
       "invalid json: cannot decode number into field \"modifiers\" of type list of strings"},
      {R"(["type","ping"])", "invalid json: cannot decode array into a message"},
      {R"("ping")", "invalid json: cannot decode string into a message"},
      {"42", "invalid json: cannot decode number into a message"},
      {"true", "invalid json: cannot decode boolean into a message"},
      {"{\"type\":\"ping\"", "invalid json: ..."},
      {"\xff{}", "invalid json: ..."},
  };
  for (const Refused& c : cases) {
    auto got = Parse(c.line);
    ASSERT_FALSE(got.ok()) << c.line;
    const std::string& text = got.error().message();
    if (c.error.ends_with("...")) {
      EXPECT_TRUE(text.starts_with(c.error.substr(0, c.error.size() - 3)))
          << c.line << " -> " << text;
      EXPECT_GT(text.size(), c.error.size() - 3) << c.line;
    } else {
      EXPECT_EQ(text, c.error) << c.line;
    }
  }
}

TEST(ParseTest, DecodingFailuresWrapTheDecodersError) {
  auto got = Parse("{");
  ASSERT_FALSE(got.ok());
  ASSERT_NE(got.error().cause(), nullptr);
  EXPECT_EQ("invalid json: " + got.error().cause()->message(), got.error().message());
  EXPECT_EQ(got.error().message().find("[json.exception"), std::string::npos);
}

TEST(ParseTest, ValidationErrorsAreNotPrefixed) {
  auto got = Parse(R"({"type":"nope"})");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().cause(), nullptr);
}

}  // namespace
}  // namespace tarnwick::protocol
