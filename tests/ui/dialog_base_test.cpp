#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "kernel/variable.h"
#include "ui/dialog_script.h"
#include "ui/dialog_values.h"

namespace zqv {
namespace {

using DialogBase = DialogFixture;

// Records every property notification as "receiver:property=value".
class cRecordingDialog : public cDialog {
 public:
  cRecordingDialog(const char* controlName, std::vector<std::string>* record)
      : cDialog(controlName), m_record(record) {}
  void OnPropertyChanged(cDialogBase* source, const char* property, const char* value) override {
    (void)source;
    m_record->push_back(std::string(GetName()) + ":" + property + "=" + value);
  }

 private:
  std::vector<std::string>* m_record;
};

class cTestButton : public cDialogProxy<cTestButton, DIALOG_TYPE_BUTTON> {
 public:
  using cDialogProxy::cDialogProxy;
};

bool IsDecimal(const char* text) {
  if (text == nullptr || *text == '\0') return false;
  for (const char* c = text; *c != '\0'; ++c) {
    if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
  }
  return true;
}

TEST_F(DialogBase, NamesAndDefaults) {
  cDialog first(static_cast<const char*>(nullptr));
  cDialog second(static_cast<const char*>(nullptr));
  EXPECT_TRUE(IsDecimal(first.GetName())) << first.GetName();
  EXPECT_STRNE(first.GetName(), second.GetName());
  cDialog unnamed;
  EXPECT_EQ(unnamed.GetName(), nullptr);
  cDialogBase numbered(7);
  EXPECT_EQ(numbered.GetName(), nullptr);
  cDialogBase given(7, "given");
  EXPECT_STREQ(given.GetName(), "given");

  EXPECT_EQ(first.GetType(), DIALOG_TYPE_DIALOG);
  EXPECT_EQ(cTestButton("b").GetType(), DIALOG_TYPE_BUTTON);
  EXPECT_EQ(first.GetAlign(), DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP);
  ExpectRect(first.GetDimensionRect(), {0.0f, 0.0f, 1.0f, 1.0f}, "dimension");
  ExpectRect(first.GetBaseRect(), {0.0f, 0.0f, 1.0f, 1.0f}, "a root takes its dimension at once");
  ExpectRect(first.GetOwnClip(), {0.0f, 0.0f, 1.0f, 1.0f}, "clip");
  EXPECT_STREQ(first.GetSound(), "click");
  EXPECT_EQ(first.clickSound.GetSoundChannel(), -1);
  EXPECT_EQ(first.GetSoundWhen(), 1);
  EXPECT_FLOAT_EQ(first.selectKey.Speed(), 2.5f);
  EXPECT_FLOAT_EQ(first.GetColor().a, 255.0f);
  EXPECT_TRUE(first.IsVisible());
  EXPECT_TRUE(first.IsEnabledInTree(false));
  EXPECT_EQ(first.GetTarget(), nullptr);
  EXPECT_EQ(first.GetTag(), nullptr);
  EXPECT_NE(first.flags & DIALOG_FLAG_RECT, 0u) << "a new control waits for its first layout";
  EXPECT_TRUE(static_cast<bool>(first.messageHook));
  EXPECT_TRUE(static_cast<bool>(first.flushHook));
  EXPECT_FLOAT_EQ(cTestButton("b").GetValue(), -1.0f);

  GetDialogFrameworkSettings().newStyle = true;
  cDialog centred("centred");
  EXPECT_EQ(centred.GetAlign(), DIALOG_ALIGN_HCENTER | DIALOG_ALIGN_VCENTER);
  ExpectRect(centred.GetDimensionRect(), {0.5f, 0.5f, 1.0f, 1.0f}, "new-style dimension");
}

TEST_F(DialogBase, HidingNotifiesParentsBeforeChildrenAndQueuesOneEvent) {
  std::vector<std::string> record;
  cDialog* root = MakeRoot();
  auto* panel = new cRecordingDialog("panel", &record);
  root->AddChild(panel, true);
  auto* child = new cRecordingDialog("child", &record);
  panel->AddChild(child, true);
  child->AddChild(new cRecordingDialog("grandchild", &record), true);
  panel->AddChild(new cRecordingDialog("sibling", &record), true);
  RunDialogLayoutPass(root);
  DialogEventQueue().clear();

  panel->SetVisible(false, true);
  EXPECT_EQ(record, (std::vector<std::string>{"panel:visible=off", "child:visible=off", "grandchild:visible=off",
                                              "sibling:visible=off"}));
  ASSERT_EQ(DialogEventQueue().size(), 1u);
  EXPECT_EQ(DialogEventQueue().front().first, "changeVisibleOff");
  EXPECT_EQ(DialogEventQueue().front().second, panel);
  EXPECT_EQ(panel->flags, DIALOG_FLAG_LAYOUT | DIALOG_FLAG_RECT);
  EXPECT_EQ(root->flags & DIALOG_FLAG_LAYOUT, DIALOG_FLAG_LAYOUT);
  EXPECT_FALSE(child->IsVisibleInTree());

  record.clear();
  DialogEventQueue().clear();
  RunDialogLayoutPass(root);
  panel->SetVisible(false, true);
  EXPECT_TRUE(record.empty());
  EXPECT_TRUE(DialogEventQueue().empty());
  EXPECT_EQ(panel->flags, 0u);

  panel->SetVisible(true, false);
  EXPECT_TRUE(record.empty()) << "no notification asked";
  EXPECT_TRUE(DialogEventQueue().empty());
  EXPECT_EQ(child->flags, DIALOG_FLAG_LAYOUT | DIALOG_FLAG_RECT) << "showing marks the children for layout";
  panel->SetVisible(false, true);
  panel->SetVisible(true, true);
  ASSERT_EQ(DialogEventQueue().size(), 2u);
  EXPECT_EQ(DialogEventQueue().back().first, "changeVisibleOn");
}

// A tree deleted with events still queued (a screen's Exit): running the
// queue afterwards must not reach the deleted controls.
TEST_F(DialogBase, DeletedControlsLeaveTheEventQueue) {
  cDialog* root = MakeRoot();
  auto* panel = new cDialog("panel");
  root->AddChild(panel, true);
  auto* child = new cDialog("child");
  panel->AddChild(child, true);
  DialogEventQueue().clear();
  child->QueueEvent("onValueChanged");
  root->QueueEvent("onClickUp");
  panel->QueueEvent("onValueChanged");
  root->RemoveChild(panel);
  delete panel;
  ASSERT_EQ(DialogEventQueue().size(), 1u);
  EXPECT_EQ(DialogEventQueue().front().second, root);
  RunQueuedDialogEvents();
}

TEST_F(DialogBase, InheritedQueries) {
  cDialog* root = MakeRoot();
  cDialogBase* panel = AddTo(root, "panel");
  cDialogBase* leaf = AddTo(panel, "leaf");

  EXPECT_EQ(leaf->GetShaderName(), "") << "the root's name, even empty";
  root->SetShaderName("standard");
  EXPECT_EQ(leaf->GetShaderName(), "standard");
  panel->SetShaderName("glow");
  EXPECT_EQ(leaf->GetShaderName(), "glow");
  EXPECT_EQ(leaf->GetOwnShaderName(), "");

  panel->SetSoundWhen(3);
  EXPECT_EQ(leaf->GetSoundWhen(), 3) << "an own value of 1 defers to the parent";
  leaf->SetSoundWhen(2);
  EXPECT_EQ(leaf->GetSoundWhen(), 2);

  root->SetDefaultFontName("serif");
  EXPECT_EQ(leaf->GetDefaultFontName(), "serif");
  root->SetSpriteLayer(4);
  leaf->SetSpriteLayer(2);
  EXPECT_EQ(leaf->GetWorldSpriteLayer(), 4);
  panel->SetHitboxScale(2.0f);
  leaf->SetHitboxScale(1.5f);
  EXPECT_FLOAT_EQ(leaf->GetWorldHitboxScale(), 3.0f);
  panel->SetMultiTouch(true);
  EXPECT_TRUE(leaf->IsMultiTouchInTree());
  EXPECT_FALSE(root->IsMultiTouchInTree());
  panel->SetScale(2.0f);
  leaf->SetScaleFactor(0.5f);
  root->SetScaleFactor(3.0f);
  EXPECT_FLOAT_EQ(leaf->GetWorldScale(), 2.0f);
  EXPECT_FLOAT_EQ(leaf->GetWorldScaleFactor(), 1.5f);

  root->SetColor(sDialogColor{255.0f, 128.0f, 0.0f, 255.0f});
  leaf->SetColorText("255,255,255,128");
  leaf->SetColorText("");
  sDialogColor world = leaf->GetWorldColor();
  EXPECT_FLOAT_EQ(world.r, 255.0f);
  EXPECT_FLOAT_EQ(world.g, 128.0f);
  EXPECT_FLOAT_EQ(world.b, 0.0f);
  EXPECT_FLOAT_EQ(leaf->GetWorldAlpha(), 128.0f);

  panel->SetDisabled(true);
  EXPECT_TRUE(leaf->IsDisabledInTree());
  EXPECT_FALSE(root->IsDisabledInTree());
}

// A changed scale or font scale factor lays the control out again and tells
// its parent; setting the value it already has leaves the tree clean.
TEST_F(DialogBase, ScaleChangesMarkTheLayoutDirty) {
  struct sCase {
    const char* what;
    void (*set)(cDialogBase& control, float value);
    float value;
    bool dirty;
  };
  const auto setScale = [](cDialogBase& control, float value) { control.SetScale(value); };
  const auto setFactor = [](cDialogBase& control, float value) { control.SetScaleFactor(value); };
  const sCase cases[] = {
      {"the same scale", setScale, 1.0f, false},
      {"a new scale", setScale, 2.0f, true},
      {"the same factor", setFactor, 1.0f, false},
      {"a new factor", setFactor, 0.5f, true},
  };
  for (const sCase& c : cases) {
    cDialog* root = MakeRoot();
    cDialogBase* control = AddTo(root, "control");
    RunDialogLayoutPass(root);
    ASSERT_EQ(control->flags | root->flags, 0u) << c.what;
    c.set(*control, c.value);
    EXPECT_EQ(control->flags, c.dirty ? (DIALOG_FLAG_LAYOUT | DIALOG_FLAG_RECT) : 0u) << c.what;
    EXPECT_EQ((root->flags & DIALOG_FLAG_LAYOUT) != 0, c.dirty) << c.what;
    EXPECT_FLOAT_EQ(control->GetScale() * control->scaling.GetScaleFactor(), c.value) << c.what;
    delete root;
  }
}

TEST_F(DialogBase, EnablingNotifiesAndEffectLocksCount) {
  std::vector<std::string> record;
  cDialog* root = MakeRoot();
  auto* panel = new cRecordingDialog("panel", &record);
  root->AddChild(panel, true);
  auto* leaf = new cRecordingDialog("leaf", &record);
  panel->AddChild(leaf, true);

  panel->SetEnable(false);
  panel->SetEnable(false);
  EXPECT_EQ(record, (std::vector<std::string>{"panel:enable=off", "leaf:enable=off"}));
  EXPECT_FALSE(leaf->IsEnabledInTree(false));
  EXPECT_TRUE(leaf->IsEnabledHere(false));
  panel->SetEnable(true);
  panel->effectCounts.AddLock();
  EXPECT_FALSE(leaf->IsEnabledInTree(false));
  EXPECT_TRUE(leaf->IsEnabledInTree(true));
  EXPECT_FALSE(panel->IsEnabledHere(false));
}

TEST_F(DialogBase, SoundAndAlignReachTheSubtree) {
  cDialog* root = MakeRoot();
  cDialogBase* leaf = AddTo(AddTo(root, "panel"), "leaf");
  root->SetSound("bell");
  EXPECT_STREQ(leaf->GetSound(), "bell");
  root->SetSound(nullptr);
  EXPECT_EQ(root->GetSound(), nullptr);
  EXPECT_STREQ(leaf->GetSound(), "bell") << "a null sound leaves the children";
  root->SetSoundEnable(false);
  EXPECT_FALSE(leaf->IsSoundEnabled());
  root->PlayClickSound();  // no sound manager: nothing happens
  leaf->PlayClickSound();

  root->SetAlign(DIALOG_ALIGN_RIGHT);
  EXPECT_EQ(leaf->GetAlign(), DIALOG_ALIGN_RIGHT);
  GetDialogFrameworkSettings().newStyle = true;
  root->SetAlign(DIALOG_ALIGN_BOTTOM);
  EXPECT_EQ(leaf->GetAlign(), DIALOG_ALIGN_RIGHT) << "the new style does not propagate";

  root->SetTarget("t");
  root->SetTarget(nullptr);
  EXPECT_STREQ(root->GetTarget(), "t");
  root->SetTag("set");
  root->SetTag(nullptr);
  EXPECT_STREQ(root->GetTag(), "set");
}

TEST_F(DialogBase, EventsRunTheirScriptWithThisDialogSet) {
  cDialog* root = MakeRoot();
  cDialogBase* button = AddTo(root, "button");
  auto* script = new cDialogScript();
  script->AddStatement(new cDialogScriptCommand(new ArithmeticExpression("runs=runs+1")));
  button->AddEvent("onClick", script);
  auto* replacement = new cDialogScript();
  replacement->AddStatement(new cDialogScriptCommand(new ArithmeticExpression("runs=runs+10")));
  button->AddEvent("onClick", replacement);
  EXPECT_EQ(button->FindEvent("onClick"), replacement);
  EXPECT_EQ(button->eventScripts.OwnedScriptCount(), 2u) << "a replaced script stays owned";
  EXPECT_EQ(button->FindEvent("onNothing"), nullptr);

  button->QueueEvent("onClick");
  button->QueueEvent("onNothing");
  root->VisitTree();
  ASSERT_EQ(DialogEventQueue().size(), 4u);
  EXPECT_EQ(DialogEventQueue()[2].first, "init");
  EXPECT_EQ(DialogEventQueue()[3].second, button);
  RunQueuedDialogEvents();
  EXPECT_TRUE(DialogEventQueue().empty());
  EXPECT_EQ(m_kernel->m_variableTable->Get("runs")->GetInt(), 10);
  EXPECT_EQ(m_kernel->m_variableTable->Get("thisDialog")->GetString(), "button");
}

}  // namespace
}  // namespace zqv
