#include "kernel/engine_assert.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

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

size_t CountAsserts(const std::string& text) {
  size_t count = 0;
  for (size_t at = text.find("Assertion '(ret == false)'"); at != std::string::npos;
       at = text.find("Assertion '(ret == false)'", at + 1)) {
    ++count;
  }
  return count;
}

TEST(EngineAssert, FloatCheckPassesUpToTheLimitAndAssertsOncePerBadValue) {
  platform::SetMessageBoxAnswer(platform::MessageBoxResult::Continue);
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float value;
    bool fails;
  } cases[] = {{100.0f, false}, {-100.0f, false}, {0.0f, false}, {100.5f, true},
               {-100.5f, true}, {inf, true},      {-inf, true},  {nan, true}};
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    const bool failed = XFloatCheck(&c.value, 100.0f);
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failed, c.fails) << c.value;
    EXPECT_EQ(CountAsserts(text), c.fails ? 1u : 0u) << c.value;
    if (c.fails) {
      EXPECT_NE(text.find("in file XMath_impl.h, line 1311"), std::string::npos);
      EXPECT_NE(text.find("bool __cdecl XFloatCheck(const float *,float)"), std::string::npos);
    }
  }
  // A run over many values stops at the first failure.
  const float values[4] = {1.0f, nan, inf, 500.0f};
  testing::internal::CaptureStderr();
  EXPECT_TRUE(XFloatCheckValues(values, 4, 100.0f));
  EXPECT_EQ(CountAsserts(testing::internal::GetCapturedStderr()), 1u);
  EXPECT_FALSE(XFloatCheckValues(values, 1, 100.0f));
  platform::ClearMessageBoxAnswer();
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
