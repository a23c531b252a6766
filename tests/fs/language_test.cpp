#include "fs/language.h"

#include <gtest/gtest.h>

#include <string>

#include "fs/fs_test_support.h"
#include "fs/mem_file.h"

using namespace zqv;

namespace languagetest {

// Loads the text as the content root's language.xml into a fresh table.
cLanguage* LoadLanguage(const std::string& xml) {
  cFileMan_MemData::RegisterCopy("language.xml", xml);
  cLanguage* language = GetCurrentLanguage();
  language->Reload();
  return language;
}

class LanguageTest : public testing::Test {
 protected:
  void TearDown() override {
    cFileMan_MemData::Unregister("language.xml");
    cLanguage* language = GetCurrentLanguage();
    if (language->GetLanguage() != "en") language->SetLanguage("en");
    language->Reload();
  }
};

TEST_F(LanguageTest, PlatformListsPickTheLinesOfThePc) {
  cLanguage* language = LoadLanguage(R"(<language><en>
    <msg id="both"><text>A</text><text>B</text></msg>
    <msg id="console"><text>all</text><text platform="xo|ps4">console only</text></msg>
    <msg id="listed"><text platform="pc|switch">pc line</text></msg>
    <msg id="upper"><text platform="PC">upper</text><text platform="">empty list</text></msg>
    <msg id="pieces"><text platform="|pc||">found</text><text platform="||">none</text></msg>
  </en></language>)");
  EXPECT_EQ(language->GetLanguage(), "en");
  EXPECT_EQ(language->getText("both"), "A\nB");
  EXPECT_EQ(language->getText("console"), "all");
  EXPECT_EQ(language->getText("listed"), "pc line");
  EXPECT_EQ(language->getText("upper"), "empty list");
  EXPECT_EQ(language->getText("pieces"), "found");
}

TEST_F(LanguageTest, TheDeviceComesFromTheRenderDeviceSource) {
  SetLanguageDeviceIdSource([]() -> int32_t { return LANGUAGE_DEVICE_PS4; });
  cLanguage* language = LoadLanguage(R"(<language><en>
    <msg id="console"><text>all</text><text platform="xo|ps4">console only</text></msg>
  </en></language>)");
  EXPECT_EQ(GetLanguageDeviceId(), LANGUAGE_DEVICE_PS4);
  EXPECT_EQ(language->getText("console"), "all\nconsole only");
  SetLanguageDeviceIdSource(nullptr);
  EXPECT_EQ(GetLanguageDeviceId(), LANGUAGE_DEVICE_PC);
}

TEST(LanguagePlatform, ListNamesMatchTheirDeviceIds) {
  struct sCase {
    const char* list;
    int32_t device;
    bool matches;
  };
  const sCase cases[] = {
      {"pc", LANGUAGE_DEVICE_PC, true},
      {"pc", LANGUAGE_DEVICE_XO, false},
      {"xo", LANGUAGE_DEVICE_XO, true},
      {"ps4", LANGUAGE_DEVICE_PS4, true},
      {"switch", LANGUAGE_DEVICE_SWITCH, true},
      {"android", LANGUAGE_DEVICE_ANDROID, true},
      {"ios", 9, true},
      {"ios", 20, true},
      {"ios", 8, false},
      {"ios", 21, false},
      {"xo|ps4", LANGUAGE_DEVICE_PC, false},
      {"xo|ps4", LANGUAGE_DEVICE_PS4, true},
      {"PC", LANGUAGE_DEVICE_PC, false},
      {"pc ", LANGUAGE_DEVICE_PC, false},
      {"", LANGUAGE_DEVICE_SWITCH, true},
      {"|", LANGUAGE_DEVICE_PC, false},
      {"mac", LANGUAGE_DEVICE_PC, false},
  };
  for (const sCase& c : cases) {
    EXPECT_EQ(LanguagePlatformMatches(c.list, c.device), c.matches) << "\"" << c.list << "\" on " << c.device;
  }
  EXPECT_EQ(GetLanguageDeviceId(), LANGUAGE_DEVICE_PC);
}

TEST_F(LanguageTest, EscapesEncodingAndOtherLanguages) {
  cLanguage* language = LoadLanguage(
      "<language>"
      "<de><msg id=\"hello\"><text>Hallo</text></msg></de>"
      "<en><msg id=\"hello\"><text>Hello</text></msg>"
      "<msg id=\"lines\"><text>Line1\\nLine2</text></msg>"
      "<msg id=\"utf\"><text>caf\xC3\xA9 &amp; \xF0\x9F\x8E\xB1</text></msg>"
      "<msg id=\"empty\"><text/></msg></en>"
      "<en><msg id=\"second\"><text>also read</text></msg></en>"
      "</language>");
  EXPECT_EQ(language->getText("hello"), "Hello");
  EXPECT_EQ(language->getText("lines"), "Line1\nLine2");
  EXPECT_EQ(language->getText("utf"), "caf\xC3\xA9 & \xF0\x9F\x8E\xB1");
  EXPECT_EQ(language->getTextW("utf"), u"caf\u00e9 & \U0001F3B1");
  EXPECT_EQ(language->getText("empty"), "");
  EXPECT_EQ(language->getText("second"), "also read");
  EXPECT_EQ(language->getText("missing"), "");
  EXPECT_EQ(language->getTextW("missing"), u"");

  // Another code adds its texts; those already there stay.
  language->SetLanguage("de");
  EXPECT_EQ(language->GetLanguage(), "de");
  EXPECT_EQ(language->getText("lines"), "Line1\nLine2");
}

TEST_F(LanguageTest, DuplicateIdAssertsAndKeepsTheFirstText) {
  fstest::OutputCapture output;
  testing::internal::CaptureStderr();  // where the assertion box is shown
  cLanguage* language = LoadLanguage(R"(<language><en>
    <msg id="dup"><text>first</text></msg>
    <msg id="dup"><text>second</text></msg>
    <msg><text>no id</text></msg>
    <msg id="after"><text>still loaded</text></msg>
  </en></language>)");
  EXPECT_EQ(language->getText("dup"), "first");
  EXPECT_EQ(language->getText("after"), "still loaded");
  const std::string box = testing::internal::GetCapturedStderr();
  EXPECT_NE(box.find("Assertion '(false)' failed"), std::string::npos) << box;
  EXPECT_NE(box.find("with message :dup"), std::string::npos) << box;
  const std::string& text = output.Take();
  EXPECT_NE(text.find("msg without an id skipped"), std::string::npos) << text;
}

TEST_F(LanguageTest, SetTextAddsAndReplacesAndReloadStartsAfresh) {
  cLanguage* language = LoadLanguage("<l><en><msg id=\"a\"><text>file</text></msg></en></l>");
  language->SetText("a", "set");
  language->SetText("b", "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(language->getText("a"), "set");
  EXPECT_EQ(language->getTextW("b"), u"\u00e9t\u00e9");
  language->Reload();
  EXPECT_EQ(language->getText("a"), "file");
  EXPECT_EQ(language->getText("b"), "");
}

TEST_F(LanguageTest, MissingOrBrokenFileLeavesTheTableAsItWas) {
  cLanguage* language = LoadLanguage("<l><en><msg id=\"kept\"><text>yes</text></msg></en></l>");
  cFileMan_MemData::Unregister("language.xml");
  language->SetLanguage("en");
  EXPECT_EQ(language->getText("kept"), "yes");
  language->Reload();
  EXPECT_EQ(language->getText("kept"), "");

  for (const char* broken : {"<l><en><msg id=\"x\"><text>cut", "", "not xml at all <"}) {
    SCOPED_TRACE(broken);
    language = LoadLanguage(broken);
    EXPECT_EQ(language->getText("x"), "");
  }
}

TEST_F(LanguageTest, OpenReadsAFileNamedByFolderAndName) {
  fstest::TempHome home;
  fstest::WriteDiskFile(home.Save("texts/menu.xml"), "<r><fr><msg id=\"m\"><text>Oui</text></msg></fr></r>");
  cLanguage* language = LoadLanguage("<r/>");
  language->open("@texts/", "menu", "fr");
  EXPECT_EQ(language->getText("m"), "Oui");
}

}  // namespace languagetest
