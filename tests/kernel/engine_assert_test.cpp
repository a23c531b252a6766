#include "kernel/engine_assert.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

using namespace zqv;

namespace {

TEST(EngineAssert, TextAsShown) {
  EXPECT_EQ(BuildAssertText("a == b", "C:\\src\\Engine\\skin.cpp", 42, "void Skin()", nullptr),
            "Assertion 'a == b' failed\nin file skin.cpp, line 42\nfunction: void Skin()");
  EXPECT_EQ(BuildAssertText("x", "/src/phy/world.cpp", 7, "f", "too many bones"),
            "Assertion 'x' failed\nin file world.cpp, line 7\nfunction: fwith message :too many bones");
  EXPECT_EQ(BuildAssertText("x", "plain.cpp", 1, "f", nullptr),
            "Assertion 'x' failed\nin file EMPTY, line 1\nfunction: f");
}

TEST(EngineAssert, HeadlessContinuesAndReportsFailure) {
  platform::ClearMessageBoxAnswer();
  EXPECT_TRUE(EngineAssert(1 + 1 == 2));
  EXPECT_FALSE(EngineAssertMsg(1 + 1 == 3, "arithmetic"));
}

TEST(EngineAssertDeathTest, CancelEndsWithCode3) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::SetMessageBoxAnswer(platform::MessageBoxResult::Cancel);
        EngineAssert(false);
      },
      testing::ExitedWithCode(3), "");
}

}  // namespace
