// Templates copied into controls and cloned into plain dialogs, shared
// event scripts, and hostile dialog files (item formats, unknown tags,
// names reused by another kind) that must load cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs/language.h"
#include "loader_fixture.h"
#include "support/log_capture.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_roller.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_values.h"

namespace zqv {
namespace {

using DialogTemplateTest = DialogLoaderFixture;

std::string Utf8(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST_F(DialogTemplateTest, AControlCopiesItsPrototypeThenItsOwnAttributesOverride) {
  GetCurrentLanguage()->SetText("TEMPLATE_GREETING", "Hello");
  cDialog* root = Load(
      "<dialogs><templates>"
      "<t name=\"bigButton\"><button name=\"proto\" texture=\"up\" secondaryTexture=\"down\" overlay=\"1\" "
      "  dimension=\"0.1,0.2,0.3,0.4\" defaultColor=\"10,20,30,40\" align=\"RIGHT\" text=\"Proto\" "
      "  labelColor=\"1,2,3,4\" labelDimension=\"0,0,0.5,0.5\"/></t>"
      "<t name=\"picture\"><image name=\"protoImage\" texture=\"pic\" dimension=\"0.5,0.5,0.6,0.6\"/></t>"
      "<t name=\"greeting\"><label name=\"protoLabel\" textID=\"TEMPLATE_GREETING\"/></t>"
      "<t name=\"empty\"/>"
      "</templates><menu name=\"m\" align=\"BOTTOM\">"
      "<button name=\"b\" template=\"bigButton\" secondaryTexture=\"pressed\" labelColor=\"5,6,7,8\"/>"
      "<button name=\"plain\" template=\"picture\"/>"
      "<label name=\"l\" template=\"greeting\"/>"
      "<image name=\"none\" template=\"empty\"/>"
      "<button name=\"b\" template=\"bigButton\" overlay=\"0\"/>"
      "</menu></dialogs>");
  ASSERT_NE(root, nullptr);
  auto* button = dynamic_cast<cDialogButton*>(FindDialog("b"));
  ASSERT_NE(button, nullptr);
  EXPECT_STREQ(button->GetTexture(), "up");
  EXPECT_EQ(button->GetNormalImage()->GetTexture(), "up");
  EXPECT_STREQ(button->GetSecondaryTexture(), "pressed") << "its own attribute wins, and the template comes once";
  EXPECT_FALSE(button->GetOverlay()) << "the second element of the name";
  ExpectRect(button->GetDimensionRect(), {0.1f, 0.2f, 0.3f, 0.4f}, "dimension");
  EXPECT_EQ(button->GetColor().g, 20.0f);
  EXPECT_EQ(button->GetAlign(), DIALOG_ALIGN_RIGHT) << "a templated control keeps the template's alignment";
  for (cDialogText* label : {button->GetLabel(), button->GetSecondaryLabel()}) {
    EXPECT_EQ(Utf8(label->text), "Proto");
    EXPECT_TRUE(label->textId.empty());
    ExpectRect(label->GetDimensionRect(), {0.0f, 0.0f, 0.5f, 0.5f}, "label dimension");
    EXPECT_EQ(label->GetColor().r, 5.0f) << "its own label colour";
  }

  cDialogBase* plain = FindDialog("plain");
  ExpectRect(plain->GetDimensionRect(), {0.0f, 0.0f, 1.0f, 1.0f}, "an image prototype gives a button nothing");
  EXPECT_EQ(dynamic_cast<cDialogButton*>(plain)->GetTexture(), nullptr);
  EXPECT_EQ(plain->GetAlign(), DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP);

  auto* label = dynamic_cast<cDialogText*>(FindDialog("l"));
  GetCurrentLanguage()->SetText("TEMPLATE_GREETING", "Goodbye");
  EXPECT_EQ(Utf8(label->GetDisplayText()), "Hello") << "the text of load time, as a literal";
  EXPECT_TRUE(label->textId.empty());

  EXPECT_EQ(FindDialog("none")->GetAlign(), DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP) << "a template without children";
}

TEST_F(DialogTemplateTest, PlainDialogsCloneTheChildrenUnderPrefixedAndPostfixedNames) {
  cDialog* root = Load(
      "<dialogs><templates><t name=\"panelT\"><dialog name=\"proto\" selectImage=\"glow\">"
      "<label name=\"title\" text=\"Title\"/><button name=\"ok\" texture=\"okPic\"/><checkbox name=\"tick\"/>"
      "</dialog></t></templates><menu name=\"m\">"
      "<dialog name=\"a\"><dialog name=\"panel\" template=\"panelT\" templatePrefix=\"true\"/></dialog>"
      "<dialog name=\"b\"><dialog name=\"panel\" template=\"panelT\" templatePostfix=\"1\"/></dialog>"
      "<dialog name=\"c\"><dialog name=\"panel\" template=\"panelT\" templatePrefix=\"1\" templatePostfix=\"true\">"
      "  <label name=\"panel#titlepanel\" text=\"Own\"/></dialog></dialog>"
      "</menu></dialogs>");
  ASSERT_NE(root, nullptr);
  cDialogBase* menu = root->FindChild("m");
  struct Case {
    const char* holder;
    std::vector<std::string> names;
  };
  for (const Case& c : {Case{"a", {"panel#title", "panel#ok"}}, Case{"b", {"titlepanel", "okpanel"}},
                        Case{"c", {"panel#titlepanel", "panel#okpanel"}}}) {
    cDialogBase* panel = menu->FindChild(c.holder)->FindChild("panel");
    ASSERT_NE(panel, nullptr) << c.holder;
    ASSERT_NE(panel->selectKey.Highlight(), nullptr) << "the prototype's highlight, made once";
    std::vector<std::string> names;
    for (cDialogBase* child : panel->GetChildren()) {
      if (child != panel->selectKey.Highlight()) names.emplace_back(child->GetName());
    }
    EXPECT_EQ(names, c.names) << c.holder << ": the check box is not cloned";
    auto* ok = dynamic_cast<cDialogButton*>(panel->FindChild(c.names[1].c_str()));
    ASSERT_NE(ok, nullptr);
    EXPECT_STREQ(ok->GetTexture(), "okPic");
    EXPECT_EQ(FindDialog(c.names[1].c_str()), ok) << "clones are registered";
  }
  auto* title = dynamic_cast<cDialogText*>(menu->FindChild("c")->FindChild("panel")->FindChild("panel#titlepanel"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(Utf8(title->text), "Own") << "the element's own child is read after the clone";
}

TEST_F(DialogTemplateTest, AnOwnEventReplacesTheTemplatesAndTheOthersStayShared) {
  cDialog* root = Load(
      "<dialogs><templates><t name=\"clickT\"><button name=\"proto\"><events>"
      "<event name=\"onClick\">who = 1</event><event name=\"onUp\">upBy = 1</event>"
      "</events></button></t></templates><menu name=\"m\">"
      "<button name=\"b\" template=\"clickT\"><events><event name=\"onClick\">who = 2</event></events></button>"
      "</menu></dialogs>");
  ASSERT_NE(root, nullptr);
  cDialogBase* button = FindDialog("b");
  button->RunEvent("onClick");
  EXPECT_EQ(Var("who"), 2.0f);
  button->RunEvent("onUp");
  EXPECT_EQ(Var("upBy"), 1.0f);
  ASSERT_EQ(root->rootSet.Templates().size(), 1u) << "the root owns the templates";
  EXPECT_EQ(button->FindEvent("onUp"), root->rootSet.Templates()[0]->GetFirstChild()->FindEvent("onUp"));
  // The templates go after the children that share their scripts.
  delete root;
  EXPECT_EQ(FindDialog("b"), nullptr);
}

TEST_F(DialogTemplateTest, ItemFormatsOnlyWithOneIntegerConversion) {
  struct Case {
    const char* format;
    bool accepted;
  };
  const Case cases[] = {
      {"%d", true},    {"%05d", true}, {"%-3i", true}, {"%+x", true}, {"n%d%%", true}, {"%% %u", true},
      {"%%", false},   {"", false},    {"%s", false},  {"%n", false}, {"%d%d", false}, {"%ld", false},
      {"%.3d", false}, {"%*d", false}, {"%", false},   {"%5", false}, {"%s%n", false}, {"%d%", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSingleIntegerFormat(c.format), c.accepted) << c.format;
  EXPECT_EQ(FormatRollerEntry("%040d", 5).size(), 31u) << "bounded";
  EXPECT_EQ(FormatRollerEntry(nullptr, -4), "-4");
  LogCapture log(LOG_ERROR);
  EXPECT_EQ(FormatRollerEntry("%s%n", 12), "12");
  EXPECT_NE(log.Take().find("cDialogLoader"), std::string::npos);
}

TEST_F(DialogTemplateTest, HostileDialogFilesLoadWithLogLinesOnly) {
  LogCapture log(LOG_WARNING);
  cDialog* root =
      Load(Menu("<roller name=\"r\"><items>"
                "<for from=\"1\" to=\"2\" format=\"%s%n\"/><for from=\"7\" to=\"7\" format=\"%05d%%\"/>"
                "<for from=\"3\" to=\"3\" format=\"%d%d%d%d\"/><for from=\"0\" to=\"2000000000\"/>"
                "<for from=\"2147483647\" to=\"2147483647\" format=\"%999999d\"/>"
                "</items></roller>"
                "<bogus><button name=\"inside\"/></bogus>"
                "<image name=\"dup\"/><button name=\"dup\"><label name=\"lost\"/></button>"
                "<image name=\"dup\" alpha=\"3\"/>"
                "<weird><weirder/></weird>"));
  ASSERT_NE(root, nullptr);
  auto* roller = dynamic_cast<cDialogRollingScrollPanel*>(FindDialog("r"));
  ASSERT_NE(roller, nullptr);
  ASSERT_EQ(roller->items.size(), 5u);
  EXPECT_EQ(roller->items[0], "1");
  EXPECT_EQ(roller->items[1], "2");
  EXPECT_EQ(roller->items[2], "00007%");
  EXPECT_EQ(roller->items[3], "3");
  EXPECT_EQ(roller->items[4].size(), 31u);
  EXPECT_EQ(FindDialog("inside"), nullptr);
  EXPECT_EQ(FindDialog("lost"), nullptr);
  EXPECT_EQ(FindDialog("dup")->GetType(), DIALOG_TYPE_IMAGE);
  EXPECT_EQ(FindDialog("dup")->GetAlpha(), 3.0f) << "a later element of the right kind still reuses it";
  const std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "INVALID ELEMENT: bogus"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "INVALID ELEMENT: weird"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "INVALID ELEMENT"), 2u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "ERROR][       cDialogLoader]Element <button> reuses [dup] of another kind"), 1u)
      << lines;
  EXPECT_EQ(LogCapture::Count(lines, "is not one integer conversion"), 2u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "is too long"), 1u) << lines;
}

}  // namespace
}  // namespace zqv
