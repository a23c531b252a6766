// The table catalogue: exact searches, the date and title orders built on
// first use, the guarded record access, the project's rows, and the table
// buttons' textures read from a loaded dialog.
#include "play/table_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "ui/controls/dialog_button.h"
#include "ui/dialog_fixture.h"
#include "ui/files/dialog_loader.h"

using namespace zqv;

namespace {

sTableInfo Row(const char* title, const char* loadKey, uint16_t year, uint8_t month) {
  return sTableInfo{title, loadKey, 1000, year, month};
}

// Titles chosen for the orders: a prefix pair, capitals against small
// letters, a byte above 127; dates with a tie and the odd month bytes.
cTableCatalogue MakeCatalogue() {
  return cTableCatalogue({
      Row("Space", "load_space", 1990, 5),           // 0
      Row("Spaceport", "load_spaceport", 1980, 13),  // 1
      Row("apple", "load_apple", 1990, 5),           // 2  same date as 0
      Row("Zebra", "load_zebra", 1974, 0),           // 3
      Row("\xc3\x89"
          "clair",
          "load_eclair", 2021, 12),          // 4  "É": bytes above 127 sort last
      Row("Space", "load_space2", 1990, 5),  // 5  a second record of the same title and date
  });
}

TEST(TableCatalogue, SearchesMatchWholeTextsExactlyAndTakeTheFirst) {
  const cTableCatalogue catalogue = MakeCatalogue();
  struct Case {
    const char* text;
    int32_t byTitle;
    int32_t byLoadKey;
  };
  const Case cases[] = {
      {"Space", 0, -1},
      {"space", -1, -1},
      {"Spac", -1, -1},
      {"Spaceport ", -1, -1},
      {"", -1, -1},
      {"load_space", -1, 0},
      {"load_space2", -1, 5},
      {"load_spac", -1, -1},
      {"LOAD_SPACE", -1, -1},
      {"\xc3\x89"
       "clair",
       4, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(catalogue.FindByTitle(c.text), c.byTitle) << '"' << c.text << '"';
    EXPECT_EQ(catalogue.FindByLoadKey(c.text), c.byLoadKey) << '"' << c.text << '"';
  }
}

TEST(TableCatalogue, DateOrderIsYearThenMonthByteWithTiesInCatalogueOrder) {
  const cTableCatalogue catalogue = MakeCatalogue();
  const std::vector<int32_t> expected = {3, 1, 0, 2, 5, 4};
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t position = 0; position < expected.size(); ++position) {
      EXPECT_EQ(catalogue.GetIndexByDate(static_cast<int32_t>(position)), expected[position])
          << "position " << position << " pass " << pass;
    }
  }
}

TEST(TableCatalogue, TitleOrderIsUnsignedBytesWithThePrefixFirst) {
  const cTableCatalogue catalogue = MakeCatalogue();
  // Capitals before small letters, "Space" before "Spaceport", equal titles
  // in catalogue order, the byte 0xC3 after every ASCII letter.
  const std::vector<int32_t> expected = {0, 5, 1, 3, 2, 4};
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t position = 0; position < expected.size(); ++position) {
      EXPECT_EQ(catalogue.GetIndexByName(static_cast<int32_t>(position)), expected[position])
          << "position " << position << " pass " << pass;
    }
  }
  EXPECT_TRUE(TitleLess("Space", "Spaceport"));
  EXPECT_FALSE(TitleLess("Spaceport", "Space"));
  EXPECT_FALSE(TitleLess("Space", "Space"));
  EXPECT_TRUE(TitleLess("Z", "a"));
  EXPECT_TRUE(TitleLess("z", "\xc3\x89"));
}

TEST(TableCatalogue, PositionsPastTheEndWrapAroundTheCount) {
  const cTableCatalogue catalogue = MakeCatalogue();
  // The story walks 41 date positions whatever the catalogue's size.
  EXPECT_EQ(catalogue.GetIndexByDate(6), catalogue.GetIndexByDate(0));
  EXPECT_EQ(catalogue.GetIndexByDate(40), catalogue.GetIndexByDate(40 % 6));
  EXPECT_EQ(catalogue.GetIndexByName(7), catalogue.GetIndexByName(1));
  EXPECT_EQ(catalogue.GetIndexByDate(-1), catalogue.GetIndexByDate(5));

  const cTableCatalogue empty({});
  EXPECT_EQ(empty.GetIndexByDate(0), -1);
  EXPECT_EQ(empty.GetIndexByName(3), -1);
}

TEST(TableCatalogue, ABadIndexPrintsTheGuardLineAndGivesTheFirstRecord) {
  const cTableCatalogue catalogue = MakeCatalogue();
  for (int32_t index : {-1, 6, 124}) {
    testing::internal::CaptureStdout();
    const sTableInfo& info = catalogue.GetInfo(index);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR fixarray[index] \n") << index;
    EXPECT_EQ(info.title, "Space") << index;
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(catalogue.GetInfo(3).loadKey, "load_zebra");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(TableCatalogue, TheProjectsCatalogueHoldsTheDemoTable) {
  ASSERT_GE(GetTableCount(), 1);
  const int32_t index = FindTableIndexByLoadKey("load_demo");
  ASSERT_NE(index, -1);
  EXPECT_EQ(FindTableIndex("Demo Table"), index);
  const sTableInfo& demo = GetTableInfo(index);
  EXPECT_EQ(demo.title, "Demo Table");
  EXPECT_GT(demo.referenceScore, 0);
  EXPECT_GE(demo.month, 1);
  EXPECT_LE(demo.month, 12);
  for (int32_t i = 0; i < GetTableCount(); ++i) {
    const sTableInfo& info = GetTableInfo(i);
    EXPECT_EQ(info.loadKey.rfind("load_", 0), 0u) << info.title;
    EXPECT_EQ(FindTableIndex(info.title), i) << "titles are unique";
    EXPECT_EQ(FindTableIndexByLoadKey(info.loadKey), i) << "load keys are unique";
  }
  // Both orders are permutations of the catalogue.
  std::vector<int> seenByDate(static_cast<size_t>(GetTableCount()), 0);
  std::vector<int> seenByName(static_cast<size_t>(GetTableCount()), 0);
  for (int32_t position = 0; position < GetTableCount(); ++position) {
    ++seenByDate.at(static_cast<size_t>(GetTableIndexByDate(position)));
    ++seenByName.at(static_cast<size_t>(GetTableIndexByName(position)));
  }
  for (int32_t i = 0; i < GetTableCount(); ++i) {
    EXPECT_EQ(seenByDate[static_cast<size_t>(i)], 1);
    EXPECT_EQ(seenByName[static_cast<size_t>(i)], 1);
  }
}

class TableButtonTexture : public DialogFixture {
 protected:
  void TearDown() override {
    cFileMan_MemData::Unregister("ui/tables.xml");
    DialogFixture::TearDown();
  }
};

TEST_F(TableButtonTexture, IsTheNormalTextureOfTheButtonNamedTableAndTheId) {
  const std::string xml =
      "<dialogs><menu name=\"tables\">"
      "<button name=\"table_demo\"/><button name=\"table_bare\"/><label name=\"table_label\"/>"
      "</menu></dialogs>";
  cFileMan_MemData::RegisterCopy("ui/tables.xml", xml);
  cDialogLoader loader;
  ASSERT_NE(loader.Load("ui/", "tables", nullptr), nullptr);
  cDialogBase* button = FindDialogButton("table_demo");
  ASSERT_NE(button, nullptr);
  // Set as the button's element reader does from its "texture" attribute.
  static_cast<cDialogButton*>(button)->SetTexture("button_demo");

  EXPECT_EQ(GetTableButtonTexture("_demo"), "button_demo");
  EXPECT_EQ(GetTableButtonTexture("_bare"), "") << "a button without a texture";
  EXPECT_EQ(GetTableButtonTexture("_label"), "") << "not a button";
  EXPECT_EQ(GetTableButtonTexture("_missing"), "");
  EXPECT_EQ(GetTableButtonTexture("_DEMO"), "") << "names are exact";
}

}  // namespace
