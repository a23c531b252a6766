// Which animation is on screen: priorities, chains, skips, stops, the idle
// page and the colour screen's queue and transitions, on both display types.
#include <set>

#include "dmd/internal/text_message.h"
#include "dmd_test_support.h"
#include "kernel/thread_pool.h"

using namespace zqv;
using namespace zqv::dmdtest;

namespace {

using Playback = DisplayTest;

TEST_F(Playback, DMDEqualPriorityReplacesAndRestartsLowerIsIgnored) {
  cDMDAnimation* a = Add("a", 1);
  cDMDAnimation* b = Add("b", 1);
  cDMDAnimation* low = Add("low", 0);
  display->PlayAnimation("a");
  a->time = 0.5f;
  display->PlayAnimation("b");
  EXPECT_EQ(display->GetCurrentAnimation(), b) << "equal priority replaces";
  EXPECT_EQ(b->playing, 1);
  EXPECT_EQ(a->playing, 1) << "the displaced animation is not stopped";
  EXPECT_TRUE(events.Take().empty()) << "and fires no callback";

  b->time = 0.7f;
  display->PlayAnimation("b");
  EXPECT_EQ(b->time, 0.0f) << "asking again restarts from the first frame";

  display->PlayAnimation("low");
  EXPECT_EQ(display->GetCurrentAnimation(), b) << "lower priority is ignored";
  EXPECT_EQ(low->playing, 0);
}

TEST_F(Playback, MissingNameStopsTheDMDWithItsCallbackAndIsIgnoredOnTheLCD) {
  cDMDAnimation* a = Add("a");
  a->callback = "a_done";
  display->PlayAnimation("a");
  display->PlayAnimation("nothing");
  EXPECT_EQ(display->GetCurrentAnimation(), nullptr);
  EXPECT_EQ(a->playing, 0);
  EXPECT_EQ(events.Take(), (Names{"a_done"}));

  MakeDisplay(DMD_MODE_LCD);
  Add("a");
  display->PlayAnimation("a");
  display->PlayAnimation("nothing");
  EXPECT_EQ(display->GetNextAnimation(), display->FindAnimation("a")) << "the queue is untouched";
  EXPECT_TRUE(events.Take().empty());
}

TEST_F(Playback, ModeTwoPlaysNothing) {
  MakeDisplay(DMD_MODE_NONE);
  Add("a");
  Add("default");
  display->PlayAnimation("a");
  display->SetIdleAnimation("a");
  display->StartTransition();
  EXPECT_EQ(display->GetCurrentAnimation(), nullptr);
  EXPECT_EQ(display->GetNextAnimation(), nullptr);
  EXPECT_EQ(display->GetIdleAnimation(), nullptr);
  const size_t queued = XThreadTask::MainQueue().GetCount();
  display->Update(0.1f);
  EXPECT_EQ(XThreadTask::MainQueue().GetCount(), queued) << "no redraw is handed over";
}

TEST_F(Playback, DMDChainsToTheNextAnimationAndToItself) {
  // frameCount 0 at 10 fps with 0.2 s of delay: ends once 0.2 s have run.
  cDMDAnimation* a = Add("a", 5, "b", 0, 10, 0.2f);
  cDMDAnimation* b = Add("b", 0, "", 0, 10, 0.2f);
  display->PlayAnimation("a");
  Redraw(0.1f);
  Redraw(0.1f);
  EXPECT_EQ(display->GetCurrentAnimation(), a);
  Redraw(0.1f);
  EXPECT_EQ(display->GetCurrentAnimation(), b) << "the slots are emptied first, so priority 0 follows 5";
  EXPECT_EQ(b->playing, 1);
  EXPECT_EQ(b->time, 0.0f) << "started in the same redraw";
  EXPECT_EQ(events.Take(), (Names{"dmd_a"}));
  EXPECT_FLOAT_EQ(display->GetPageTime(), 0.1f) << "the page time restarts with the stop";

  MakeDisplay(DMD_MODE_DMD);
  Add("loop", 0, "loop", 0, 10, 0.1f);
  display->PlayAnimation("loop");
  for (int i = 0; i < 6; ++i) Redraw(0.1f);
  EXPECT_EQ(display->GetCurrentAnimation(), display->FindAnimation("loop"));
  EXPECT_EQ(events.Take(), (Names{"dmd_loop", "dmd_loop", "dmd_loop"})) << "each end fires the callback";
}

TEST_F(Playback, DMDAnimationWithoutNextLeavesTheIdlePage) {
  Add("a", 0, "", 0, 10, 0.1f);
  cDMDAnimation* idle = Add("default");
  display->SetIdleAnimation("default");
  display->PlayAnimation("a");
  Redraw(0.1f);
  Redraw(0.1f);
  EXPECT_EQ(display->GetCurrentAnimation(), nullptr);
  EXPECT_EQ(display->GetNextAnimation(), nullptr);
  Redraw(0.25f);
  EXPECT_FLOAT_EQ(idle->time, 0.25f) << "the idle page runs again";
}

TEST_F(Playback, IdlePageRunsUnderAnimationsThatShowIt) {
  cDMDAnimation* idle = Add("default");
  cDMDAnimation* over = Add("over");
  cDMDAnimation* hides = Add("hides");
  over->showOriginal = 1;
  display->SetIdleAnimation("default");
  kernel->m_variableTable->Get("currentPlayer")->SetInt(2);

  display->PlayAnimation("over");
  Redraw(0.25f);
  EXPECT_FLOAT_EQ(idle->time, 0.25f);
  EXPECT_EQ(kernel->m_variableTable->Get("DMD_PLAYER")->GetInt(), 3) << "the score page is written";

  display->PlayAnimation("hides");
  kernel->m_variableTable->Get("DMD_PLAYER")->SetInt(0);
  Redraw(0.25f);
  EXPECT_FLOAT_EQ(idle->time, 0.25f) << "hidden: not advanced";
  EXPECT_EQ(kernel->m_variableTable->Get("DMD_PLAYER")->GetInt(), 0) << "nor written";
  EXPECT_FLOAT_EQ(hides->time, 0.25f);
}

TEST_F(Playback, RedrawWithDtZeroAdvancesNothing) {
  cDMDAnimation* idle = Add("default");
  cDMDAnimation* a = Add("a", 0, "", 10, 10);
  display->SetIdleAnimation("default");
  display->PlayAnimation("a");
  Redraw(0.5f);
  Redraw(0.0f);
  EXPECT_FLOAT_EQ(a->time, 0.5f);
  EXPECT_FLOAT_EQ(display->GetPageTime(), 0.5f);
  EXPECT_EQ(idle->time, 0.0f) << "hidden idle page";
}

TEST_F(Playback, SetIdleKeepsTheSameIdleAndFallsBackToDefault) {
  cDMDAnimation* fallback = Add("default");
  cDMDAnimation* score = Add("score");
  display->SetIdleAnimation("score");
  EXPECT_EQ(display->GetIdleAnimation(), score);
  score->time = 1.5f;
  display->SetIdleAnimation("score");
  EXPECT_EQ(score->time, 1.5f) << "the same idle page is not restarted";
  display->SetIdleAnimation("unknown");
  EXPECT_EQ(display->GetIdleAnimation(), fallback);

  MakeDisplay(DMD_MODE_DMD);
  Add("score");
  display->SetIdleAnimation("score");
  display->SetIdleAnimation("unknown");
  EXPECT_EQ(display->GetIdleAnimation(), nullptr) << "neither the name nor \"default\": no idle page";
}

TEST_F(Playback, ResetToIdleStopsQuietlyAndShowsDefault) {
  cDMDAnimation* a = Add("a");
  cDMDAnimation* fallback = Add("default");
  Add("other");
  display->SetIdleAnimation("other");
  display->PlayAnimation("a");
  display->ResetToIdle();
  EXPECT_EQ(display->GetCurrentAnimation(), nullptr);
  EXPECT_EQ(a->playing, 0);
  EXPECT_TRUE(events.Take().empty()) << "no callback";
  EXPECT_EQ(display->GetIdleAnimation(), fallback);
}

TEST_F(Playback, SkipOnlyWhenSkippable) {
  cDMDAnimation* a = Add("a", 0, "b");
  cDMDAnimation* b = Add("b");
  display->PlayAnimation("a");
  display->SkipAnimation();
  EXPECT_EQ(display->GetCurrentAnimation(), a) << "not skippable";
  EXPECT_TRUE(events.Take().empty());

  a->skipable = 1;
  display->SkipAnimation();
  EXPECT_EQ(display->GetCurrentAnimation(), b);
  EXPECT_EQ(a->playing, 0);
  EXPECT_EQ(events.Take(), (Names{"dmd_a_dmdskip", "dmd_a"}));

  MakeDisplay(DMD_MODE_LCD);
  cDMDAnimation* lcdA = Add("a", 0, "b");
  cDMDAnimation* lcdB = Add("b");
  ScriptedAnimation* transition = AddScripted("transitions");
  lcdA->skipable = 1;
  display->PlayAnimation("a");
  transition->results = {DMD_EVENT_SWITCH | DMD_EVENT_ENDED};
  Redraw(0.1f);  // a comes to the front
  ASSERT_EQ(display->GetCurrentAnimation(), lcdA);
  display->SkipAnimation();
  EXPECT_EQ(display->GetCurrentAnimation(), lcdA) << "stopped, it stays until the switch";
  EXPECT_EQ(lcdA->playing, 0);
  EXPECT_EQ(display->GetNextAnimation(), lcdB);
  EXPECT_EQ(display->GetTransitionState(), DMD_TRANSITION_RUNNING);
  EXPECT_EQ(events.Take(), (Names{"dmd_a_dmdskip", "dmd_a"}));
}

TEST_F(Playback, LCDQueuesAgainstBothSlots) {
  MakeDisplay(DMD_MODE_LCD);
  cDMDAnimation* five = Add("five", 5);
  cDMDAnimation* three = Add("three", 3);
  Add("four", 4);
  cDMDAnimation* other = Add("other5", 5);
  ScriptedAnimation* transition = AddScripted("transitions");

  display->PlayAnimation("five");
  EXPECT_EQ(display->GetCurrentAnimation(), nullptr) << "an LCD queues";
  EXPECT_EQ(display->GetNextAnimation(), five);
  EXPECT_EQ(five->playing, 0);
  transition->results = {DMD_EVENT_SWITCH | DMD_EVENT_ENDED};
  Redraw(0.1f);
  ASSERT_EQ(display->GetCurrentAnimation(), five);
  EXPECT_EQ(five->playing, 1);

  // Slot 1 below slot 0: a request must beat both.
  display->PlayAnimation("three");
  EXPECT_EQ(display->GetNextAnimation(), nullptr) << "3 is below the current 5";
  display->PlayAnimation("four");
  EXPECT_EQ(display->GetNextAnimation(), nullptr);
  display->PlayAnimation("other5");
  EXPECT_EQ(display->GetNextAnimation(), other);
  (void)three;

  five->time = 0.4f;
  display->PlayAnimation("five");
  EXPECT_EQ(five->time, 0.0f) << "the current one is rewound in place";
  EXPECT_EQ(display->GetNextAnimation(), other) << "nothing else queued";
  EXPECT_EQ(five->holdFrames, 20.0f) << "fps x 2";
}

TEST_F(Playback, LCDFinishedAnimationDoesNotQueueALowerNext) {
  MakeDisplay(DMD_MODE_LCD);
  ScriptedAnimation* idle = AddScripted("default");
  cDMDAnimation* high = Add("high", 5, "low", 0, 10, 0.1f);
  Add("low", 0);
  ScriptedAnimation* transition = AddScripted("transitions");
  display->SetIdleAnimation("default");
  display->PlayAnimation("high");
  transition->results = {DMD_EVENT_SWITCH | DMD_EVENT_ENDED};
  Redraw(0.1f);
  ASSERT_EQ(display->GetCurrentAnimation(), high);
  events.Take();

  // The text-copy path ends after 0.1 s.
  transition->results = {0, DMD_EVENT_SWITCH, DMD_EVENT_ENDED};
  Redraw(0.1f);
  EXPECT_EQ(display->GetCurrentAnimation(), high) << "ended, it stays current";
  EXPECT_EQ(high->playing, 0);
  EXPECT_EQ(display->GetNextAnimation(), nullptr) << "the next one is below the finished one";
  EXPECT_EQ(display->GetTransitionState(), DMD_TRANSITION_RUNNING);
  EXPECT_EQ(events.Take(), (Names{"dmd_high"}));
  Redraw(0.1f);  // switch point: wiped to the idle page
  EXPECT_EQ(display->GetCurrentAnimation(), nullptr);
  EXPECT_EQ(display->GetTransitionState(), DMD_TRANSITION_SWITCHED);
  EXPECT_TRUE(events.Take().empty()) << "the stopped animation fires no second callback";
  Redraw(0.1f);
  EXPECT_EQ(display->GetTransitionState(), DMD_TRANSITION_NONE);
  EXPECT_EQ(display->GetTransitionAnimation(), nullptr);
  idle->steps.clear();
  Redraw(0.25f);
  EXPECT_EQ(idle->steps, (std::vector<int32_t>{DMD_UPDATE_IDLE})) << "the idle page shows again";
}

TEST_F(Playback, LCDAnimationChainedToItselfIsRewoundAndWipedAway) {
  MakeDisplay(DMD_MODE_LCD);
  cDMDAnimation* self = Add("self", 0, "self", 0, 10, 0.1f);
  ScriptedAnimation* transition = AddScripted("transitions");
  display->PlayAnimation("self");
  transition->results = {DMD_EVENT_SWITCH | DMD_EVENT_ENDED};
  Redraw(0.1f);
  ASSERT_EQ(display->GetCurrentAnimation(), self);
  self->time = 0.3f;
  transition->results = {0, DMD_EVENT_SWITCH | DMD_EVENT_ENDED};
  Redraw(0.1f);  // ends: stopped, asked for again (rewound), then a transition
  EXPECT_EQ(self->time, 0.0f);
  EXPECT_EQ(display->GetNextAnimation(), nullptr);
  EXPECT_EQ(display->GetTransitionState(), DMD_TRANSITION_RUNNING);
  Redraw(0.1f);
  EXPECT_EQ(display->GetCurrentAnimation(), nullptr) << "the switch finds slot 1 empty";
  EXPECT_EQ(display->GetTransitionState(), DMD_TRANSITION_NONE);
}

TEST_F(Playback, LCDTransitionStates) {
  MakeDisplay(DMD_MODE_LCD);
  cDMDAnimation* first = Add("first");
  cDMDAnimation* second = Add("second");
  ScriptedAnimation* transition = AddScripted("transitions");

  display->PlayAnimation("first");
  Redraw(0.1f);
  EXPECT_EQ(display->GetTransitionState(), DMD_TRANSITION_RUNNING);
  EXPECT_EQ(display->GetTransitionAnimation(), transition);
  EXPECT_EQ(transition->steps, (std::vector<int32_t>{DMD_UPDATE_TRANSITION})) << "stepped in the same redraw";
  display->StartTransition();
  display->StartTransition();
  EXPECT_EQ(display->GetTransitionState(), DMD_TRANSITION_RUNNING) << "before the switch point: no more";

  transition->results = {DMD_EVENT_SWITCH};
  Redraw(0.1f);
  EXPECT_EQ(display->GetTransitionState(), DMD_TRANSITION_SWITCHED);
  EXPECT_EQ(display->GetCurrentAnimation(), first);
  EXPECT_EQ(first->playing, 1);
  EXPECT_EQ(display->GetNextAnimation(), nullptr);

  display->PlayAnimation("second");
  Redraw(0.1f);
  EXPECT_EQ(display->GetTransitionState(), DMD_TRANSITION_SWITCHED) << "state 2 starts no transition";
  display->StartTransition();
  EXPECT_EQ(display->GetTransitionState(), DMD_TRANSITION_AGAIN);
  display->StartTransition();
  EXPECT_EQ(display->GetTransitionState(), DMD_TRANSITION_AGAIN) << "exactly one more";

  transition->results = {DMD_EVENT_ENDED};
  Redraw(0.1f);
  EXPECT_EQ(display->GetTransitionState(), DMD_TRANSITION_RUNNING) << "the asked-for one starts at once";
  EXPECT_EQ(transition->playing, 1);

  transition->results = {DMD_EVENT_SWITCH | DMD_EVENT_ENDED};
  Redraw(0.1f);
  EXPECT_EQ(display->GetCurrentAnimation(), second) << "switch first";
  EXPECT_EQ(first->playing, 0);
  EXPECT_EQ(display->GetTransitionState(), DMD_TRANSITION_NONE) << "then back to 0 in the same redraw";
  EXPECT_EQ(display->GetTransitionAnimation(), nullptr);
  EXPECT_EQ(events.Take(), (Names{"dmd_first"}));
}

TEST_F(Playback, LCDWithoutTransitionsNeverSwitches) {
  MakeDisplay(DMD_MODE_LCD);
  cDMDAnimation* a = Add("a");
  display->PlayAnimation("a");
  for (int i = 0; i < 3; ++i) Redraw(0.1f);
  EXPECT_EQ(display->GetCurrentAnimation(), nullptr);
  EXPECT_EQ(display->GetNextAnimation(), a);
  EXPECT_EQ(display->GetTransitionState(), DMD_TRANSITION_NONE);
}

TEST_F(Playback, NestedAnimationsAreNotFound) {
  cDMDAnimation* parent = Add("parent");
  auto child = std::make_unique<cDMDAnimation>(display.get());
  child->name = "child";
  parent->children.push_back(std::move(child));
  EXPECT_EQ(display->FindAnimation("parent"), parent);
  EXPECT_EQ(display->FindAnimation("child"), nullptr);
  display->PlayAnimation("parent");
  EXPECT_EQ(parent->children[0]->playing, 1) << "children start with their parent";
}

TEST_F(Playback, DuplicateIdAssertsAndTheLaterIsStored) {
  Add("twin", 1);
  testing::internal::CaptureStderr();
  cDMDAnimation* later = Add("twin", 7);
  const std::string box = testing::internal::GetCapturedStderr();
  EXPECT_NE(box.find("Assertion '(false)' failed"), std::string::npos) << box;
  EXPECT_NE(box.find("with message :twin"), std::string::npos) << box;
  EXPECT_EQ(display->FindAnimation("twin"), later);
  EXPECT_EQ(display->GetAnimations().size(), 1u);
}

TEST_F(Playback, RandomInRange) {
  for (int i = 0; i < 20; ++i) EXPECT_EQ(display->RandomInRange(0, 0), 0);
  std::set<int32_t> seen;
  for (int i = 0; i < 200; ++i) {
    const int32_t value = display->RandomInRange(1, 3);
    ASSERT_GE(value, 1);
    ASSERT_LE(value, 3);
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 3u);
  const int32_t wide = display->RandomInRange(-2000000000, 2000000000);
  EXPECT_GE(wide, -2000000000) << "the span is taken in 64 bits";
  EXPECT_LE(wide, 2000000000);
}

TEST_F(Playback, TextMessage) {
  EXPECT_EQ(display->TextMessage().GetTextNumber(), -1);
  display->SetTextNumberText("bonus", 5, "DMD_BONUS");
  EXPECT_EQ(display->TextMessage().GetTextVariable(), "DMD_BONUS");
  display->SetTextAndNumber("time", 9);
  EXPECT_EQ(display->TextMessage().GetText(), "time");
  EXPECT_EQ(display->TextMessage().GetTextNumber(), 9);
  EXPECT_EQ(display->TextMessage().GetTextVariable(), "") << "each setter clears first";
  display->SetText("hello");
  EXPECT_EQ(display->TextMessage().GetTextNumber(), -1);
  display->ClearText();
  EXPECT_EQ(display->TextMessage().GetText(), "");
}

TEST_F(Playback, ConstructionWithoutDeviceLeavesShadersOutAndTimerReset) {
  EXPECT_EQ(display->GetDMDShader(), nullptr);
  EXPECT_EQ(display->GetDMDBigShader(), nullptr);
  EXPECT_EQ(display->GetDMDLCDShader(), nullptr);
  EXPECT_EQ(display->GetStandardShader(), nullptr);
  EXPECT_EQ(kernel->m_variableTable->Get("iDMDTimer")->GetInt(), -1);
  EXPECT_EQ(display->GetWorkerPool()->GetWorkerCount(), 4u);
}

}  // namespace
