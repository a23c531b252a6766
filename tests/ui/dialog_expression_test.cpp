// The expression built-ins that reach controls, effects, scripts, screens
// and textures, run as a script would run them.
#include "ui/builtins/dialog_expression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs/language.h"
#include "kernel/event_control.h"
#include "support/log_capture.h"
#include "support/recording_screen.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_checkbox.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_roller.h"
#include "ui/dialog_effects.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

using Node = ArithmeticExpressionNode;

// Accepts every property it is handed and notes its name, kind and value.
class cRecordingControl : public cDialog {
 public:
  using cDialog::cDialog;
  bool SetProperty(const std::string& property, const void* value, int32_t kind) override {
    std::string seen = property + " " + std::to_string(kind) + " ";
    if (kind == DIALOG_PROPERTY_TEXT) {
      seen += static_cast<const char*>(value);
    } else if (kind == DIALOG_PROPERTY_NUMBER) {
      seen += std::to_string(static_cast<int>(*static_cast<const float*>(value)));
    } else if (kind == DIALOG_PROPERTY_VECTOR) {
      const float* v = static_cast<const float*>(value);
      for (int i = 0; i < 4; ++i) seen += std::to_string(static_cast<int>(v[i])) + (i < 3 ? "," : "");
    }
    properties.push_back(seen);
    return property != "refused";
  }
  std::vector<std::string> properties;
};

class DialogExpression : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    RegisterDialogExpressionBuiltins();
  }
  static Node Eval(const std::string& text) {
    ArithmeticExpression expression(text);
    Node result;
    expression.Solve(result);
    ArithmeticExpression::ResolveVariable(result);
    return result;
  }
  static double Number(const std::string& text) {
    Node result = Eval(text);
    EXPECT_TRUE(result.isNumber) << text;
    return result.value;
  }
  static std::string Text(const std::string& text) { return Eval(text).text; }
};

TEST_F(DialogExpression, ControlProperties) {
  cDialog* parent = AddTo<cDialog>(m_root, "parent");
  cDialog* panel = AddTo<cDialog>(parent, "panel");
  parent->SetVisible(false, false);
  auto* b = AddTo<cDialog>(m_root, "b");
  AddTo<cDialogCheckbox>(m_root, "slider1");
  auto* rec = AddTo<cRecordingControl>(m_root, "rec");
  LogCapture log(LOG_ERROR);

  EXPECT_EQ(Number("getControl('panel','visible')"), 0.0) << "a hidden parent hides it";
  EXPECT_EQ(Number("getControl('panel','visibleOriginal')"), 1.0);
  EXPECT_TRUE(panel->IsVisible());
  EXPECT_EQ(Number("setControl('b','visible',2)"), 1.0);
  EXPECT_FALSE(b->IsVisible()) << "only the number 1 is true";
  EXPECT_EQ(Number("setControl('b','clip',[0,0])"), 0.0) << "a 2-vector is no clip";
  EXPECT_EQ(Number("setControl('b','clip',[0,0.1,1,0.9])"), 1.0);

  EXPECT_EQ(Number("setControl('b','color','255,0,0')"), 1.0);
  const sDialogColor fromText = b->GetWorldColor();
  b->SetColor(sDialogColor{});
  EXPECT_EQ(Number("setControl('b','color',[255,0,0,255])"), 1.0);
  const sDialogColor fromVector = b->GetWorldColor();
  EXPECT_EQ((std::vector<float>{fromText.r, fromText.g, fromText.b, fromText.a}),
            (std::vector<float>{fromVector.r, fromVector.g, fromVector.b, fromVector.a}));
  EXPECT_EQ(fromVector.g, 0.0f);
  Node color = Eval("getControl('b','color')");
  EXPECT_TRUE(color.isVector);
  EXPECT_EQ(color.vector.x, 255.0f);

  EXPECT_TRUE(Eval("getControl('slider1','value')").IsEmpty()) << "a checkbox has no slider value";
  EXPECT_TRUE(Eval("getControl('nosuch','scale')").IsEmpty());
  EXPECT_EQ(Number("setControl('nosuch','scale',1)"), 0.0);
  EXPECT_EQ(Number("setControl('b','scale',2)+getControl('b','scale')"), 3.0);

  // Names the table does not hold go to the control's own setter.
  EXPECT_EQ(Number("setControl('rec','speed',3)"), 1.0);
  EXPECT_EQ(Number("setControl('rec','word','text')"), 1.0);
  EXPECT_EQ(Number("setControl('rec','point',[1,2])"), 1.0);
  EXPECT_EQ(Number("setControl('rec','refused',1)"), 0.0);
  EXPECT_EQ(rec->properties, (std::vector<std::string>{"speed 4 3", "word 6 text", "point 2 1,2,0,0", "refused 4 1"}));

  const std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "FATAL][ArithmeticExpression]b control has no clip property!"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "FATAL][ArithmeticExpression]slider1 control has no value property!"), 1u);
  EXPECT_EQ(LogCapture::Count(lines, "FATAL][ArithmeticExpression]control is null!"), 1u);
  EXPECT_EQ(LogCapture::Count(lines, "ERROR][ArithmeticExpression]EXPRESSION ERROR: control doesnt exist(nosuch) "),
            1u);
  EXPECT_EQ(LogCapture::Count(lines, "rec control has no refused property!"), 1u);
}

TEST_F(DialogExpression, ControlEffects) {
  cDialogBase* logo = AddTo<cDialog>(m_root, "logo");
  cDialogBase* gone = AddTo<cDialog>(m_root, "gone");
  gone->SetVisible(false, false);
  cDialogBase* faded = AddTo<cDialog>(m_root, "faded");
  cDialogBase* box = AddTo<cDialog>(m_root, "box");
  cDialogImage* wheel = AddTo<cDialogImage>(m_root, "wheel");
  cDialogBase* anim = AddTo<cDialog>(m_root, "anim");
  cDialogEffects& effects = DialogEffects();
  LogCapture log(LOG_ERROR);

  EXPECT_EQ(Number("setControlEffect('logo','visible',0)"), 1.0);
  auto* fade = static_cast<sFadeEffect*>(effects.Get(logo, "visible"));
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->speed, 1.0f);
  EXPECT_EQ(fade->count, 1);
  EXPECT_EQ(Number("setControlEffect('gone','visible',0)"), 0.0) << "nothing to fade";

  EXPECT_EQ(Number("setControlEffect('faded','alpha',0.5,4)"), 1.0);
  fade = static_cast<sFadeEffect*>(effects.Get(faded, "visible"));
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->target, 127.5f);
  EXPECT_EQ(fade->speed, 1.0f) << "the speed is not used";

  EXPECT_EQ(Number("setControlEffect('box','dimension',[0,0],[0.5,0.5],2,1,'done')"), 1.0);
  auto* path = static_cast<sPathEffect*>(effects.Get(box, "dimension"));
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->points.size(), 2u);
  EXPECT_EQ(path->points[1].x, 0.5f);
  EXPECT_EQ(path->speed, 2.0f);
  EXPECT_EQ(path->count, 1);
  EXPECT_EQ(path->callback, "done");
  effects.Remove(box, "dimension");
  EXPECT_EQ(Number("setControlEffect('box','dimension',[0,0,1,1])"), 0.0) << "a 4-vector is no keyframe";
  EXPECT_FALSE(effects.Has(box, "dimension"));

  EXPECT_EQ(Number("setControlEffect('wheel','rotate',[0,0],[90,0])"), 1.0);
  auto* rotation = static_cast<sRotateEffect*>(effects.Get(wheel, "rotate"));
  ASSERT_NE(rotation, nullptr);
  EXPECT_EQ(rotation->angles, (std::vector<float>{0.0f, 90.0f}));

  EXPECT_EQ(Number("setControlEffect('box','pulse',[0.9,1.1])"), 1.0);
  EXPECT_TRUE(effects.Has(box, "pulse"));
  EXPECT_EQ(Number("setControlEffect('box','clear','pulse')"), 1.0);
  EXPECT_FALSE(effects.Has(box, "pulse"));
  EXPECT_EQ(Number("1+setControlEffect('box','pulse')"), 0.0) << "two arguments: a usage error";

  // Frames 0 to 3, at one frame a second, ending at the first restart.
  EXPECT_EQ(Number("setControlEffect('anim','animation',[0,3],1,0)"), 1.0);
  effects.Update(1.0f);
  effects.Update(1.0f);
  EXPECT_EQ(Number("getControlEffect('anim','animation','currentFrame')"), 2.0);
  EXPECT_EQ(Number("getControlEffect('anim','animation','running')"), 1.0);
  for (int i = 0; i < 3; ++i) effects.Update(1.0f);
  EXPECT_FALSE(effects.Has(anim, "animation"));
  EXPECT_EQ(Number("getControlEffect('anim','animation','currentFrame')"), 0.0);
  EXPECT_EQ(Number("1+getControlEffect('anim','animation')"), 0.0) << "a usage error";

  const std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "ArithmeticExpression]gone control has no visible effect!"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "ArithmeticExpression]box control has no dimension effect!"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "ArithmeticExpression]EXPRESSION ERROR: effect doesnt exist(anim) "), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "setControlEffect must have +3 parameter"), 1u) << lines;
}

TEST_F(DialogExpression, ScriptsFocusAndEvents) {
  cDialogBase* menu = AddTo<cDialog>(m_root, "menu");
  NoteEvents(menu, {"onClick"});
  auto* button = AddTo<cDialogButton>(m_root, "b");
  NoteEvents(button, {"onClick", "onUp"});
  {
    LogCapture log(LOG_ERROR);
    EXPECT_EQ(Number("1+setKeyFocus()"), 0.0);
    EXPECT_EQ(Number("messageBox('m','t','ok','')"), 0.0);
    EXPECT_EQ(Number("1+eventCallback('b','TAP')"), 0.0);
    const std::string lines = log.Take();
    EXPECT_EQ(LogCapture::Count(lines, "setKeyFocus must have 1 parameter(control)!"), 1u) << lines;
    EXPECT_EQ(LogCapture::Count(lines, "messageBox must have 6 parameter"), 1u) << lines;
    EXPECT_EQ(LogCapture::Count(lines, "eventCallback first 2 parameter must be text or variable!"), 1u) << lines;
  }
  LogCapture log(LOG_ERROR);
  Eval("call('menu::onClick',5)");
  EXPECT_EQ(TakeNotes(), (Lines{"menu.onClick"}));
  EXPECT_EQ(Number("_param1"), 5.0);
  EXPECT_TRUE(Eval("call('nosuch')").IsEmpty());
  Eval("callDirect('menu','onClick')");
  EXPECT_EQ(TakeNotes(), (Lines{"menu.onClick"}));
  EXPECT_EQ(Text("getDevice()"), "pc");
  Eval("eventCallback('b','CLICK')");
  RunQueuedDialogEvents();
  EXPECT_EQ(TakeNotes(), (Lines{"b.onClick", "b.onUp"})) << "a press and a release";
  EXPECT_EQ(log.Take().find("ArithmeticExpression"), std::string::npos) << "no line of their own";
  Eval("setKeyFocus('b')");
  EXPECT_EQ(KeyFocusOwner(), nullptr) << "the button takes no key focus without its setting";
  button->SetSelectKey(true, true);
  Eval("setKeyFocus('b')");
  EXPECT_EQ(KeyFocusOwner(), button);
}

TEST_F(DialogExpression, ScreensMovesAndSizes) {
  std::vector<std::string> seen;
  cXEventControl screens(m_kernel);
  m_kernel->m_eventControl = &screens;
  auto* game = new RecordingScreen("game", &seen);
  auto* other = new RecordingScreen("other", &seen);
  ASSERT_TRUE(screens.AddEntry(game));
  ASSERT_TRUE(screens.AddEntry(other));
  seen.clear();
  EXPECT_EQ(Number("sendMessage('game','pause')"), 1.0);
  EXPECT_EQ(Number("sendMessage('pause')"), 1.0);
  game->SetActive(false);
  EXPECT_EQ(Number("sendMessage('game','again')"), 1.0);
  EXPECT_EQ(seen, (std::vector<std::string>{"game.msg:pause", "game.msg:pause", "other.msg:pause"}));
  m_kernel->m_eventControl = nullptr;

  cDialog* first = AddTo<cDialog>(m_root, "first");
  cDialog* second = AddTo<cDialog>(m_root, "second");
  cDialog* item = AddTo<cDialog>(first, "item");
  Eval("move('item','second')");
  EXPECT_EQ(item->GetParent(), second);
  EXPECT_EQ(first->GetChildCount(), 0);
  EXPECT_EQ(FindDialog("item"), item);
  EXPECT_EQ(Number("1+move('item','nowhere')"), 0.0);

  // A trimmed item: 40 x 20 on the sheet, 64 x 32 before trimming.
  MakeTexture("sheet", 64, 64);
  const std::string xml =
      "<root version=\"4\"><texture id=\"sheet\" width=\"1024\" height=\"768\"/><items>"
      "<item name=\"trimmed\" x=\"0\" y=\"0\" width=\"40\" height=\"20\" realWidth=\"64\" realHeight=\"32\"/>"
      "</items></root>";
  AddFile("ui/sheet_atlas.xml", std::vector<uint8_t>(xml.begin(), xml.end()));
  m_kernel->m_manAtlasMap = new cManAtlasMap();
  ASSERT_NE(m_kernel->m_manAtlasMap->Load("ui/", "sheet_atlas", 0), nullptr);
  Node size = Eval("getTextureDimension('trimmed')");
  ASSERT_TRUE(size.isVector2);
  EXPECT_EQ(size.vector.x, 64.0f);
  EXPECT_EQ(size.vector.y, 32.0f);
  size = Eval("getTextureDimension('sheet')");
  EXPECT_EQ(size.vector.x, 64.0f) << "a texture by its own size";
  size = Eval("getTextureDimension('none')");
  EXPECT_EQ(size.vector.x + size.vector.y, 0.0f);
  size = Eval("getScreenSize()");
  EXPECT_EQ(size.vector.x, 1024.0f);
  EXPECT_EQ(Number("getScale()"), 1.0) << "wider than high";
  EXPECT_NEAR(Number("getScale(1,10)"), 1024.0 / 768.0, 1e-6);
  EXPECT_EQ(Number("getScale(0.5,2)"), 2.0) << "at most the second";

  GetCurrentLanguage()->SetText("expression_test_hello", "Hallo");
  EXPECT_EQ(Text("getLang('expression_test_hello')"), "Hallo");
  EXPECT_EQ(Text("getLang('expression_test_none')"), "");
}

TEST_F(DialogExpression, SoundPlaysOnTheChosenSource) {
  EnableClickSound();
  Eval("sound(-1,'click')");
  EXPECT_TRUE(ClickPlayed()) << "on a free source";
  Eval("sound(3,'click',0.5)");
  cHandle<cSoundSource> source = m_sound->GetSource(3);
  EXPECT_EQ(source->GetEffect().Get(), m_click.Get());
  EXPECT_EQ(source->GetVolume(), 0.5f);
  // Without a volume the source keeps its own; without a name nothing plays.
  Eval("sound(4,'click')");
  EXPECT_EQ(m_sound->GetSource(4)->GetEffect().Get(), m_click.Get());
  EXPECT_EQ(m_sound->GetSource(4)->GetVolume(), 1.0f);
  Eval("sound(5)");
  EXPECT_EQ(m_sound->GetSource(5)->GetEffect().Get(), nullptr);
}

TEST_F(DialogExpression, AWheelReadsItsIndexAndItemText) {
  auto* wheel = AddTo<cDialogRollingScrollPanel>(m_root, "wheel");
  EXPECT_EQ(Eval("getControl('wheel','indexItem')").text, "") << "no items";
  for (const char* item : {"Easy", "Normal", "Hard"}) wheel->AddItem(item);
  EXPECT_EQ(Number("setControl('wheel','index',2)"), 1.0);
  EXPECT_EQ(Number("getControl('wheel','index')"), 2.0);
  Node text = Eval("getControl('wheel','indexItem')");
  EXPECT_TRUE(text.isString);
  EXPECT_EQ(text.text, "Hard");
  EXPECT_TRUE(Eval("getControl('wheel','value')").IsEmpty());
}

}  // namespace
}  // namespace zqv
