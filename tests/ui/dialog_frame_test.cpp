#include "ui/dialog_frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "fs/mem_file.h"
#include "kernel/controll.h"
#include "kernel/event_control.h"
#include "kernel/platform_helpers.h"
#include "kernel/variable.h"
#include "support/log_capture.h"
#include "support/recording_screen.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_message.h"
#include "ui/dialog_script.h"
#include "ui/input/dialog_navigation.h"
#include "ui/input/dialog_pointer.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

// Records what a clickable control and its parent see.
struct sRecord {
  std::vector<std::string> lines;
  void Add(const std::string& line) { lines.push_back(line); }
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(lines);
    return taken;
  }
};

class cRecordingParent : public cDialog {
 public:
  cRecordingParent(const char* controlName, sRecord* record) : cDialog(controlName), m_record(record) {}
  void OnChildEvent(cDialogBase* child, const std::string& event, int32_t value) override {
    m_record->Add(std::string(child->GetName()) + "^" + event);
    cDialog::OnChildEvent(child, event, value);
  }

 private:
  sRecord* m_record;
};

class cClickable : public cDialog {
 public:
  cClickable(const char* controlName, sRecord* record) : cDialog(controlName), m_record(record) {
    pointerPress.SetClickable(true);
    messageHook = [this](cDialogBase*, int32_t kind) {
      m_record->Add(std::string(GetName()) + "#" + std::to_string(kind));
    };
    for (const char* event : {"onClick", "onPress", "onClickUp", "onLostFocus"}) {
      auto* script = new cDialogScript();
      script->AddStatement(new cDialogScriptCommand(
          new ArithmeticExpression(std::string("events=events+'") + controlName + "." + event + " '")));
      AddEvent(event, script);
    }
  }
  int32_t Update(float) override { return HandlePointer(); }
  void OnPropertyChanged(cDialogBase*, const char* property, const char* value) override {
    m_record->Add(std::string(GetName()) + ":" + property + "=" + value);
  }

 private:
  sRecord* m_record;
};

// A script that queues another event of its control and notes "thisDialog".
class cChainScript : public cDialogScript {
 public:
  cChainScript(cDialogBase* control, const char* next, std::vector<std::string>* seen)
      : m_control(control), m_next(next), m_seen(seen) {}
  ArithmeticExpressionNode& Execute(ArithmeticExpressionNode& result) override {
    m_seen->push_back(GetKernel()->m_variableTable->Get("thisDialog")->GetString());
    if (m_next != nullptr) m_control->QueueEvent(m_next);
    result.SetEmpty();
    return result;
  }

 private:
  cDialogBase* m_control;
  const char* m_next;
  std::vector<std::string>* m_seen;
};

class DialogFrame : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    m_kernel->m_controll = new cXControll(m_kernel);
    m_kernel->m_controll->SetInputSource(MakeQuietSource());
    m_kernel->m_variableTable->Get("events")->SetString("");
    ReleaseAllDialogPointers();
    m_root = MakeRoot();
    m_panel = new cRecordingParent("panel", &m_record);
    m_root->AddChild(m_panel, true);
  }
  void TearDown() override {
    ReleaseAllDialogPointers();
    PostUpdateCallbacks().clear();
    SelectableControls().clear();
    DialogsPaused() = false;
    GlobalDialogScripts().clear();
    delete m_kernel->m_controll;
    m_kernel->m_controll = nullptr;
    delete m_kernel->m_eventControl;
    m_kernel->m_eventControl = nullptr;
    DialogFixture::TearDown();
  }

  cClickable* AddClickable(const char* name, const sDialogRect& rect) {
    auto* control = new cClickable(name, &m_record);
    m_panel->AddChild(control, true);
    control->SetDimension(rect);
    return control;
  }

  // One frame: the input takes the fed touches, then the dialogs update.
  void Frame() {
    m_kernel->m_controll->Update(1.0 / 60.0);
    m_root->UpdateFrame(1.0f / 60.0f);
  }
  void Touch(int32_t slot, float x, float y) { m_kernel->m_controll->SetTouch(slot, x, y); }
  void Lift(int32_t slot) { m_kernel->m_controll->ReleaseTouch(slot); }
  std::string TakeEvents() {
    cVariable* events = m_kernel->m_variableTable->Get("events");
    std::string text = events->GetString();
    events->SetString("");
    return text;
  }

  using Lines = std::vector<std::string>;
  sRecord m_record;
  cDialog* m_root = nullptr;
  cRecordingParent* m_panel = nullptr;
};

TEST_F(DialogFrame, PressHoldAndReleaseOverTheControl) {
  AddClickable("button", {0.4f, 0.4f, 0.6f, 0.6f});
  Frame();
  m_record.Take();

  Touch(3, 0.5f, 0.5f);
  Frame();
  EXPECT_EQ(m_record.Take(), (Lines{"button^down"}));
  EXPECT_EQ(TakeEvents(), "button.onClick ");
  EXPECT_EQ(GetActivePointer(), 3);
  EXPECT_EQ(CapturedPointers(), (std::vector<int32_t>{4}));

  Frame();
  EXPECT_EQ(m_record.Take(), (Lines{"button#5", "button^press"}));
  EXPECT_EQ(TakeEvents(), "button.onPress ");

  Lift(3);
  Frame();
  EXPECT_EQ(m_record.Take(), (Lines{"button#5", "button^press", "button#1", "button^up"}));
  EXPECT_EQ(TakeEvents(), "button.onPress button.onClickUp ");
  EXPECT_TRUE(CapturedPointers().empty()) << "the control releases its pointer itself";

  Frame();
  EXPECT_TRUE(m_record.Take().empty());
  EXPECT_EQ(GetActivePointer(), -1);
}

TEST_F(DialogFrame, DraggedOffBackOnAndReleasedOutside) {
  AddClickable("button", {0.4f, 0.4f, 0.6f, 0.6f});
  Touch(3, 0.5f, 0.5f);
  Frame();
  m_record.Take();
  TakeEvents();

  Touch(3, 0.9f, 0.9f);
  Frame();
  Frame();
  EXPECT_EQ(m_record.Take(), (Lines{"button^focusOff"})) << "once, while the pointer is away";
  Touch(3, 0.5f, 0.5f);
  Frame();
  EXPECT_EQ(m_record.Take(), (Lines{"button#5", "button^press", "button^focusOn"}));
  Touch(3, 0.9f, 0.9f);
  Frame();
  m_record.Take();
  Lift(3);
  Frame();
  EXPECT_EQ(m_record.Take(), (Lines{"button^lostFocus"}));
  EXPECT_EQ(TakeEvents(), "button.onPress button.onLostFocus ");
}

TEST_F(DialogFrame, ALiftedPointerStaysCapturedUntilTheNextFrame) {
  Touch(3, 0.5f, 0.5f);
  m_kernel->m_controll->Update(0.016);
  CaptureDialogPointer(4);
  CaptureDialogPointer(4);
  EXPECT_EQ(CapturedPointers().size(), 1u);
  Lift(3);
  m_kernel->m_controll->Update(0.016);
  ReleaseLiftedPointers();
  EXPECT_TRUE(IsDialogPointerCaptured(4, true)) << "its state still carries the went-up bit";
  m_kernel->m_controll->Update(0.016);
  EXPECT_TRUE(IsDialogPointerCaptured(4, false));
  EXPECT_FALSE(IsDialogPointerCaptured(4, true)) << "an idle pointer is dropped by the check";
  EXPECT_TRUE(CapturedPointers().empty());
}

TEST_F(DialogFrame, ASecondFingerNeedsMultiTouchAndACapturedPointerPressesNothingElse) {
  AddClickable("left", {0.0f, 0.0f, 0.4f, 1.0f});
  cClickable* right = AddClickable("right", {0.6f, 0.0f, 1.0f, 1.0f});
  AddClickable("under", {0.0f, 0.0f, 0.4f, 1.0f});
  Touch(3, 0.2f, 0.5f);
  Frame();
  EXPECT_EQ(m_record.Take(), (Lines{"left^down"})) << "the control below the captured pointer stays out";

  Touch(4, 0.8f, 0.5f);
  Frame();
  EXPECT_EQ(right->pointerPress.CapturedPointer(), 0) << "not the active pointer";
  m_record.Take();

  right->SetMultiTouch(true);
  Lift(4);
  Frame();
  Frame();
  Touch(4, 0.8f, 0.5f);
  Frame();
  EXPECT_EQ(right->pointerPress.CapturedPointer(), 5);
}

TEST_F(DialogFrame, ATextInputRequestReleasesEveryCapturedPointer) {
  sKernelHooks saved = m_kernel->Hooks();
  InstallDialogKernelHooks(m_kernel);
  CaptureDialogPointer(2);
  CaptureDialogPointer(5);
  testing::internal::CaptureStdout();
  RequestTextInput("name", "field", "", 0, "OK", "name_");
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(CapturedPointers().empty());
  SetDialogPointerRelease(nullptr);
  m_kernel->Hooks() = saved;
}

TEST_F(DialogFrame, DisablingAPressedControlReportsEveryFrameAndPressesNothing) {
  cClickable* button = AddClickable("button", {0.4f, 0.4f, 0.6f, 0.6f});
  Touch(3, 0.5f, 0.5f);
  Frame();
  m_record.Take();
  TakeEvents();
  button->visibility.SetEnabledQuietly(false);
  Frame();
  Frame();
  EXPECT_EQ(m_record.Take(), (Lines{"button:enable=off", "button:enable=off"}));
  EXPECT_EQ(TakeEvents(), "");
}

TEST_F(DialogFrame, HitRectangleGrowsAboutItsCentre) {
  cClickable* button = AddClickable("button", {0.4f, 0.4f, 0.6f, 0.6f});
  RunDialogLayoutPass(m_root);
  button->SetHitboxScale(2.0f);
  ExpectRect(button->GetHitRect(), {0.2f, 0.2f, 0.8f, 0.8f}, "hit box scale 2");
  EXPECT_TRUE(button->IsOpaqueAt({0.5f, 0.5f})) << "no picture: opaque";
}

// A 2 x 1 picture, 32-bit TGA: alpha 128 on the left, 129 on the right.
std::vector<uint8_t> TwoTexelTga() {
  std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0x28};
  for (uint8_t alpha : {128, 129}) {
    for (uint8_t byte : {uint8_t{10}, uint8_t{20}, uint8_t{30}, alpha}) tga.push_back(byte);
  }
  return tga;
}

TEST_F(DialogFrame, OpaqueWhereThePictureHasAlphaAbove128) {
  cFileMan_MemData::RegisterCopy("texture/halves.tga", TwoTexelTga());
  ASSERT_NE(m_kernel->m_manTexture->Get("texture/", "halves", 2, MANAGER_STATIC, false), nullptr);
  cClickable* image = AddClickable("image", {0.0f, 0.0f, 1.0f, 1.0f});
  image->SetTextureDimension("halves", 1.0f);
  image->SetDimension(0.2f, 0.4f, 1.0f, 1.0f);
  RunDialogLayoutPass(m_root);
  const sDialogRect& r = image->GetBaseRect();
  float middle = (r.top + r.bottom) * 0.5f;
  EXPECT_FALSE(image->IsOpaqueAt({r.left + r.Width() * 0.25f, middle})) << "alpha 128";
  EXPECT_TRUE(image->IsOpaqueAt({r.left + r.Width() * 0.75f, middle})) << "alpha 129";
  image->SetTextureDimension("missing", 1.0f);
  EXPECT_TRUE(image->IsOpaqueAt({r.left, middle})) << "no picture found: opaque";
  cFileMan_MemData::Unregister("texture/halves.tga");
}

TEST_F(DialogFrame, QueuedEventsChainAndSetThisDialog) {
  std::vector<std::string> seen;
  cDialogBase* first = AddTo(m_panel, "first");
  cDialogBase* second = AddTo(m_panel, "second");
  first->AddEvent("one", new cChainScript(first, "two", &seen));
  first->AddEvent("two", new cChainScript(first, nullptr, &seen));
  second->AddEvent("one", new cChainScript(second, nullptr, &seen));
  first->QueueEvent("one");
  second->QueueEvent("one");
  RunQueuedDialogEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "first"}))
      << "the queued second event runs in the same call";
  EXPECT_EQ(m_kernel->m_variableTable->Get("thisDialog")->GetString(), "first");

  GlobalDialogScripts()["shared"] = first->FindEvent("two");
  EXPECT_EQ(FindDialogScript("first::one"), first->FindEvent("one"));
  EXPECT_EQ(FindDialogScript("shared"), first->FindEvent("two"));
  EXPECT_EQ(FindDialogScript("first::"), nullptr);
  EXPECT_EQ(FindDialogScript("first"), nullptr);
  EXPECT_EQ(FindDialogScript("missing::one"), nullptr);
  m_panel->RemoveChild(first);
  delete first;
  EXPECT_EQ(FindDialogScript("shared"), nullptr) << "a deleted control's scripts are not callable";
}

TEST_F(DialogFrame, PostedCallbacksRunAfterTheCorePassAndPausingStopsTheUpdate) {
  std::vector<std::string> order;
  PostDialogCallback([&] {
    order.push_back("first");
    PostDialogCallback([&] { order.push_back("posted meanwhile"); });
  });
  Frame();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "posted meanwhile"}));
  EXPECT_TRUE(PostUpdateCallbacks().empty());

  // A kernel of its own carries the switch, so the process kernel keeps its
  // command line.
  cXKernel debugKernel;
  debugKernel.AddArgument("-debug");
  debugKernel.m_controll = m_kernel->m_controll;
  debugKernel.m_variableTable = m_kernel->m_variableTable;
  debugKernel.m_d3d = m_kernel->m_d3d;
  GetDialogFrameworkSettings().kernel = &debugKernel;
  cDialogBase* control = AddTo(m_panel, "late");
  control->MarkDirty();  // adding alone marks nothing above the child
  m_kernel->m_controll->QueueKey(298);
  Frame();
  EXPECT_TRUE(DialogsPaused());
  EXPECT_NE(control->flags, 0u) << "paused before the layout";
  Frame();
  EXPECT_TRUE(DialogsPaused()) << "a held key does not toggle again";
  DialogsPaused() = false;
  Frame();
  EXPECT_EQ(control->flags, 0u);
  GetDialogFrameworkSettings().kernel = nullptr;
  debugKernel.m_controll = nullptr;
  debugKernel.m_variableTable = nullptr;
  debugKernel.m_d3d = nullptr;
}

}  // namespace
}  // namespace zqv
