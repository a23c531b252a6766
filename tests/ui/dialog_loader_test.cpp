// The dialog loader over dialog sets held in memory files: the root and its
// settings, the "load" section, the element dispatch with "external" and
// "events", the common attributes and reuse by name, and the event scripts
// read into controls.
#include "ui/files/dialog_loader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "loader_fixture.h"
#include "support/log_capture.h"
#include "ui/controls/dialog_checkbox.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_slider.h"
#include "ui/dialog_values.h"

namespace zqv {
namespace {

using DialogLoaderTest = DialogLoaderFixture;

TEST_F(DialogLoaderTest, ABareRootAndTheSettingsALoadResetsOrKeeps) {
  sDialogFrameworkSettings& settings = GetDialogFrameworkSettings();
  settings.ratioKeep = true;
  settings.newStyle = true;
  settings.alphaType = 3;
  settings.referenceSize = {800.0f, 600.0f};
  settings.useAtlas = true;
  const size_t before = TopLevelDialogs().size();
  cDialog* root = Load("<dialogs useAtlas=\"false\"/>");
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->GetName(), "menu");
  EXPECT_EQ(root->GetOwnShaderName(), "standard");
  EXPECT_STREQ(root->GetTag(), "set");
  EXPECT_EQ(root->GetChildCount(), 0);
  EXPECT_FALSE(root->IsSeparated());
  EXPECT_FALSE(settings.ratioKeep);
  EXPECT_FALSE(settings.newStyle);
  EXPECT_EQ(settings.alphaType, 3);
  EXPECT_EQ(settings.referenceSize.x, 800.0f);
  EXPECT_EQ(settings.referenceSize.y, 600.0f);
  EXPECT_TRUE(settings.useAtlas) << "false never turns atlases off";
  ASSERT_EQ(TopLevelDialogs().size(), before + 1);
  EXPECT_EQ(TopLevelDialogs().back(), root);

  cDialog* second = Load(
      "<dialogs name=\"main\" separatedDialog=\"true\" ratioKeep=\"true\" newStyle=\"true\" alphaType=\"2\" "
      "ratioKeepDimension=\"1280,720,0,0\"/>",
      "other");
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->GetName(), "main");
  EXPECT_TRUE(second->IsSeparated());
  EXPECT_TRUE(settings.ratioKeep);
  EXPECT_TRUE(settings.newStyle);
  EXPECT_EQ(settings.alphaType, 2);
  EXPECT_EQ(settings.referenceSize.x, 1280.0f);
  EXPECT_EQ(settings.referenceSize.y, 720.0f);
}

TEST_F(DialogLoaderTest, TheSameSetTwiceListsOnlyTheSecondRootAndAMissingFileNone) {
  const size_t before = TopLevelDialogs().size();
  cDialog* first = Load("<dialogs/>");
  cDialog* second = Load("<dialogs/>");
  ASSERT_NE(first, second);
  ASSERT_EQ(TopLevelDialogs().size(), before + 1);
  EXPECT_EQ(TopLevelDialogs().back(), second);
  delete first;  // its owner deletes it; it is no longer listed

  cDialogLoader loader;
  EXPECT_EQ(loader.Load("ui/", "no_such_set", nullptr), nullptr);
  AddSet("broken", "<dialogs><menu></dialogs>");
  EXPECT_EQ(loader.Load("ui/", "broken", nullptr), nullptr);
  EXPECT_EQ(TopLevelDialogs().size(), before + 1);
}

TEST_F(DialogLoaderTest, PlatformWords) {
  struct Case {
    const char* words;
    int32_t device;
    bool match;
  };
  const Case cases[] = {
      {"pc|switch", CXD3D_DEVICEID_PC, true},
      {"pc|switch", CXD3D_DEVICEID_SWITCH, true},
      {"pc|switch", CXD3D_DEVICEID_PS4, false},
      {"PC", CXD3D_DEVICEID_PC, false},
      {"|pc", CXD3D_DEVICEID_PC, true},
      {"ps4||pc|", CXD3D_DEVICEID_PC, true},
      {"", CXD3D_DEVICEID_PC, false},
      {"|", CXD3D_DEVICEID_PC, false},
      {"ios", 9, true},
      {"ios", 20, true},
      {"ios", 21, false},
      {"android", 21, true},
      {"xo", CXD3D_DEVICEID_XO, true},
      {" pc", CXD3D_DEVICEID_PC, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlatformWordsMatch(c.words, c.device), c.match) << "'" << c.words << "' on " << c.device;
  }
}

TEST_F(DialogLoaderTest, TheLoadSectionLoadsMenuDebugAndTheEntriesThatApply) {
  AddFile("texture/menuDebug.tga", test2d::MakeTGA(2, 2, {}));
  AddFile("pics/here.tga", test2d::MakeTGA(2, 2, {}));
  AddFile("pics/elsewhere.tga", test2d::MakeTGA(2, 2, {}));
  AddFile("pics/upper.tga", test2d::MakeTGA(2, 2, {}));
  LogCapture log(LOG_WARNING);
  ASSERT_NE(Load("<dialogs><load/></dialogs>"), nullptr);
  EXPECT_NE(m_kernel->m_manTexture->Search("menuDebug"), nullptr) << "every load section asks for it";
  EXPECT_FALSE(GetDialogFrameworkSettings().useAtlas);

  // The presence of "useAtlas" counts, on an entry that does not apply too.
  ASSERT_NE(Load("<dialogs><load>"
                 "<texture path=\"pics/\" file=\"here\" platform=\"pc|switch\"/>"
                 "<texture path=\"pics/\" file=\"elsewhere\" platform=\"ps4\" useAtlas=\"false\"/>"
                 "<texture path=\"pics/\" file=\"upper\" platform=\"PC\"/>"
                 "<texture path=\"pics/\"/>"
                 "<unknown file=\"x\"/>"
                 "</load></dialogs>",
                 "second"),
            nullptr);
  EXPECT_TRUE(GetDialogFrameworkSettings().useAtlas);
  auto registered = [this](const char* name) { return m_kernel->m_manTexture->Search(name) != nullptr; };
  EXPECT_TRUE(registered("here"));
  EXPECT_FALSE(registered("elsewhere"));
  EXPECT_FALSE(registered("upper")) << "words compare case by case";
  const std::string lines = log.Take();
  EXPECT_EQ(lines.find("cDialogLoader"), std::string::npos) << lines;
}

TEST_F(DialogLoaderTest, TheElementsFromTheFirstMenuOnWithTheirPositions) {
  AddSet("more", "<more><image name=\"x1\"/><image name=\"x2\"/><image name=\"x3\"/></more>");
  LogCapture log(LOG_WARNING);
  cDialog* root = Load(
      "<dialogs>"
      "<image name=\"before\"/>"
      "<menu name=\"m\">"
      "<image name=\"a\"/><image name=\"b\"/><external file=\"more\"/><image name=\"c\"/>"
      "<external/><external file=\"missing\"/>"
      "<items/><bogus name=\"z\"><image name=\"inside\"/></bogus>"
      "</menu>"
      "<events><event name=\"init\">rootInit = 1</event></events>"
      "<saver/>"
      "<window name=\"w\"/>"
      "</dialogs>");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"m", "w"})) << "nothing before the first menu";
  EXPECT_EQ(root->FindChild("w")->GetLayer(), 3) << "menu 0, events 1, saver 2, window 3";
  cDialogBase* menu = root->FindChild("m");
  ASSERT_NE(menu, nullptr);
  std::vector<std::pair<std::string, int32_t>> layers;
  for (cDialogBase* child : menu->GetChildren()) layers.emplace_back(child->GetName(), child->GetLayer());
  // Sorted by layer, stable: c (3) after x2 (3).
  EXPECT_EQ(layers, (std::vector<std::pair<std::string, int32_t>>{
                        {"a", 0}, {"b", 1}, {"x1", 2}, {"x2", 3}, {"c", 3}, {"x3", 4}}));
  EXPECT_EQ(FindDialog("inside"), nullptr) << "an unknown tag is skipped with its subtree";
  EXPECT_NE(root->FindEvent("init"), nullptr) << "events after the menu belong to the root";

  const std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "cDialogLoader]INVALID ELEMENT: bogus"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "cDialogLoader]INVALID ELEMENT: saver"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "INVALID ELEMENT"), 2u) << "items outside a roller say nothing\n" << lines;
}

TEST_F(DialogLoaderTest, ABareElement) {
  cDialog* root = Load("<dialogs><menu name=\"m\" align=\"RIGHT|BOTTOM\"><image/><image/></menu></dialogs>");
  ASSERT_NE(root, nullptr);
  cDialogBase* menu = root->FindChild("m");
  ASSERT_EQ(menu->GetChildCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    cDialogBase* image = menu->GetChild(i);
    const std::string name = image->GetName();
    ASSERT_FALSE(name.empty());
    for (char c : name) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << name;
    EXPECT_EQ(FindDialog(name.c_str()), image) << "registered";
    EXPECT_EQ(image->GetType(), DIALOG_TYPE_IMAGE);
    EXPECT_EQ(image->GetLayer(), i);
    ExpectRect(image->GetDimensionRect(), {0.0f, 0.0f, 1.0f, 1.0f}, name);
    EXPECT_EQ(image->GetAlign(), DIALOG_ALIGN_RIGHT | DIALOG_ALIGN_BOTTOM) << "the parent's alignment";
  }
  EXPECT_EQ(menu->GetAlign(), DIALOG_ALIGN_RIGHT | DIALOG_ALIGN_BOTTOM);
  EXPECT_EQ(root->GetAlign(), DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP);
  EXPECT_NE(std::string(menu->GetChild(0)->GetName()), menu->GetChild(1)->GetName());
}

TEST_F(DialogLoaderTest, CommonAttributes) {
  cDialog* root = Load(
      Menu("<image name=\"local\" addGlobal=\"false\"/>"
           "<image name=\"hidden\" visible=\"true\" platform=\"ps4\"/>"
           "<image name=\"shown\" visible=\"false\" platform=\"switch|pc\"/>"
           "<image name=\"layered\" layer=\"7\"/>"
           "<image name=\"sounds\" soundWhen=\"upDown\" sound=\"ding\" soundChannel=\"3\" soundEnable=\"yes\">"
           "  <image name=\"below\"/></image>"
           "<image name=\"clipLower\" clipAlign=\"relative\"/>"
           "<image name=\"clipUpper\" clipAlign=\"RELATIVE\" clip=\"0.1,0.2,0.3,0.4\"/>"
           "<image name=\"templated\" template=\"nothing\"/>"
           "<image name=\"full\" clickable=\"true\" shader=\"glow\" dimension=\"0.1,0.2,0.3,0.4\" "
           "defaultColor=\"#FF000080\" "
           "  margin=\"1,2,3,4\" target=\"t\" scale=\"2\" alpha=\"64\" align=\"hcenter|vcenter\" defaultFontName=\"f\" "
           "  tag=\"tg\" enable=\"false\" disabled=\"true\" multiTouch=\"true\" spriteLayer=\"5\" hitboxScale=\"1.5\" "
           "  selectPulse=\"0.9,1.1\" selectPulseOnlyText=\"true\" selectSpeed=\"4\"/>"));
  ASSERT_NE(root, nullptr);
  cDialogBase* menu = root->FindChild("m");

  EXPECT_EQ(FindDialog("local"), nullptr);
  EXPECT_NE(menu->FindByName("local"), nullptr);
  EXPECT_FALSE(FindDialog("hidden")->IsVisible()) << "platform overrides visible";
  EXPECT_TRUE(FindDialog("shown")->IsVisible());
  EXPECT_EQ(FindDialog("layered")->GetLayer(), 7);
  // Not sorted at once; later siblings sort it among them, stable.
  EXPECT_EQ(ChildNames(menu), (std::vector<std::string>{"local", "hidden", "shown", "sounds", "clipLower", "clipUpper",
                                                        "layered", "templated", "full"}));

  cDialogBase* sounds = FindDialog("sounds");
  EXPECT_EQ(sounds->GetSoundWhen(), 3);
  EXPECT_STREQ(sounds->GetSound(), "ding");
  EXPECT_EQ(sounds->clickSound.GetSoundChannel(), 3);
  EXPECT_FALSE(sounds->IsSoundEnabled()) << "only exactly \"true\"";

  EXPECT_EQ(FindDialog("clipLower")->GetClipMode(), 0);
  EXPECT_EQ(FindDialog("clipUpper")->GetClipMode(), 1);
  ExpectRect(FindDialog("clipUpper")->GetOwnClip(), {0.1f, 0.2f, 0.3f, 0.4f}, "clip");
  EXPECT_EQ(FindDialog("templated")->GetAlign(), DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP)
      << "an unknown template keeps LEFT and TOP";
  EXPECT_EQ(FindDialog("layered")->GetAlign(), menu->GetAlign());

  cDialogBase* full = FindDialog("full");
  EXPECT_TRUE(full->pointerPress.IsClickable());
  EXPECT_EQ(full->GetOwnShaderName(), "glow");
  ExpectRect(full->GetDimensionRect(), {0.1f, 0.2f, 0.3f, 0.4f}, "dimension");
  EXPECT_EQ(full->GetColor().r, 255.0f);
  EXPECT_EQ(full->GetColor().g, 0.0f);
  EXPECT_EQ(full->GetAlpha(), 64.0f) << "alpha comes after the colour";
  ExpectRect(full->GetMargin(), {1.0f, 2.0f, 3.0f, 4.0f}, "margin");
  EXPECT_STREQ(full->GetTarget(), "t");
  EXPECT_EQ(full->GetScale(), 2.0f);
  EXPECT_EQ(full->GetAlign(), DIALOG_ALIGN_HCENTER | DIALOG_ALIGN_VCENTER);
  EXPECT_EQ(full->GetDefaultFontName(), "f");
  EXPECT_STREQ(full->GetTag(), "tg");
  EXPECT_FALSE(full->IsEnabledHere(true));
  EXPECT_TRUE(full->visibility.IsDisabled());
  EXPECT_TRUE(full->visibility.IsMultiTouch());
  EXPECT_EQ(full->GetSpriteLayer(), 5);
  EXPECT_EQ(full->pointerPress.HitboxScale(), 1.5f);
  EXPECT_EQ(full->selectKey.Pulse().x, 0.9f);
  EXPECT_EQ(full->selectKey.Pulse().y, 1.1f);
  EXPECT_TRUE(full->selectKey.PulseOnlyText());
  EXPECT_EQ(full->selectKey.Speed(), 4.0f);
}

TEST_F(DialogLoaderTest, VisibilityWordsQueueTheirEventsInTheirOrder) {
  cDialog* root =
      Load(Menu("<image name=\"p\" platform=\"pc\">"
                "<events>"
                "<event name=\"changeVisibleOff\">seen = seen*10+1</event>"
                "<event name=\"changeVisibleOn\">seen = seen*10+2</event>"
                "</events></image>"));
  ASSERT_NE(root, nullptr);
  // Queued while the attributes were read, run at the end of the load, when
  // the element's scripts are there.
  EXPECT_EQ(Var("seen"), 12.0f);
  EXPECT_TRUE(FindDialog("p")->IsVisible());
}

TEST_F(DialogLoaderTest, ASecondElementOfTheSameNameChangesTheFirstControl) {
  AddSet("extra", "<x><image name=\"img\" dimension=\"0.5,0.5,0.6,0.6\"><image name=\"kid2\"/></image></x>");
  LogCapture log(LOG_ERROR);
  cDialog* root =
      Load(Menu("<image name=\"img\" align=\"RIGHT\"><image name=\"kid1\"/></image>"
                "<image name=\"other\"/>"
                "<external file=\"extra\"/>"
                "<button name=\"img\"><image name=\"lost\"/></button>"));
  ASSERT_NE(root, nullptr);
  cDialogBase* menu = root->FindChild("m");
  EXPECT_EQ(ChildNames(menu), (std::vector<std::string>{"img", "other"}));
  cDialogBase* image = FindDialog("img");
  EXPECT_EQ(image->GetLayer(), 0) << "a reused control keeps its layer";
  EXPECT_EQ(image->GetAlign(), DIALOG_ALIGN_RIGHT) << "and its own alignment";
  ExpectRect(image->GetDimensionRect(), {0.5f, 0.5f, 0.6f, 0.6f}, "the second element's dimension");
  EXPECT_EQ(ChildNames(image), (std::vector<std::string>{"kid1", "kid2"}));
  EXPECT_TRUE(image->AreAttributesRead());
  EXPECT_EQ(FindDialog("lost"), nullptr) << "a control of another kind is not reused";
  const std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "ERROR][       cDialogLoader]Element <button> reuses [img] of another kind"), 1u)
      << lines;
}

TEST_F(DialogLoaderTest, ImageAttributes) {
  MakeTexture("pic", 8, 8);
  cDialog* root =
      Load(Menu("<image name=\"i\" texture=\"pic\" flip=\"horizontal|vertical\" axis=\"0.25,0.75\" blend=\"true\" "
                "alphaCheck=\"true\" rotate=\"90\" flashing=\"true\" flashingSpeed=\"3\" stretch=\"true\" "
                "stretchType=\"outside\" stretchAspectRatio=\"1/2\" mouseDown=\"true\"/>"
                "<image name=\"n\" flip=\"normal\" stretchType=\"inside\"/>"
                "<window name=\"w\" textureDimension=\"makeVector(64,32)\"/>"
                "<window name=\"v\" textureDimension=\"pic\"/>"
                "<dialog name=\"d\" stretch=\"true\"/>"));
  ASSERT_NE(root, nullptr);
  auto* image = dynamic_cast<cDialogImage*>(FindDialog("i"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetTexture(), "pic");
  EXPECT_TRUE(image->HasPicture());
  EXPECT_EQ(image->GetFlip(), DIALOG_FLIP_HORIZONTAL | DIALOG_FLIP_VERTICAL);
  EXPECT_EQ(image->GetRotation(), 90.0f);
  EXPECT_TRUE(image->GetStretch());
  EXPECT_EQ(image->GetStretchType(), 2);
  EXPECT_FLOAT_EQ(image->GetStretchAspectRatio(), 0.5f);
  auto* plain = dynamic_cast<cDialogImage*>(FindDialog("n"));
  EXPECT_EQ(plain->GetFlip(), 0);
  EXPECT_EQ(plain->GetStretchType(), 1);

  EXPECT_EQ(FindDialog("w")->GetPixelSettings().width, 64.0f);
  EXPECT_EQ(FindDialog("w")->GetPixelSettings().height, 32.0f);
  EXPECT_EQ(FindDialog("v")->GetTextureDimensionName(), "pic");
  EXPECT_TRUE(FindDialog("d")->GetStretch());
}

TEST_F(DialogLoaderTest, EventScripts) {
  LogCapture log(LOG_ERROR);
  cDialog* root =
      Load(Menu("<image name=\"a\"><events>"
                "<event name=\"onClick\">x = 1</event>"
                "<event name=\"shared\" parameters=\"p1,,p2\" variables=\"v1\">y = 2</event>"
                "<event>z = 3</event>"
                "<event name=\"empty\"/>"
                "</events></image>"
                "<image name=\"b\"><events>"
                "<event name=\"onClick\">x = 10</event>"
                "<event name=\"shared\">y = 20</event>"
                "</events></image>"));
  ASSERT_NE(root, nullptr);
  const std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "cDialogLoader]Event name cannot be null! Parent: a"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "cDialogLoader]Script cannot be empty! Name: empty"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "cDialogLoader]Script entry is duplicated! Name: shared"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "ERROR"), 3u) << "two onClick scripts are no duplicates\n" << lines;

  cDialogBase* a = FindDialog("a");
  EXPECT_EQ(a->GetEventMap().size(), 2u);
  EXPECT_EQ(a->FindEvent("shared")->GetNames(), (std::vector<std::string>{"p1", "p2", "v1"}));
  EXPECT_EQ(GlobalDialogScripts().count("onClick"), 0u);
  ASSERT_EQ(GlobalDialogScripts().count("shared"), 1u);
  EXPECT_EQ(GlobalDialogScripts().at("shared"), a->FindEvent("shared")) << "the first stays";

  FindDialog("b")->RunEvent("shared");
  EXPECT_EQ(Var("y"), 20.0f) << "the second is reachable through its control";
  FindDialog("a")->RunEvent("onClick");
  EXPECT_EQ(Var("x"), 1.0f);
  // Scripts go with their root.
  delete root;
  EXPECT_EQ(GlobalDialogScripts().count("shared"), 0u);
}

// One statement a line: a line that runs two together is logged with its
// file and line when the set is read, and the lines around it still run.
TEST_F(DialogLoaderTest, AScriptLineThatCannotRunIsLoggedWithItsFileAndLine) {
  LogCapture log(LOG_ERROR);
  cDialog* root = Load(
      "<dialogs><menu name=\"m\">\n"
      "<button name=\"b\"><events>\n"
      "<event name=\"onClickUp\">\n"
      "  x = 1\n"
      "  setControl('m','visible',0) y = 2\n"
      "  IF (nosuch(1)) THEN\n"
      "  END\n"
      "  z = 3\n"
      "</event>\n"
      "</events></button></menu></dialogs>",
      "faulty");
  ASSERT_NE(root, nullptr);
  const std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines,
                              "cDialogLoader]Script line cannot run: ui/faulty.xml line 5, onClickUp of b: "
                              "setControl('m','visible',0)y=2 (two values with no operator between them)"),
            1u)
      << lines;
  EXPECT_EQ(LogCapture::Count(lines,
                              "cDialogLoader]Script line cannot run: ui/faulty.xml line 6, onClickUp of b: "
                              "(nosuch(1)) (no function is named nosuch)"),
            1u)
      << lines;
  EXPECT_EQ(LogCapture::Count(lines, "ERROR"), 2u) << lines;
  FindDialog("b")->RunEvent("onClickUp");
  EXPECT_EQ(Var("x"), 1.0f);
  EXPECT_EQ(Var("z"), 3.0f);
}

TEST_F(DialogLoaderTest, ASliderReportsItsValueAfterEachScriptAndACheckboxDoesNot) {
  cDialog* root =
      Load(Menu("<slider name=\"s\"><events>"
                "<event name=\"onValueChanged\">changes = changes+1</event>"
                "<event name=\"onClick\">clicked = 1</event>"
                "</events></slider>"
                "<checkbox name=\"c\"><events>"
                "<event name=\"onValueChanged\">toggles = toggles+1</event>"
                "<event name=\"other\">1</event>"
                "</events></checkbox>"));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Var("changes"), 2.0f) << "queued after each script, run at the end of the load";
  EXPECT_EQ(Var("toggles"), 1.0f) << "once, from the reader's forced \"checked\"; the scripts add none";
  EXPECT_EQ(Var("clicked"), -999.0f);
  EXPECT_TRUE(DialogEventQueue().empty());
  // Each time also reported through its hook.
  size_t reports = 0;
  for (const std::string& message : DialogMessageQueue()) reports += message.rfind("DIALOG 3 m s ", 0) == 0;
  EXPECT_EQ(reports, 2u);
}

TEST_F(DialogLoaderTest, PostLoadTasksRunInOrderWithThoseTheyQueue) {
  cDialogLoader loader;
  std::vector<int> order;
  loader.AddPostLoadTask([&] {
    order.push_back(1);
    loader.AddPostLoadTask([&] { order.push_back(3); });
  });
  loader.AddPostLoadTask([&] { order.push_back(2); });
  loader.RunPostLoadTasks();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(cDialogLoader::IsTrue("true"));
  for (const char* text : {"True", "1", "yes", "", " true"}) EXPECT_FALSE(cDialogLoader::IsTrue(text)) << text;
  EXPECT_FALSE(cDialogLoader::IsTrue(nullptr));
}

}  // namespace
}  // namespace zqv
