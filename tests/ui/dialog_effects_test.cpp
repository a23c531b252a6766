// The control effects stepped with a fixed frame time: fades and their
// events, paths, scales, pulses, frame animations, rotations, the lock and
// scale counters kept on the controls, removal, and the callbacks that run
// after every rule of a frame.
#include "ui/dialog_effects.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_image.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

class DialogEffectsTest : public WidgetFixture {
 protected:
  void TearDown() override {
    DeleteTopLevelDialogs();
    EXPECT_EQ(Effects().GetEffectCount(), 0u) << "destroyed controls leave no effect behind";
    WidgetFixture::TearDown();
  }
  cDialogEffects& Effects() { return DialogEffects(); }
  cDialog* Control(const char* name) {
    cDialog* control = AddTo<cDialog>(m_root, name);
    NoteEvents(control, {"changeVisibleFullyOn", "changeVisibleFullyOff"});
    return control;
  }
  // Steps until the effect of the type is gone; the number of steps, or
  // -1 when it still runs after the limit.
  int32_t StepUntilEnded(cDialogBase* control, const char* type, float dt, int32_t limit = 10000) {
    for (int32_t step = 1; step <= limit; ++step) {
      Effects().Update(dt);
      if (!Effects().Has(control, type)) return step;
    }
    return -1;
  }
  void RunEvents() { RunQueuedDialogEvents(); }
};

TEST_F(DialogEffectsTest, FadesAsATable) {
  struct Case {
    const char* what;
    float startAlpha;
    bool startVisible;
    float target;  // < 0: AddVisible(false); > 255: AddVisible(true)
    int32_t steps;
    float endAlpha;
    bool endVisible;
    const char* event;
  };
  const float dt = 0.01f;  // 15 alpha units a step
  for (const Case& c : {
           Case{"a full fade out takes 255/1500 s", 255, true, -1, 17, 255, false, "changeVisibleFullyOff"},
           Case{"a full fade in", 255, false, 300, 17, 255, true, "changeVisibleFullyOn"},
           Case{"already at its target", 255, true, 255, 1, 255, true, "changeVisibleFullyOn"},
           Case{"towards 128 keeps 128", 255, true, 128, 8, 128, true, "changeVisibleFullyOn"},
           Case{"out to 0 by alpha keeps 0", 40, true, 0, 3, 0, false, "changeVisibleFullyOff"},
       }) {
    cDialog* control = Control("faded");
    control->SetAlpha(c.startAlpha);
    control->SetVisible(c.startVisible, false);
    if (c.target < 0.0f) {
      ASSERT_NE(Effects().AddVisible(control, false, false), nullptr) << c.what;
    } else if (c.target > 255.0f) {
      ASSERT_NE(Effects().AddVisible(control, true, false), nullptr) << c.what;
      EXPECT_EQ(control->GetAlpha(), 0.0f) << c.what << ": starts from nothing";
    } else {
      Effects().AddAlpha(control, c.target, false);
    }
    EXPECT_EQ(StepUntilEnded(control, "visible", dt), c.steps) << c.what;
    EXPECT_EQ(control->GetAlpha(), c.endAlpha) << c.what;
    EXPECT_EQ(control->IsVisible(), c.endVisible) << c.what;
    RunEvents();
    EXPECT_EQ(TakeNotes(), (Lines{std::string("faded.") + c.event})) << c.what;
    m_root->RemoveChild(control);
    delete control;
  }
  cDialog* shown = Control("shown");
  EXPECT_EQ(Effects().AddVisible(shown, true, false), nullptr) << "nothing to do";
  EXPECT_FALSE(Effects().Has(shown, "visible"));
}

TEST_F(DialogEffectsTest, FullyOnEventsComeBeforeFullyOffEvents) {
  cDialog* first = Control("a");
  cDialog* second = Control("b");
  // Whatever the order of the table, the showing one reports first.
  cDialog* hiding = first < second ? first : second;
  cDialog* showing = first < second ? second : first;
  hiding->SetAlpha(5.0f);
  showing->SetAlpha(250.0f);
  Effects().AddAlpha(hiding, 0.0f, false);
  Effects().AddAlpha(showing, 255.0f, false);
  Effects().Update(0.001f);
  RunEvents();
  EXPECT_EQ(TakeNotes(), (Lines{std::string(showing->GetName()) + ".changeVisibleFullyOn",
                                std::string(hiding->GetName()) + ".changeVisibleFullyOff"}));
}

TEST_F(DialogEffectsTest, LocksCountTheLockedRecords) {
  cDialog* control = Control("locked");
  Effects().AddAlpha(control, 0.0f, true);
  EXPECT_EQ(control->effectCounts.Locks(), 1);
  EXPECT_FALSE(control->IsEnabledInTree(false));
  Effects().AddAlpha(control, 0.0f, false);
  EXPECT_EQ(control->effectCounts.Locks(), 0) << "a locked fade replaced by an unlocked one frees the control";
  Effects().AddAlpha(control, 0.0f, true);
  EXPECT_EQ(control->effectCounts.Locks(), 1) << "and the reverse locks it";
  Effects().AddScale(control, 2.0f, true);
  EXPECT_EQ(control->effectCounts.Locks(), 2);
  StepUntilEnded(control, "visible", 0.05f);
  EXPECT_EQ(control->effectCounts.Locks(), 1);
  Effects().Remove(control, "scale");
  EXPECT_EQ(control->effectCounts.Locks(), 0);
  EXPECT_TRUE(control->IsEnabledInTree(false));
}

TEST_F(DialogEffectsTest, PathsToASinglePoint) {
  cDialog* control = Control("moved");
  control->SetDimension(0.0f, 0.0f, 1.0f, 1.0f);
  Effects().AddDimension(control, 0.5f, 0.25f, false);
  EXPECT_EQ(StepUntilEnded(control, "dimension", 0.02f, 500), -1) << "count -1 never ends";
  ExpectRect(control->GetDimensionRect(), {0.5f, 0.25f, 0.0f, 0.0f}, "at the point");

  control->SetDimension(0.0f, 0.0f, 1.0f, 1.0f);
  Effects().AddDimension(control, 0.5f, 0.25f, false)->count = 0;
  EXPECT_GT(StepUntilEnded(control, "dimension", 0.02f, 500), 1) << "count 0 ends once there";
  ExpectRect(control->GetDimensionRect(), {0.5f, 0.25f, 0.0f, 0.0f}, "ended on the point");

  sPathEffect* idle = Effects().AddDimensionPath(control, {}, false);
  ASSERT_NE(idle, nullptr);
  idle->count = 0;
  EXPECT_EQ(StepUntilEnded(control, "dimension", 0.02f, 50), -1) << "no points: alive and idle";
}

TEST_F(DialogEffectsTest, ScalesAndTheirCounters) {
  cDialog* parent = Control("parent");
  auto* child = AddTo<cDialog>(parent, "child");
  parent->SetScale(2.0f);
  child->SetScale(1.5f);
  Effects().AddScale(parent, 1.0f, false);
  EXPECT_EQ(parent->effectCounts.Scalings(), 1);
  EXPECT_EQ(child->effectCounts.BaseScale(), 3.0f) << "the world scale recorded below the control";
  Effects().AddScale(parent, 4.0f, false);
  EXPECT_EQ(parent->effectCounts.Scalings(), 1) << "a replaced scale effect is still one";
  child->SetScale(1.0f);
  Effects().AddScale(child, 2.0f, false);
  EXPECT_EQ(child->effectCounts.BaseScale(), 3.0f) << "not recorded again while the parent scales";
  EXPECT_GT(StepUntilEnded(parent, "scale", 0.05f), 0);
  EXPECT_EQ(parent->GetScale(), 4.0f);
  EXPECT_EQ(parent->effectCounts.Scalings(), 0);
  StepUntilEnded(child, "scale", 0.05f);
  EXPECT_EQ(child->effectCounts.Scalings(), 0);
}

TEST_F(DialogEffectsTest, Pulses) {
  cDialog* control = Control("pulsed");
  // Low above high holds the scale at high.
  Effects().AddPulse(control, 2.0f, 1.5f, false);
  for (int32_t i = 0; i < 200; ++i) Effects().Update(0.05f);
  EXPECT_NEAR(control->GetScale(), 1.5f, 1e-4f);
  Effects().Remove(control, "pulse");
  auto* back = static_cast<sScaleEffect*>(Effects().Get(control, "scale"));
  ASSERT_NE(back, nullptr) << "removing a pulse eases back";
  EXPECT_EQ(back->target, 1.0f) << "to the scale before the pulse";
  EXPECT_FLOAT_EQ(back->speed, 0.2f) << "at a fifth of the pulse's speed";
  EXPECT_EQ(control->effectCounts.Scalings(), 1);
  StepUntilEnded(control, "scale", 0.05f);
  EXPECT_EQ(control->GetScale(), 1.0f);
  EXPECT_EQ(control->effectCounts.Scalings(), 0);

  // Two rounds at pi per second, then the ease back.
  sPulseEffect* pulse = Effects().AddPulse(control, 1.0f, 2.0f, false);
  pulse->count = 2;
  pulse->speed = 3.14159265f;
  int32_t steps = StepUntilEnded(control, "pulse", 0.05f);
  EXPECT_GE(steps, 39);
  EXPECT_LE(steps, 41);
  EXPECT_TRUE(Effects().Has(control, "scale"));
  EXPECT_GT(StepUntilEnded(control, "scale", 0.05f), 0);
  EXPECT_EQ(control->GetScale(), 1.0f);
  EXPECT_EQ(control->effectCounts.Scalings(), 0);
}

TEST_F(DialogEffectsTest, FrameAnimationsStepTheNumberedTexture) {
  auto* image = AddTo<cDialogImage>(m_root, "anim");
  image->SetTexture("spin_004");
  Effects().AddAnimation(image, -1.0f, 12.0f, false);
  Lines shown;
  for (int32_t i = 0; i < 19; ++i) {
    Effects().Update(0.5f);
    if (shown.empty() || shown.back() != image->GetTexture()) shown.push_back(image->GetTexture());
  }
  EXPECT_EQ(shown, (Lines{"spin_004", "spin_005", "spin_006", "spin_007", "spin_008", "spin_009", "spin_010",
                          "spin_011", "spin_012", "spin_001", "spin_002"}))
      << "from the frame shown up to 12, then from 1";

  auto* button = AddTo<cDialogButton>(m_root, "btn");
  button->SetTexture("glow_x");
  sAnimationEffect* animation = Effects().AddAnimation(button, -1.0f, 2.0f, false);
  animation->count = 0;
  Effects().Update(0.5f);
  EXPECT_STREQ(button->GetTexture(), "glow_000") << "no number after the underscore: frame 0";
  EXPECT_EQ(button->GetNormalImage()->GetTexture(), "glow_000");
  EXPECT_EQ(StepUntilEnded(button, "animation", 1.0f), 2) << "count 0 ends at the first restart";
  EXPECT_STREQ(button->GetTexture(), "glow_001") << "the ending step leaves the texture";
}

TEST_F(DialogEffectsTest, RotationsOvershootAndCountTheAnglesReached) {
  auto* image = AddTo<cDialogImage>(m_root, "turned");
  sRotateEffect* rotation = Effects().AddRotate(image, {10.0f}, false);
  rotation->speed = 100.0f;
  Effects().Update(0.13f);
  EXPECT_NEAR(image->GetRotation(), 13.0f, 1e-4f) << "past the target";
  Effects().Update(0.13f);
  EXPECT_NEAR(image->GetRotation(), 0.0f, 1e-4f) << "and swinging back";

  rotation = Effects().AddRotate(image, {20.0f, 5.0f}, false);
  rotation->speed = 40.0f;
  rotation->count = 1;
  EXPECT_GT(StepUntilEnded(image, "rotate", 0.01f), 0);
  EXPECT_EQ(image->GetRotation(), 5.0f) << "the second angle reached ends it";

  cDialog* plain = Control("plain");
  Effects().AddRotate(plain, {10.0f}, false)->callback = "never";
  Effects().AddRotate(image, {}, false);
  Effects().Update(0.01f);
  EXPECT_FALSE(Effects().Has(plain, "rotate")) << "only images turn";
  EXPECT_FALSE(Effects().Has(image, "rotate")) << "nothing to turn to";
}

TEST_F(DialogEffectsTest, CallbacksRunAfterAllRulesInEndingOrder) {
  cDialog* moved = Control("moved");
  cDialog* scaled = Control("scaled");
  moved->SetDimension(0.5f, 0.5f, 0.0f, 0.0f);
  scaled->SetScale(1.995f);
  sPathEffect* path = Effects().AddDimension(moved, 0.5f, 0.5f, false);
  path->count = 0;
  path->callback = "pathDone";
  Effects().AddScale(scaled, 2.0f, false)->callback = "scaled::onScaled";
  Lines seen;
  // The path ends in the second rule, the scale in the third; both
  // callbacks see the frame's final state.
  GlobalDialogScripts()["pathDone"] = new cNoteScript("path", &seen);
  scaled->AddEvent("onScaled", new cNoteScript("scale", &seen));
  struct cReadScale : cDialogScript {
    cDialogBase* control;
    Lines* seen;
    ArithmeticExpressionNode& Execute(ArithmeticExpressionNode& result) override {
      seen->push_back("scale at " + std::to_string(control->GetScale()));
      return result;
    }
  };
  auto* reader = new cReadScale();
  reader->control = scaled;
  reader->seen = &seen;
  moved->AddEvent("read", reader);
  Effects().AddAlpha(moved, 255.0f, false)->callback = "moved::read";
  Effects().Update(0.01f);
  EXPECT_EQ(seen, (Lines{"scale at 2.000000", "path", "scale"}));
  EXPECT_EQ(Effects().GetEffectCount(), 0u);
  delete GlobalDialogScripts()["pathDone"];
  GlobalDialogScripts().clear();
  Effects().RunCallbacks("");
  Effects().RunCallbacks("nobody::nothing");
}

TEST_F(DialogEffectsTest, RemoveHasAndGet) {
  auto* image = AddTo<cDialogImage>(m_root, "many");
  Effects().AddScale(image, 2.0f, true);
  Effects().AddPulse(image, 1.0f, 1.2f, false);
  Effects().AddAlpha(image, 0.0f, false);
  Effects().AddDimension(image, 0.1f, 0.1f, false);
  Effects().AddAnimation(image, 1.0f, 3.0f, false);
  Effects().AddRotate(image, {90.0f}, false);
  EXPECT_EQ(Effects().GetEffectCount(), 6u);
  EXPECT_TRUE(Effects().Has(image, "all"));
  EXPECT_FALSE(Effects().Has(image, "alpha"));
  EXPECT_EQ(Effects().Get(image, "all"), nullptr);
  EXPECT_NE(Effects().Get(image, "rotate"), nullptr);
  float scale = image->GetScale();
  Effects().Remove(image, "fade");
  EXPECT_EQ(Effects().GetEffectCount(), 6u) << "unknown names remove nothing";
  Effects().Remove(image, "all");
  EXPECT_EQ(Effects().GetEffectCount(), 0u) << "no ease-back is left running";
  EXPECT_FALSE(Effects().Has(image, "all"));
  EXPECT_EQ(image->effectCounts.Locks(), 0);
  EXPECT_EQ(image->effectCounts.Scalings(), 0);
  EXPECT_EQ(image->GetScale(), scale) << "the control keeps its state";

  // A control destroyed while a pulse runs takes every effect with it.
  auto* doomed = AddTo<cDialog>(m_root, "doomed");
  Effects().AddPulse(doomed, 1.0f, 1.2f, false);
  m_root->RemoveChild(doomed);
  delete doomed;
  EXPECT_EQ(Effects().GetEffectCount(), 0u);
}

}  // namespace
}  // namespace zqv
