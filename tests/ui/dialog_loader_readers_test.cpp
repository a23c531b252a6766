// The element readers: every control element's own attributes against one
// table per reader group, the orders that decide a value when attributes
// meet, the selections and joins that wait for the whole file, and the
// readers that place children somewhere of their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fs/language.h"
#include "loader_fixture.h"
#include "support/log_capture.h"
#include "ui/controls/dialog_border.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_checkbox.h"
#include "ui/controls/dialog_container.h"
#include "ui/controls/dialog_dyn_button.h"
#include "ui/controls/dialog_grid.h"
#include "ui/controls/dialog_hit_box.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_joystick.h"
#include "ui/controls/dialog_pager.h"
#include "ui/controls/dialog_particle.h"
#include "ui/controls/dialog_progress_bar.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_roller.h"
#include "ui/controls/dialog_scrollbar.h"
#include "ui/controls/dialog_scroller.h"
#include "ui/controls/dialog_selecter.h"
#include "ui/controls/dialog_slider.h"
#include "ui/controls/dialog_slider_button.h"
#include "ui/controls/dialog_text.h"
#include "ui/controls/dialog_text_box.h"
#include "ui/controls/dialog_text_scroller.h"
#include "ui/dialog_events.h"
#include "ui/dialog_values.h"

namespace zqv {
namespace {

using DialogReaderTest = DialogLoaderFixture;

// One attribute of one element and the field it must set, read as text.
struct sAttributeCase {
  const char* tag;
  const char* attributes;
  std::function<std::string(cDialogBase*)> field;
  const char* expected;
};

std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", value);
  return text;
}
std::string Rgba(const sDialogColor& c) { return Num(c.r) + "," + Num(c.g) + "," + Num(c.b) + "," + Num(c.a); }
std::string Rect(const sDialogRect& r) {
  return Num(r.left) + "," + Num(r.top) + "," + Num(r.right) + "," + Num(r.bottom);
}
std::string Utf8(const std::u16string& text) { return std::string(text.begin(), text.end()); }
template <class T>
T* As(cDialogBase* control) {
  auto* typed = dynamic_cast<T*>(control);
  if (typed == nullptr) throw std::runtime_error("control of another kind");
  return typed;
}

// Each case becomes one element "e<i>" of the menu; the whole set must load
// without a line of the loader's.
void CheckTable(const std::vector<sAttributeCase>& cases, const std::function<cDialog*(const std::string&)>& load) {
  std::string inside;
  for (size_t i = 0; i < cases.size(); ++i) {
    inside += "<" + std::string(cases[i].tag) + " name=\"e" + std::to_string(i) + "\" " + cases[i].attributes + "/>";
  }
  LogCapture log(LOG_INFO);
  cDialog* root = load(inside);
  ASSERT_NE(root, nullptr);
  const std::string lines = log.Take();
  EXPECT_EQ(lines.find("cDialogLoader"), std::string::npos) << lines;
  for (size_t i = 0; i < cases.size(); ++i) {
    cDialogBase* control = root->FindChild("m")->FindChild(("e" + std::to_string(i)).c_str());
    ASSERT_NE(control, nullptr) << cases[i].tag;
    std::string actual;
    try {
      actual = cases[i].field(control);
    } catch (const std::exception& error) {
      actual = error.what();
    }
    EXPECT_EQ(actual, cases[i].expected) << "<" << cases[i].tag << " " << cases[i].attributes << ">";
  }
}

TEST_F(DialogReaderTest, TextImageAndInputReadersSetTheirFields) {
  const float kLabelScale = 49.9f / 33.0f;
  const std::vector<sAttributeCase> cases = {
      // label
      {"label", "size=\"66\"",
       [](cDialogBase* c) { return Num(As<cDialogText>(c)->fontSize) + " " + Num(c->GetScale()); }, "66 2"},
      {"label", "controlCommand=\"0\"", [](cDialogBase* c) { return Num(As<cDialogText>(c)->controlCommand); }, "0"},
      {"label", "text=\"Hi\"", [](cDialogBase* c) { return Utf8(As<cDialogText>(c)->text); }, "Hi"},
      {"label", "textID=\"T2\" langID=\"T1\"", [](cDialogBase* c) { return As<cDialogText>(c)->textId; }, "T2"},
      {"label", "font=\"serif\"", [](cDialogBase* c) { return As<cDialogText>(c)->font; }, "serif"},
      {"label", "color=\"1,2,3,4\"", [](cDialogBase* c) { return Rgba(c->GetColor()); }, "1,2,3,4"},
      {"label", "isInteger=\" 3xyz\" isInverse=\"true\" isWrap=\"True\" isWrapScroll=\"1\"",
       [](cDialogBase* c) {
         auto* t = As<cDialogText>(c);
         return Num(t->isInteger) + Num(t->isInverse) + Num(t->isWrap) + Num(t->isWrapScroll);
       },
       "1101"},
      {"label", "max=\" 5.5kg\" min=\"-2\"",
       [](cDialogBase* c) { return Num(As<cDialogText>(c)->max) + " " + Num(As<cDialogText>(c)->min); }, "5.5 -2"},
      // labelscroller
      {"labelscroller", "text=\"News\" speed=\"0.5\" vertical=\"1\" size=\"66\"",
       [](cDialogBase* c) {
         auto* s = As<cDialogTextScroller>(c);
         return Utf8(s->text) + " " + Num(s->speed) + " " + Num(s->vertical) + " " + Num(s->fontSize);
       },
       "News 0.5 1 33"},
      // textbox
      {"textbox", "defaultText=\"Type\" font=\"mono\" color=\"9,8,7,6\"",
       [](cDialogBase* c) {
         auto* b = As<cDialogTextBox>(c);
         return Utf8(b->GetLabel()->text) + " " + b->GetLabel()->font + " " + Rgba(b->GetColor());
       },
       "Type mono 9,8,7,6"},
      // image
      {"image", "flip=\"Horizontal\" blend=\"2\" flashingSpeed=\" 7\"",
       [](cDialogBase* c) {
         auto* i = As<cDialogImage>(c);
         return Num(i->flip) + " " + Num(i->blend) + " " + Num(i->flashingSpeed);
       },
       "0 1 7"},
      // button
      {"button", "texture=\"up\" secondaryTexture=\"down\" overlay=\"1\" pressEvent=\"true\"",
       [](cDialogBase* c) {
         auto* b = As<cDialogButton>(c);
         return std::string(b->GetTexture()) + " " + b->GetSecondaryTexture() + " " + Num(b->overlay) +
                Num(b->pressEvent) + " " + b->GetNormalImage()->GetTexture() + " " +
                b->GetSecondaryImage()->GetTexture();
       },
       "up down 11 up down"},
      {"button", "flip=\"vertical\" alphaCheck=\"1\" flashing=\"1\" flashingSpeed=\"9\" rotate=\"45\"",
       [](cDialogBase* c) {
         auto* b = As<cDialogButton>(c);
         cDialogImage* n = b->GetNormalImage();
         cDialogImage* s = b->GetSecondaryImage();
         return Num(n->flip) + Num(s->flip) + Num(n->alphaCheck) + Num(s->alphaCheck) + Num(n->flashing) +
                Num(s->flashing) + " " + Num(n->flashingSpeed) + " " + Num(n->rotation) + " " + Num(s->rotation);
       },
       "221110 9 45 0"},
      {"button", "text=\"A\" secondaryText=\"B\" controlCommand=\"0\" langID=\"L\"",
       [](cDialogBase* c) {
         auto* b = As<cDialogButton>(c);
         return Utf8(b->GetLabel()->text) + Utf8(b->GetSecondaryLabel()->text) + " " + b->GetLabel()->textId +
                b->GetSecondaryLabel()->textId + " " + Num(b->GetLabel()->controlCommand) +
                Num(b->GetSecondaryLabel()->controlCommand);
       },
       // The secondary text comes after the id and clears it.
       "AB L 00"},
      {"button", "text=\"A\" label=\"C\"",
       [](cDialogBase* c) {
         return Utf8(As<cDialogButton>(c)->GetLabel()->text) + Utf8(As<cDialogButton>(c)->GetSecondaryLabel()->text);
       },
       "CC"},
      {"button", "labelSize=\"49.9\"",
       [kLabelScale](cDialogBase* c) {
         auto* b = As<cDialogButton>(c);
         return Num(b->GetLabel()->fontSize) + " " + Num(b->GetSecondaryLabel()->fontSize) + " " +
                Num(b->GetLabel()->GetScale() == kLabelScale) + Num(b->GetSecondaryLabel()->GetScale() == kLabelScale);
       },
       "49 33 11"},
      {"button",
       "labelScale=\"2\" labelDimension=\"1,2,3,4\" color=\"1,1,1,1\" labelColor=\"5,6,7,8\" labelAlign=\"HCENTER\" "
       "labelSpriteLayer=\"4\"",
       [](cDialogBase* c) {
         auto* b = As<cDialogButton>(c);
         std::string out;
         for (cDialogText* t : {b->GetLabel(), b->GetSecondaryLabel()}) {
           out += Num(t->GetScale()) + " " + Rect(t->GetDimensionRect()) + " " + Rgba(t->GetColor()) + " " +
                  Num(t->GetAlign()) + " " + Num(t->GetSpriteLayer()) + ";";
         }
         return out;
       },
       "2 1,2,3,4 5,6,7,8 32 4;2 1,2,3,4 5,6,7,8 32 4;"},
      {"button",
       "secondaryLabel=\"S\" secondaryLabelScale=\"3\" secondaryLabelSize=\"40.7\" secondaryLabelDimension=\"0,0,2,2\" "
       "secondaryLabelColor=\"#0000FF\" secondaryLabelAlign=\"right\"",
       [](cDialogBase* c) {
         cDialogText* t = As<cDialogButton>(c)->GetSecondaryLabel();
         return Utf8(t->text) + " " + Num(t->GetScale()) + " " + Num(t->fontSize) + " " + Rect(t->GetDimensionRect()) +
                " " + Rgba(t->GetColor()) + " " + Num(t->GetAlign());
       },
       "S 3 40 0,0,2,2 0,0,255,255 2"},
      // dynbutton
      {"dynbutton",
       "textureDimension=\"makeVector(64,32)\" texture=\"edge\" textureColor=\"#00FF00\" text=\"Go\" pressEvent=\"1\"",
       [](cDialogBase* c) {
         auto* b = As<cDialogDynButton>(c);
         return Num(c->GetPixelSettings().width) + "x" + Num(c->GetPixelSettings().height) + " " + b->GetTexture() +
                " " + Rgba(b->GetNormalBorder()->GetColor()) + " " + Rgba(b->GetSecondaryBorder()->GetColor()) + " " +
                Utf8(b->GetSecondaryLabel()->text) + " " + Num(b->pressEvent);
       },
       "64x32 edge 0,255,0,255 0,255,0,255 Go 1"},
      // checkbox
      {"checkbox",
       "checkedTexture=\"on\" uncheckedTexture=\"off\" image=\"box\" checked=\"1\" checkable=\"0\" overlay=\"1\"",
       [](cDialogBase* c) {
         auto* b = As<cDialogCheckbox>(c);
         return b->GetCheckImage()->GetTexture() + " " + b->GetNotCheckImage()->GetTexture() + " " +
                b->GetImage()->GetTexture() + " " + Num(b->checked) + Num(b->checkable) + Num(b->overlay);
       },
       "on off box 101"},
      {"checkbox",
       "labelSize=\"66\" labelAlign=\"LEFT|VCENTER\" text=\"Sound\" langID=\"SND\" secondDimension=\"1,1,2,2\" "
       "labelColor=\"1,2,3\"",
       [](cDialogBase* c) {
         auto* b = As<cDialogCheckbox>(c);
         cDialogText* t = b->GetLabel();
         return Num(t->fontSize) + " " + Num(t->GetScale()) + " " + Num(t->GetAlign()) + " " + Utf8(t->text) + " " +
                t->textId + " " + Rect(b->GetCheckImage()->GetDimensionRect()) + " " + Rgba(t->GetColor());
       },
       "66 2 17 Sound SND 1,1,2,2 1,2,3,255"},
      // radiopanel, selecter
      {"radiopanel", "alwaysClick=\"1\" index=\"2\"",
       [](cDialogBase* c) {
         return Num(As<cDialogRadioPanel>(c)->alwaysClick) + " " + Num(As<cDialogRadioPanel>(c)->startIndex);
       },
       "1 2"},
      {"selecter", "index=\"1\" left=\"l\" right=\"r\" disabledLeft=\"dl\" disabledRight=\"dr\" text=\"Pick\"",
       [](cDialogBase* c) {
         auto* s = As<cDialogSelecter>(c);
         return Num(s->index) + " " + s->GetLeft()->GetTexture() + s->GetRight()->GetTexture() +
                s->GetDisabledLeft()->GetTexture() + s->GetDisabledRight()->GetTexture() + " " +
                Utf8(s->GetLabel()->text);
       },
       "1 lrdldr Pick"},
      // progressbar
      {"progressbar",
       "maxValue=\"4\" startValue=\"2\" texture=\"bg\" secondaryTexture=\"fg\" percentVisible=\"0\" fillType=\"right\" "
       "fontScale=\"1.5\"",
       [](cDialogBase* c) {
         auto* b = As<cDialogProgressBar>(c);
         return Num(b->maxValue) + " " + Num(b->value) + " " + b->GetBackground()->GetTexture() +
                b->GetForeground()->GetTexture() + " " + Num(b->percentVisible) + " " + Num(b->fillType) + " " +
                Num(b->GetLabel()->scaling.GetScaleFactor()) + Num(b->GetLabel2()->scaling.GetScaleFactor());
       },
       "4 2 bgfg 0 3 1.51.5"},
      {"progressbar", "fillType=\"UP\"", [](cDialogBase* c) { return Num(As<cDialogProgressBar>(c)->fillType); }, "0"},
      {"progressbar", "fillType=\"sideways\"", [](cDialogBase* c) { return Num(As<cDialogProgressBar>(c)->fillType); },
       "2"},
      // slider
      {"slider",
       "leftBallTexture=\"lb\" rightBallTexture=\"rb\" sliderBallTexture=\"knob\" lineTexture=\"line\" "
       "lineSecondaryTexture=\"fill\"",
       [](cDialogBase* c) {
         auto* s = As<cDialogSlider>(c);
         return s->GetLeftBall()->GetTexture() + s->GetRightBall()->GetTexture() + s->GetKnob()->GetTexture() +
                s->GetLineBackground()->GetTexture() + s->GetLineForeground()->GetTexture();
       },
       "lbrbknoblinefill"},
      {"slider",
       "isInteger=\"1\" skewed=\"1\" vertical=\"1\" isInverse=\"1\" stretch=\"1\" stepValue=\"0.5\" "
       "maskDistance=\"0.1,0.75\"",
       [](cDialogBase* c) {
         auto* s = As<cDialogSlider>(c);
         return Num(s->isInteger) + Num(s->skewed) + Num(s->vertical) + Num(s->isInverse) + Num(s->GetStretch()) + " " +
                Num(s->step) + " " + Num(s->maskStart) + " " + Num(s->maskEnd);
       },
       "11111 0.5 0.1 0.75"},
      // sliderbutton
      {"sliderbutton",
       "sliderBallTexture=\"kn\" sliderBallSecondaryTexture=\"kp\" lineTexture=\"tr\" lineSecondaryTexture=\"tb\"",
       [](cDialogBase* c) {
         auto* s = As<cDialogSliderButton>(c);
         return std::string(s->GetKnob()->GetTexture()) + s->GetKnob()->GetSecondaryTexture() +
                s->GetTrack()->GetForeground()->GetTexture() + s->GetTrack()->GetBackground()->GetTexture();
       },
       "knkptrtb"},
  };
  CheckTable(cases, [this](const std::string& inside) { return Load(Menu(inside)); });
}

TEST_F(DialogReaderTest, PlainLayoutAndContainerReadersSetTheirFields) {
  const std::vector<sAttributeCase> cases = {
      {"dialog", "stretch=\"2\"", [](cDialogBase* c) { return Num(c->GetStretch()); }, "1"},
      {"window", "textureDimension=\"makeVector(8,4)\"",
       [](cDialogBase* c) { return Num(c->GetPixelSettings().width) + "x" + Num(c->GetPixelSettings().height); },
       "8x4"},
      {"grid",
       "sortAlign=\"CENTER\" minSize=\"4\" borderSize=\"2.5\" resize=\"false\" textureDimension=\"makeVector(10,20)\"",
       [](cDialogBase* c) {
         auto* g = As<cDialogGrid>(c);
         return Num(g->sortAlign) + " " + Num(g->minSize) + " " + Num(g->borderSize) + " " + Num(g->resize) + " " +
                Num(c->GetPixelSettings().height);
       },
       "512 4 2.5 0 20"},
      {"pager", "max=\"5\"", [](cDialogBase* c) { return Num(As<cDialogPager>(c)->pageCount); }, "5"},
      {"container", "touchable=\"1\" speed=\"3\" effectType=\"FADE\" zoomDistance=\"0.5\" zoomScale=\"0.25\"",
       [](cDialogBase* c) {
         auto* k = As<cDialogContainer>(c);
         return Num(k->touchable) + " " + Num(k->speed) + " " + Num(k->effectType) + " " + Num(k->zoomDistance) + " " +
                Num(k->zoomScale);
       },
       "1 3 2 0.5 0.25"},
      {"container", "effectType=\"Harmonica\"", [](cDialogBase* c) { return Num(As<cDialogContainer>(c)->effectType); },
       "4"},
      {"container", "effectType=\"slide\"", [](cDialogBase* c) { return Num(As<cDialogContainer>(c)->effectType); },
       "0"},
      {"roller",
       "enablePlus=\"1\" scale=\"2\" fontScale=\"1.5\" alpha=\"128\" leftFix=\"0.1\" bug=\"0.2\" maxLength=\"300\" "
       "padding=\"0.3\" plusDimension=\"0,0.25\" selectedColor=\"#FF0000\" minusDimension=\"0,0.75\" "
       "background=\"wheel\"",
       [](cDialogBase* c) {
         auto* r = As<cDialogRollingScrollPanel>(c);
         return Num(r->enablePlus) + " " + Num(r->rollerScale) + Num(c->GetScale()) + " " +
                Num(c->scaling.GetScaleFactor()) + " " + Num(c->GetAlpha()) + " " + Num(r->leftFix) + " " +
                Num(r->verticalCorrection) + " " + Num(r->maxLength) + " " + Num(r->padding) + " " + Num(r->plusY) +
                " " + Rgba(r->selectedColor) + " " + Num(r->minusY) + " " + r->GetBackground()->GetTexture();
       },
       "1 22 1.5 128 0.1 0.2 44 0.3 0.25 255,0,0,255 0.75 wheel"},
      {"scroller", "snapToGrid=\"0\"", [](cDialogBase* c) { return Num(As<cDialogScroller>(c)->snapToGrid); }, "0"},
      {"scrollbar",
       "border=\"0.1,0.2,0.3,0.4\" lineTexture=\"ln\" lineSecondaryTexture=\"lf\" sliderBallTexture=\"ball\"",
       [](cDialogBase* c) {
         auto* b = As<cDialogScrollbar>(c);
         cDialogSlider* s = b->GetSlider();
         return Rect(b->border) + " " + s->GetLineBackground()->GetTexture() + s->GetLineForeground()->GetTexture() +
                s->GetKnob()->GetTexture();
       },
       "0.1,0.2,0.3,0.4 lnlfball"},
      {"highscore", "", [](cDialogBase* c) { return Num(c->GetType()); }, "12"},
      {"hitbox", "press=\"0\"", [](cDialogBase* c) { return Num(As<cDialogHitBox>(c)->triggerMask); }, "4"},
      {"joystick", "frame=\"ring\" button=\"cap\"",
       [](cDialogBase* c) {
         return As<cDialogJoystick>(c)->GetFrame()->GetTexture() + As<cDialogJoystick>(c)->GetButton()->GetTexture();
       },
       "ringcap"},
      {"particle", "texture=\"spark\"",
       [](cDialogBase* c) {
         auto* p = As<cDialogParticle>(c);
         return std::string(p->GetTexture()) + " " + p->GetParticles().front().image->GetTexture();
       },
       "spark spark"},
      {"border", "texture=\"frame\" type=\"OPEN|center\"",
       [](cDialogBase* c) {
         return std::string(As<cDialogBorder>(c)->GetTexture()) + " " + Num(As<cDialogBorder>(c)->borderType);
       },
       "frame 10"},
      {"border", "type=\"round\"", [](cDialogBase* c) { return Num(As<cDialogBorder>(c)->borderType); }, "4"},
  };
  CheckTable(cases, [this](const std::string& inside) { return Load(Menu(inside)); });
}

TEST_F(DialogReaderTest, WhereAttributesMeetTheLaterOrTheRangeDecides) {
  cDialog* root =
      Load(Menu("<image name=\"twin\" dimension=\"0,0,0.5,0.5\"/><image name=\"twin\" alpha=\"7\"/>"
                "<dialog name=\"big\" scale=\"2\"><label name=\"inherits\"/></dialog>"
                "<slider name=\"s\" startValue=\"50\" minValue=\"1\" maxValue=\"5\"/>"
                "<slider name=\"low\" startValue=\"-3\" minValue=\"1\" maxValue=\"5\"/>"
                "<button name=\"b\" texture=\"t\" secondaryTexture=\"u\"><image name=\"inner\"/></button>"
                "<image name=\"hl\" selectImage=\"first\" selectBorder=\"second\"/>"));
  ASSERT_NE(root, nullptr);
  cDialogBase* menu = root->FindChild("m");
  EXPECT_EQ(ChildNames(menu), (std::vector<std::string>{"twin", "big", "s", "low", "b", "hl"}));
  EXPECT_EQ(FindDialog("twin")->GetAlpha(), 7.0f);
  ExpectRect(FindDialog("twin")->GetDimensionRect(), {0.0f, 0.0f, 0.5f, 0.5f}, "the first element's dimension stays");
  EXPECT_EQ(As<cDialogText>(FindDialog("inherits"))->fontSize, 66) << "33 times the scale in the tree";
  EXPECT_EQ(As<cDialogSlider>(FindDialog("s"))->GetValue(), 5.0f) << "clamped to the range of the same element";
  EXPECT_EQ(As<cDialogSlider>(FindDialog("low"))->GetValue(), 1.0f);
  auto* button = As<cDialogButton>(FindDialog("b"));
  EXPECT_TRUE(button->IsNormalLook());
  EXPECT_TRUE(button->GetLabel()->IsVisible());
  EXPECT_FALSE(button->GetSecondaryLabel()->IsVisible());
  EXPECT_EQ(button->GetChildCount(), 5) << "the element's children after the inner controls";
  cDialogBase* highlighted = FindDialog("hl");
  ASSERT_NE(highlighted->selectKey.Highlight(), nullptr);
  EXPECT_EQ(highlighted->selectKey.Highlight()->GetType(), DIALOG_TYPE_IMAGE) << "the first mode stays";
  EXPECT_TRUE(highlighted->selectKey.HighlightIsImage());
  EXPECT_EQ(As<cDialogImage>(highlighted->selectKey.Highlight())->GetTexture(), "second")
      << "the other mode's picture goes to it";
}

TEST_F(DialogReaderTest, SelectionsAndJoinsWaitForTheWholeFile) {
  cDialog* root = Load(Menu(
      "<radiopanel name=\"panel\" index=\"1\"><events><event name=\"onValueChanged\">panelChanged = "
      "panelChanged+1</event></events></radiopanel>"
      "<checkbox name=\"c1\" link=\"panel\" checked=\"0\"/>"
      "<checkbox name=\"c2\" link=\"panel\" checked=\"1\"/>"
      "<checkbox name=\"c3\" link=\"panel\"/>"
      "<radiopanel name=\"solo\"/><checkbox name=\"l1\" link=\"solo\"/><checkbox name=\"l2\" link=\"solo\" "
      "checked=\"1\"/>"
      "<checkbox name=\"stray\" link=\"nothing\"/>"
      "<checkbox name=\"wrong\" link=\"m\"/>"
      "<radiopanel name=\"bare\"><checkbox name=\"k0\" checked=\"1\"/><checkbox name=\"k1\" checked=\"1\"/>"
      "<events><event name=\"onValueChanged\">bareChanged = bareChanged+1</event></events></radiopanel>"
      "<container name=\"pages\"><dialog name=\"holder\"><dialog name=\"p0\"/><dialog "
      "name=\"p1\"/></dialog></container>"
      "<container name=\"second\" index=\"1\"><dialog><dialog name=\"q0\"/><dialog name=\"q1\"/></dialog></container>"
      "<roller name=\"wheel\" index=\"2\"><items><for from=\"1\" to=\"3\"/><for from=\"5\" to=\"4\"/></items></roller>"
      "<roller name=\"listed\" index=\"9\"><items><entry text=\"a\"/><entry/><entry text=\"b\"/></items></roller>"));
  ASSERT_NE(root, nullptr);

  auto* panel = As<cDialogRadioPanel>(FindDialog("panel"));
  ASSERT_EQ(panel->GetLinkedEntries().size(), 3u);
  EXPECT_EQ(panel->GetIndex(), 1) << "joined from later in the file, still selected";
  EXPECT_FALSE(As<cDialogCheckbox>(FindDialog("c1"))->IsChecked());
  EXPECT_TRUE(As<cDialogCheckbox>(FindDialog("c2"))->IsChecked());
  EXPECT_FALSE(As<cDialogCheckbox>(FindDialog("c3"))->IsChecked());
  EXPECT_EQ(As<cDialogCheckbox>(FindDialog("c1"))->GetLinkTarget(), panel);
  EXPECT_GE(Var("panelChanged"), 1.0f);
  EXPECT_TRUE(As<cDialogCheckbox>(FindDialog("l1"))->IsChecked()) << "the first to join an empty panel";
  EXPECT_FALSE(As<cDialogCheckbox>(FindDialog("l2"))->IsChecked()) << "later ones are not, whatever they said";
  EXPECT_EQ(As<cDialogRadioPanel>(FindDialog("solo"))->GetIndex(), 0);
  EXPECT_EQ(As<cDialogCheckbox>(FindDialog("stray"))->GetLinkTarget(), nullptr);
  EXPECT_EQ(As<cDialogCheckbox>(FindDialog("stray"))->GetLinkName(), "nothing") << "kept for the update to find";
  EXPECT_EQ(As<cDialogCheckbox>(FindDialog("wrong"))->GetLinkTarget(), nullptr);

  auto* bare = As<cDialogRadioPanel>(FindDialog("bare"));
  EXPECT_EQ(bare->GetIndex(), 0);
  EXPECT_TRUE(As<cDialogCheckbox>(FindDialog("k0"))->IsChecked());
  EXPECT_FALSE(As<cDialogCheckbox>(FindDialog("k1"))->IsChecked());
  EXPECT_EQ(Var("bareChanged"), 1.0f) << "selecting index 0 without \"index\" queues onValueChanged";

  EXPECT_EQ(As<cDialogContainer>(FindDialog("pages"))->index, 0);
  EXPECT_TRUE(FindDialog("p0")->IsVisible());
  EXPECT_FALSE(FindDialog("p1")->IsVisible());
  EXPECT_EQ(As<cDialogContainer>(FindDialog("second"))->index, 1);

  auto* wheel = As<cDialogRollingScrollPanel>(FindDialog("wheel"));
  EXPECT_EQ(wheel->items, (std::vector<std::string>{"1", "2", "3"})) << "5 to 4 adds nothing";
  EXPECT_EQ(wheel->GetIndex(), 2);
  auto* listed = As<cDialogRollingScrollPanel>(FindDialog("listed"));
  EXPECT_EQ(listed->items, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(listed->GetIndex(), 0) << "an index past the items is ignored";
}

TEST_F(DialogReaderTest, ReadersThatPlaceChildrenTheirOwnWay) {
  LogCapture log(LOG_WARNING);
  cDialog* root =
      Load(Menu("<scrollbar name=\"bar\"><image name=\"row1\"/><image name=\"row2\"/></scrollbar>"
                "<hitbox name=\"hits\" press=\"1\">"
                "<area dimension=\"0.1,0.1,0.2,0.2\" message=\"left\"/><area message=\"none\"/><image name=\"pic\" "
                "dimension=\"0,0,1,1\"/>"
                "</hitbox>"
                "<dialog name=\"d\"><items><entry text=\"x\"/></items></dialog>"
                "<roller name=\"r\"><dialog name=\"inner\"><items><entry text=\"y\"/></items></dialog></roller>"));
  ASSERT_NE(root, nullptr);
  auto* bar = As<cDialogScrollbar>(FindDialog("bar"));
  ASSERT_EQ(bar->GetChildCount(), 2);
  cDialogBase* content = bar->GetContent();
  EXPECT_EQ(FindDialog("row1")->GetParent(), content);
  EXPECT_EQ(content->GetType(), DIALOG_TYPE_DIALOG);
  EXPECT_EQ(FindDialog(content->GetName()), nullptr) << "not registered";
  ExpectRect(content->GetDimensionRect(), {0.0f, 0.0f, 1.0f, 1.0f}, "content");
  EXPECT_EQ(content->GetAlign(), DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP);

  auto* hits = As<cDialogHitBox>(FindDialog("hits"));
  ASSERT_EQ(hits->GetAreaCount(), 3) << "every child element is an area";
  ExpectRect(hits->areas[0], {0.1f, 0.1f, 0.2f, 0.2f}, "area 0");
  ExpectRect(hits->areas[1], {0.0f, 0.0f, 0.0f, 0.0f}, "an area without dimension");
  EXPECT_STREQ(hits->messages[1].Get(), "none");
  EXPECT_EQ(hits->triggerMask, cDialogHitBox::kWentDown);
  EXPECT_EQ(FindDialog("pic")->GetParent(), hits) << "and each is read as a control as well";
  EXPECT_TRUE(As<cDialogRollingScrollPanel>(FindDialog("r"))->items.empty()) << "items only directly in a roller";

  const std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "cDialogLoader]INVALID ELEMENT: area"), 2u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "INVALID ELEMENT"), 2u) << lines;
}

TEST_F(DialogReaderTest, PlainDialogConstructors) {
  cDialog unnamed;
  EXPECT_EQ(unnamed.GetName(), nullptr);
  cDialog numbered(7);
  EXPECT_EQ(numbered.GetName(), nullptr);
  cDialog named(3, "n");
  EXPECT_STREQ(named.GetName(), "n");
  cDialog generated(3, nullptr);
  ASSERT_NE(generated.GetName(), nullptr);
  EXPECT_NE(std::string(generated.GetName()), "");
  for (cDialog* dialog : {&unnamed, &numbered, &named, &generated}) {
    EXPECT_EQ(dialog->GetType(), DIALOG_TYPE_DIALOG);
    EXPECT_EQ(dialog->Update(0.1f), 0);
  }
}

}  // namespace
}  // namespace zqv
