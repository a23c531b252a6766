// One animation's clock: which frame shows when, when it reports its end,
// and what Start, Stop and Restart do to it and its children.
#include "dmd_test_support.h"

using namespace zqv;
using namespace zqv::dmdtest;

namespace {

using AnimationTiming = DisplayTest;

// The first time (in steps of dt) at which Update reports the end; -1 when
// it never does within the limit.
float EndTime(cDMDAnimation& animation, float dt, int32_t flags = DMD_UPDATE_CURRENT, int limit = 4000) {
  for (int i = 0; i < limit; ++i) {
    const float before = animation.time;
    if ((animation.Update(dt, flags) & DMD_EVENT_ENDED) != 0) return before;
  }
  return -1.0f;
}

TEST_F(AnimationTiming, FrameNumbersForwardInverseAndHeld) {
  cDMDAnimation* a = Add("a", 0, "", 3, 10, 1.0f, 2);
  struct Case {
    int32_t inverse;
    uint8_t showRemaining;
    std::vector<int32_t> frames;  // at 0.05, 0.15, ... 0.75 s
  };
  const Case cases[] = {
      {0, 0, {1, 2, 3, 1, 2, 3, 0, 0}},
      {1, 0, {3, 2, 1, 3, 2, 1, 0, 0}},
      {0, 1, {1, 2, 3, 1, 2, 3, 3, 3}},
      {1, 1, {3, 2, 1, 3, 2, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    a->inverse = c.inverse;
    a->showRemaining = c.showRemaining;
    std::vector<int32_t> frames;
    for (int i = 0; i < 8; ++i) {
      a->time = 0.05f + 0.1f * static_cast<float>(i);
      frames.push_back(a->FrameNumber());
    }
    EXPECT_EQ(frames, c.frames) << "inverse " << c.inverse << ", held " << int(c.showRemaining);
  }
  a->fps = 0;
  a->inverse = 0;
  a->time = 100.0f;
  EXPECT_EQ(a->FrameNumber(), 1) << "without fps the first frame shows for ever";
}

TEST_F(AnimationTiming, EndTimes) {
  struct Case {
    const char* what;
    int32_t frameCount;
    int32_t fps;
    float delay;
    int32_t playCount;
    float end;  // -1: never
  };
  const Case cases[] = {
      {"10 frames twice at 10 fps, 1 s delay", 10, 10, 1.0f, 2, 3.0f},
      {"no frames: after the delay", 0, 10, 1.0f, 1, 1.0f},
      {"no delay", 4, 4, 0.0f, 1, 1.0f},
      {"fps 0 never ends", 10, 0, 1.0f, 1, -1.0f},
      {"a negative delay never ends", 2, 10, -1.0f, 1, -1.0f},
  };
  for (const Case& c : cases) {
    cDMDAnimation animation(display.get());
    Fill(animation, "timed", 0, "", c.frameCount, c.fps, c.delay, c.playCount);
    EXPECT_FLOAT_EQ(EndTime(animation, 0.25f), c.end) << c.what;
  }
}

TEST_F(AnimationTiming, EndIsReportedEveryStepUntilStoppedButNeverForTheIdlePage) {
  cDMDAnimation* a = Add("a", 0, "", 0, 10, 0.1f);
  a->Update(0.1f, DMD_UPDATE_CURRENT);
  EXPECT_NE(a->Update(0.1f, DMD_UPDATE_CURRENT) & DMD_EVENT_ENDED, 0u);
  EXPECT_NE(a->Update(0.1f, DMD_UPDATE_CURRENT) & DMD_EVENT_ENDED, 0u) << "no latch on a DMD";
  EXPECT_FLOAT_EQ(EndTime(*a, 0.1f, DMD_UPDATE_IDLE, 100), -1.0f);
  EXPECT_GT(a->time, 10.0f) << "the idle page's clock still runs on a DMD";
}

TEST_F(AnimationTiming, TextCopyPathEndsOnce) {
  MakeDisplay(DMD_MODE_LCD);
  cDMDAnimation* text = Add("text", 0, "", 0, 10, 0.5f);
  EXPECT_FLOAT_EQ(EndTime(*text, 0.25f), 0.25f) << "time advances before the test: 0.5 s";
  EXPECT_FLOAT_EQ(text->time, 0.5f);
  EXPECT_FLOAT_EQ(EndTime(*text, 0.25f, DMD_UPDATE_CURRENT, 50), -1.0f) << "reported once";

  cDMDAnimation* idle = Add("idle", 0, "", 0, 10, 0.5f);
  EXPECT_FLOAT_EQ(EndTime(*idle, 0.25f, DMD_UPDATE_IDLE, 50), -1.0f);
  EXPECT_EQ(idle->time, 0.0f) << "the idle page does not advance on this path";
}

TEST_F(AnimationTiming, ChildrenReportThroughTheirParentAndStepWithItsFlags) {
  cDMDAnimation* parent = Add("parent", 0, "", 10, 0);  // never ends by itself
  auto child = std::make_unique<ScriptedAnimation>(display.get());
  ScriptedAnimation* scripted = child.get();
  scripted->results = {DMD_EVENT_SWITCH};
  parent->children.push_back(std::move(child));
  EXPECT_EQ(parent->Update(0.1f, DMD_UPDATE_TRANSITION), static_cast<uint32_t>(DMD_EVENT_SWITCH));
  EXPECT_EQ(scripted->steps, (std::vector<int32_t>{DMD_UPDATE_TRANSITION}));
}

TEST_F(AnimationTiming, StartStopRestart) {
  cDMDAnimation* parent = Add("parent", 0, "", 4, 8);
  auto child = std::make_unique<cDMDAnimation>(display.get());
  child->name = "child";
  child->fps = 5;
  cDMDAnimation* kid = child.get();
  parent->children.push_back(std::move(child));

  parent->Start();
  EXPECT_EQ(parent->playing, 1);
  EXPECT_EQ(kid->playing, 1);
  parent->time = kid->time = 1.0f;
  parent->finishReported = 1;
  parent->Restart();
  EXPECT_EQ(parent->time, 0.0f);
  EXPECT_EQ(kid->time, 0.0f);
  EXPECT_FLOAT_EQ(parent->holdFrames, 16.0f);
  EXPECT_FLOAT_EQ(kid->holdFrames, 10.0f);
  EXPECT_EQ(parent->playing, 1) << "a restart does not stop";

  parent->Stop(true, false);
  EXPECT_EQ(parent->playing, 0);
  EXPECT_EQ(kid->playing, 0);
  EXPECT_EQ(parent->finishReported, 0);
  EXPECT_EQ(events.Take(), (Names{"dmd_child", "dmd_parent"})) << "children first, each its own event";

  // Not playing: nothing at all, even with a playing child.
  kid->Start();
  parent->Stop(true, true);
  EXPECT_EQ(kid->playing, 1);
  EXPECT_TRUE(events.Take().empty());

  kid->callback = "custom";
  kid->Stop(true, false);
  EXPECT_EQ(events.Take(), (Names{"custom"}));
  kid->Start();
  kid->Stop(false, false);
  EXPECT_TRUE(events.Take().empty()) << "no callback asked for";
}

}  // namespace
