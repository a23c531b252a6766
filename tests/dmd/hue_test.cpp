// The colour display's hue vector: the first two values of "colorDMD".
#include <gtest/gtest.h>

#include "dmd/dmd.h"
#include "dmd/internal/settings.h"
#include "kernel/kernel.h"
#include "kernel/thread.h"

using namespace zqv;

namespace {

TEST(DisplayHue, LengthAtTheAngleThreeSixtyMinusA) {
  struct Case {
    float a, s;
    float x, y;
  };
  const Case cases[] = {
      {360.0f, 1.0f, 1.0f, 0.0f},
      {270.0f, 2.0f, 0.0f, 2.0f},
      {180.0f, 0.5f, -0.5f, 0.0f},
      {0.0f, 1.0f, 1.0f, 0.0f},
  };
  GetMainThread();
  cXKernel kernel;
  cDMD display(&kernel, nullptr);
  display.Settings().SetColorDMD(0.25f, 0.5f, 0.75f);
  for (const Case& c : cases) {
    display.SetHue(c.a, c.s);
    const float* colour = display.Settings().GetColorDMD();
    EXPECT_NEAR(colour[0], c.x, 1e-6f) << "a " << c.a << " s " << c.s;
    EXPECT_NEAR(colour[1], c.y, 1e-6f) << "a " << c.a << " s " << c.s;
    EXPECT_EQ(colour[2], 0.75f) << "the third value is not the hue's";
  }
}

}  // namespace
