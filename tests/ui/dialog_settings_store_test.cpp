// The UI settings store: declarations from a "saver" section, engine
// variables, and the settings file in a temporary save folder.
#include "ui/settings/dialog_settings_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <tinyxml2.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fs/file_man.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "support/failing_rename.h"
#include "ui/controls/dialog_checkbox.h"
#include "ui/controls/dialog_container.h"
#include "ui/controls/dialog_pager.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_roller.h"
#include "ui/controls/dialog_selecter.h"
#include "ui/controls/dialog_slider.h"
#include "ui/files/dialog_loader.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

class SettingsStore : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    char pattern[] = "/tmp/zqv_settings_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    m_folder = made;
    m_previous = GetSaveFolder();
    GetSaveFolder() = m_folder + "/";
    Store().Reset();
    Store().lastText.clear();
  }
  void TearDown() override {
    Store().Reset();
    Store().lastText.clear();
    GetSaveFolder() = m_previous;
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
    WidgetFixture::TearDown();
  }
  static cDialogSettings& Store() { return DialogSettingsStore(); }

  // The declarations of a "saver" section, as a dialog set gives them.
  void Declare(const std::string& saver) {
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(saver.c_str()), tinyxml2::XML_SUCCESS);
    cDialogLoader loader;
    loader.ReadSaver(document.RootElement());
  }
  std::string File() const {
    std::ifstream in(m_folder + "/settings.xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool FileExists() const { return std::filesystem::exists(m_folder + "/settings.xml"); }
  void WriteFile(const std::string& text) const { std::ofstream(m_folder + "/settings.xml") << text; }
  std::string Variable(const std::string& name) { return m_kernel->m_variableTable->Get(name)->GetString(); }

  // One of each control the store keeps, in a window of its own.
  struct sTree {
    cDialogSlider* slider;
    cDialogRadioPanel* panel;
    cDialogCheckbox* box;
    cDialogContainer* pages;
    cDialogSelecter* selecter;
  };
  sTree MakeTree() {
    cDialog* window = AddTo<cDialog>(m_root, "window");
    sTree tree{};
    tree.slider = AddTo<cDialogSlider>(window, "volume");
    tree.slider->SetMax(10.0f);
    tree.panel = AddTo<cDialogRadioPanel>(window, "quality");
    for (int32_t i = 0; i < 3; ++i) AddTo<cDialogCheckbox>(tree.panel, ("q" + std::to_string(i)).c_str());
    tree.panel->SetIndex(0, false, false);
    tree.box = AddTo<cDialogCheckbox>(window, "fullscreen");
    tree.box->SetChecked(false, false, false);
    tree.pages = AddTo<cDialogContainer>(window, "pages");
    cDialog* holder = AddTo<cDialog>(tree.pages, "holder");
    for (int32_t i = 0; i < 3; ++i) AddTo<cDialog>(holder, ("page" + std::to_string(i)).c_str());
    tree.pages->GoTo(0);
    tree.selecter = AddTo<cDialogSelecter>(window, "language");
    for (int32_t i = 0; i < 3; ++i) AddTo<cDialog>(tree.selecter, ("lang" + std::to_string(i)).c_str());
    tree.selecter->SetIndex(0);
    return tree;
  }
  static constexpr const char* kControls =
      "<saver><control name=\"volume\"/><control name=\"quality\"/><control name=\"fullscreen\"/>"
      "<control name=\"pages\"/><control name=\"language\"/></saver>";

  std::string m_folder;
  std::string m_previous;
};

TEST_F(SettingsStore, DeclarationsPublishVariables) {
  AddTo<cDialog>(m_root, "spare");
  Declare(
      "<saver>"
      "<player type=\"string\" name=\"playerName\"/>"
      "<table type=\"string\" name=\"lastTable\" defaultValue=\"demo\"/>"
      "<volume type=\"float\" name=\"musicVolume\" defaultValue=\"0.75\"/>"
      "<hidden type=\"float\" name=\"notKept\" defaultValue=\"3\" write=\"false\"/>"
      "<untyped name=\"untyped\" defaultValue=\"1\"/>"
      "<control name=\"missing\" alternative=\"spare\"/>"
      "<control name=\"nothing\"/>"
      "</saver>");
  EXPECT_EQ(Variable("playerName"), "") << "no default: the empty text";
  EXPECT_EQ(Variable("lastTable"), "demo");
  EXPECT_EQ(m_kernel->m_variableTable->Get("musicVolume")->GetFloat(), 0.75f);
  EXPECT_FALSE(Store().HasExtension("notKept")) << "write=\"false\" adds no extension";
  EXPECT_FALSE(Store().HasExtension("untyped"));
  ASSERT_EQ(Store().controlEntries.size(), 1u) << "the alternative binds; no name found: no entry";
  EXPECT_STREQ(Store().controlEntries[0].controls[0]->GetName(), "spare");

  // The file holds the variables' values as they are at the save.
  m_kernel->m_variableTable->Get("playerName")->SetString("Ada");
  ASSERT_TRUE(Store().Save());
  EXPECT_EQ(File(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<root>\n"
            "    <extensions>\n"
            "        <string name=\"lastTable\" value=\"demo\"/>\n"
            "        <string name=\"playerName\" value=\"Ada\"/>\n"
            "        <float name=\"musicVolume\" value=\"0.7500\"/>\n"
            "    </extensions>\n"
            "    <controls>\n"
            "        <item name=\"spare\"/>\n"
            "    </controls>\n"
            "</root>\n");

  // Unchanged: not written again.
  std::filesystem::remove(m_folder + "/settings.xml");
  EXPECT_TRUE(Store().Save());
  EXPECT_FALSE(FileExists());
  m_kernel->m_variableTable->Get("lastTable")->SetString("other");
  EXPECT_TRUE(Store().Save());
  EXPECT_TRUE(FileExists());

  // Reading changes declared values only.
  WriteFile(
      "<settings><extensions><string name=\"lastTable\" value=\"fromFile\"/><string name=\"stranger\" value=\"x\"/>"
      "<string name=\"playerName\"/><float name=\"musicVolume\" value=\"0.25\"/></extensions><other/></settings>");
  ASSERT_TRUE(Store().Load());
  EXPECT_EQ(Variable("lastTable"), "fromFile");
  EXPECT_EQ(Variable("playerName"), "Ada") << "a string without value is ignored";
  EXPECT_EQ(m_kernel->m_variableTable->Get("musicVolume")->GetFloat(), 0.25f);
  EXPECT_FALSE(Store().HasExtension("stranger"));
  EXPECT_FALSE(m_kernel->m_variableTable->Exists("stranger"));

  std::filesystem::remove(m_folder + "/settings.xml");
  EXPECT_FALSE(Store().Load()) << "no file";
  GetSaveFolder() = m_folder + "/no/such/folder/";
  EXPECT_FALSE(Store().Save()) << "cannot be written";
}

// A file cut short does not load; it is kept beside the defaults that
// replace it, byte for byte.
TEST_F(SettingsStore, AnUnreadableFileIsKeptAsideBeforeTheDefaultsReplaceIt) {
  Declare("<saver><musicVolume type=\"float\" value=\"1\"/></saver>");
  const std::string broken = "<settings><extensions><float name=\"musicVolume\" val";
  WriteFile(broken);
  EXPECT_FALSE(Store().Load());
  std::ifstream kept(m_folder + "/settings.xml.unreadable", std::ios::binary);
  std::stringstream text;
  text << kept.rdbuf();
  EXPECT_EQ(text.str(), broken);
  EXPECT_FALSE(FileExists()) << "moved, not copied";
  EXPECT_TRUE(Store().Save());
  EXPECT_TRUE(Store().Load()) << "the defaults read back";
}

// Every unreadable file in a row keeps a copy of its own: the second does not
// overwrite the first.
TEST_F(SettingsStore, TwoUnreadableFilesInARowKeepTwoCopies) {
  Declare("<saver><musicVolume type=\"float\" value=\"1\"/></saver>");
  const std::string first = "<settings><extensions>";
  const std::string second = "not xml at all";
  WriteFile(first);
  EXPECT_FALSE(Store().Load());
  WriteFile(second);
  EXPECT_FALSE(Store().Load());
  auto read = [this](const std::string& name) {
    std::ifstream in(m_folder + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  EXPECT_EQ(read("settings.xml.unreadable"), first);
  EXPECT_EQ(read("settings.xml.unreadable.2"), second);
  EXPECT_FALSE(FileExists());
}

// A save cut off after its temporary file is written (the rename fails, as
// when the process dies there) leaves the old file whole and no temporary
// behind; the next save goes through.
TEST_F(SettingsStore, AWriteCutOffBeforeTheRenameKeepsTheOldSettings) {
  Declare("<saver><table type=\"string\" name=\"lastTable\" defaultValue=\"demo\"/></saver>");
  ASSERT_TRUE(Store().Save());
  const std::string old = File();
  ASSERT_NE(old.find("value=\"demo\""), std::string::npos) << old;

  m_kernel->m_variableTable->Get("lastTable")->SetString("other");
  failing_rename::Arm();
  const bool saved = Store().Save();
  failing_rename::Disarm();
  EXPECT_FALSE(saved);
  EXPECT_EQ(failing_rename::Refused(), 1);
  EXPECT_EQ(File(), old);
  EXPECT_FALSE(std::filesystem::exists(m_folder + "/settings.xml.tmp"));
  EXPECT_EQ(Store().GetLastText(), old) << "the text on disk is still the old one";

  ASSERT_TRUE(Store().Save());
  EXPECT_NE(File().find("value=\"other\""), std::string::npos) << File();
}

TEST_F(SettingsStore, ControlsSurviveSaveAndLoadOnAFreshTree) {
  sTree tree = MakeTree();
  Declare(kControls);
  tree.slider->SetValue(7.0f, false, false);
  tree.panel->SetIndex(2, false, false);
  tree.box->SetChecked(true, false, false);
  tree.pages->GoTo(2);
  tree.selecter->SetIndex(1);
  ASSERT_TRUE(Store().Save());
  const std::string saved = File();
  EXPECT_NE(saved.find("<item name=\"volume\" value=\"7.0000\"/>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<item name=\"quality\" value=\"2\"/>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<item name=\"fullscreen\" value=\"1\"/>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<item name=\"pages\" value=\"2.0000\"/>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<item name=\"language\" value=\"1\"/>"), std::string::npos) << saved;

  cDialogBase* old = FindDialog("window");
  m_root->RemoveChild(old);
  delete old;
  sTree fresh = MakeTree();
  Declare(kControls);
  ASSERT_TRUE(Store().Load());
  EXPECT_EQ(fresh.slider->GetValue(), 7.0f);
  EXPECT_EQ(fresh.panel->GetIndex(), 2);
  EXPECT_TRUE(fresh.box->IsChecked());
  EXPECT_EQ(fresh.pages->index, 2);
  EXPECT_EQ(fresh.selecter->GetIndex(), 0) << "written, not restored";
  EXPECT_TRUE(Store().pendingValues.empty());
}

TEST_F(SettingsStore, UnwrittenControlsAndStrangersInTheFile) {
  sTree tree = MakeTree();
  Declare("<saver><control name=\"fullscreen\" write=\"false\"/><control name=\"volume\"/></saver>");
  tree.box->SetChecked(true, false, false);
  ASSERT_TRUE(Store().Save());
  EXPECT_EQ(File().find("fullscreen"), std::string::npos) << "never saved";

  WriteFile(
      "<root><controls><item name=\"fullscreen\" value=\"0\"/><item name=\"quality\" value=\"2\"/>"
      "<item value=\"3\"/></controls></root>");
  ASSERT_TRUE(Store().Load());
  EXPECT_FALSE(tree.box->IsChecked()) << "restored all the same";
  EXPECT_EQ(tree.panel->GetIndex(), 0) << "an undeclared item changes nothing";

  // A declared control that is gone is passed over.
  cDialogBase* old = FindDialog("window");
  m_root->RemoveChild(old);
  delete old;
  EXPECT_TRUE(Store().Save());
  EXPECT_TRUE(Store().Load());
}

TEST_F(SettingsStore, ALoadOnAWorkerAppliesOnTheMainThread) {
  // The first thread to ask is the main thread: this one, before the worker.
  ASSERT_TRUE(XThreadTask::IsMainThread());
  sTree tree = MakeTree();
  Declare(kControls);
  WriteFile("<root><controls><item name=\"fullscreen\" value=\"1\"/></controls></root>");
  std::thread::id appliedOn;
  tree.box->messageHook = [&appliedOn](cDialogBase*, int32_t) { appliedOn = std::this_thread::get_id(); };
  std::atomic<bool> done{false};
  bool loaded = false;
  std::thread worker([&] {
    loaded = Store().Load();
    done = true;
  });
  while (!done) XThreadTask::RunQueued(true);
  worker.join();
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(tree.box->IsChecked());
  EXPECT_EQ(appliedOn, std::this_thread::get_id());
}

// The wheel comes back by its item's text, even with the items reordered,
// else by its index; the pager on the page it was saved on.
TEST_F(SettingsStore, AWheelAndAPagerComeBackWhereTheyWere) {
  auto make = [this](std::vector<std::string> items) {
    cDialog* window = AddTo<cDialog>(m_root, "window");
    auto* wheel = AddTo<cDialogRollingScrollPanel>(window, "level");
    for (const std::string& item : items) wheel->AddItem(item);
    auto* dots = AddTo<cDialogPager>(window, "dots");
    dots->SetPageCount(5);
    Declare("<saver><control name=\"level\"/><control name=\"dots\"/></saver>");
    return std::make_pair(wheel, dots);
  };
  auto [wheel, dots] = make({"Easy", "Normal", "Hard"});
  wheel->SetIndex(2);
  dots->SetPage(3);
  ASSERT_TRUE(Store().Save());
  const std::string saved = File();
  EXPECT_NE(saved.find("<item name=\"level\" value=\"2\" data=\"Hard\"/>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<item name=\"dots\" value=\"3\"/>"), std::string::npos) << saved;

  cDialogBase* old = FindDialog("window");
  m_root->RemoveChild(old);
  delete old;
  auto [reordered, freshDots] = make({"Hard", "Easy", "Normal"});
  ASSERT_TRUE(Store().Load());
  EXPECT_EQ(reordered->GetIndex(), 0) << "found by its text";
  EXPECT_EQ(freshDots->GetPage(), 3);

  WriteFile("<root><controls><item name=\"level\" value=\"1\" data=\"Gone\"/></controls></root>");
  ASSERT_TRUE(Store().Load());
  EXPECT_EQ(reordered->GetIndex(), 0) << "no item has that text";
  WriteFile("<root><controls><item name=\"level\" value=\"2\"/></controls></root>");
  ASSERT_TRUE(Store().Load());
  EXPECT_EQ(reordered->GetIndex(), 2) << "without a text, by the index";
}

}  // namespace
}  // namespace zqv
