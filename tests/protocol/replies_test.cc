#include "internal/protocol/replies.h"

#include <gtest/gtest.h>

#include "internal/protocol/app_code.h"

namespace tarnwick::protocol {
namespace {

TEST(RepliesTest, LinesAreByteExact) {
  const std::string code(AppCode());
  const struct {
    std::string got;
    std::string want;
  } cases[] = {
      {Welcome("mac", "darwin"), R"({"appCode":")" + code +
                                     R"(","deviceName":"mac","hostOS":"darwin","type":"welcome"})"
                                     "\n"},
      {WelcomeFor("x", "A&B <c>", "darwin"),
       R"({"appCode":"x","deviceName":"A\u0026B \u003cc\u003e","hostOS":"darwin","type":"welcome"})"
       "\n"},
      {Connected("darwin"), R"({"appCode":")" + code +
                                R"(","hostOS":"darwin","type":"connected"})"
                                "\n"},
      {ConnectedFor("c", "darwin"), R"({"appCode":"c","hostOS":"darwin","type":"connected"})"
                                    "\n"},
      {PongFor("client-code", "darwin"),
       R"({"appCode":"client-code","hostOS":"darwin","type":"pong"})"
       "\n"},
      {Error("missing x/y"), R"({"message":"missing x/y","type":"error"})"
                             "\n"},
      {Error("q\"\\\n\r\t\b\f\x01\x7f"), R"({"message":"q\"\\\n\r\t\b\f\u0001)"
                                         "\x7f"
                                         R"(","type":"error"})"
                                         "\n"},
      {Error("\xe2\x80\xa8\xe2\x80\xa9 é €"), R"({"message":"\u2028\u2029 é €","type":"error"})"
                                              "\n"},
      {Error("bad \xff\xc3 end"), R"({"message":"bad \ufffd\ufffd end","type":"error"})"
                                  "\n"},
      {Error(""), R"({"message":"","type":"error"})"
                  "\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(AppCodeTest, OnlyTheOwnCodeIsCompatible) {
  EXPECT_EQ(AppCode().size(), 27u);
  ASSERT_EQ(CompatibleAppCodes().size(), 1u);
  EXPECT_EQ(CompatibleAppCodes()[0], AppCode());
  EXPECT_TRUE(IsCompatibleAppCode(AppCode()));
  std::string upper(AppCode());
  upper[0] = char(upper[0] - 'a' + 'A');
  const std::string others[] = {"", upper, std::string(AppCode()) + " ",
                                std::string(AppCode().substr(0, 26))};
  for (const std::string& other : others) EXPECT_FALSE(IsCompatibleAppCode(other)) << other;
}

}  // namespace
}  // namespace tarnwick::protocol
