#include "online/achievements.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fs/file_interface.h"
#include "fs/file_man.h"
#include "fs/mem_file.h"
#include "fs/user_profiles.h"
#include "online/online_fixture.h"
#include "platform/store_api.h"
#include "support/log_capture.h"

using namespace zqv;
namespace store = zqv::platform::store;

namespace {

const char* const kDefinitions =
    "<?xml version=\"1.0\"?>\n<whatever>\n<achievements>\n"
    "<achievement><id>LOCAL</id><name>Local one</name><description>Only here</description></achievement>\n"
    "<achievement><id>STORE</id><steam>ACH_STORE</steam><name>Store one</name></achievement>\n"
    "<achievement><id>LOCAL</id><name>Second of the id</name></achievement>\n"
    "<achievement><id>OTHER</id><ignored>x</ignored><name/></achievement>\n"
    "</achievements>\n<achievements><achievement><id>LATE</id></achievement></achievements>\n</whatever>\n";

class Achievements : public OnlineTest {
 protected:
  Achievements() { GetUserProfiles()->GetCurrent(); }
  ~Achievements() override { GetUserProfiles()->SignOut(); }
  // The definitions come from a memory file, as from a package; it is gone
  // afterwards, since a memory file would also hide "@achievement.xml".
  static std::unique_ptr<cManAchievement> Make() {
    cFileMan_MemData::RegisterCopy("achievement.xml", std::string(kDefinitions));
    auto achievements = std::make_unique<cManAchievement>();
    cFileMan_MemData::Unregister("achievement.xml");
    return achievements;
  }
  // The kernel's once-a-second steps.
  static void Steps(cManAchievement& achievements, int count) {
    for (int i = 0; i < count; ++i) achievements.Update();
  }
};

TEST_F(Achievements, DefinitionsLoadInDocumentOrder) {
  std::unique_ptr<cManAchievement> made = Make();
  cManAchievement& achievements = *made;
  ASSERT_EQ(achievements.GetCount(), 5);
  cAchievementsEX* local = achievements.Find("LOCAL");
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->name, "Local one") << "the first of a repeated id is found";
  EXPECT_EQ(local->description, "Only here");
  EXPECT_EQ(achievements.GetRecord(2)->name, "Second of the id");
  EXPECT_EQ(achievements.Find("STORE")->storeName, "ACH_STORE");
  EXPECT_EQ(achievements.FindByStoreName("ACH_STORE"), achievements.Find("STORE"));
  EXPECT_EQ(achievements.Find("OTHER")->name, "");
  EXPECT_NE(achievements.Find("LATE"), nullptr);
  EXPECT_EQ(achievements.Find("NONE"), nullptr);
  EXPECT_EQ(achievements.GetRecord(5), nullptr);
  EXPECT_EQ(achievements.GetAverageProgress(), 0.0f);
}

TEST_F(Achievements, ProgressOnlyRisesAndIsClamped) {
  std::unique_ptr<cManAchievement> made = Make();
  cManAchievement& achievements = *made;
  cAchievementsEX* record = achievements.Find("OTHER");
  record->SetProgress(40.0f);
  record->state = ACHIEVEMENT_SYNCED;
  LogCapture log;
  record->SetProgress(40.0f);
  record->SetProgress(30.0f);
  record->SetProgress(NAN);
  EXPECT_EQ(record->GetProgress(), 40.0f);
  EXPECT_EQ(record->state, ACHIEVEMENT_SYNCED);
  record->SetProgress(250.0f);
  EXPECT_EQ(record->GetProgress(), 100.0f);
  EXPECT_EQ(record->state, ACHIEVEMENT_RAISED);
  const std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "SET "), 1u) << lines;
  EXPECT_NE(lines.find("SET OTHER--100.000000"), std::string::npos) << lines;
}

TEST_F(Achievements, ACompleteRecordCountsOnce) {
  std::unique_ptr<cManAchievement> made = Make();
  cManAchievement& achievements = *made;
  cAchievementsEX* record = achievements.Find("LOCAL");
  int callbacks = 0;
  achievements.SetUnlockCallback([&callbacks](cAchievementsEX*) { ++callbacks; });
  record->SetProgress(100.0f);
  Steps(achievements, 1);
  EXPECT_EQ(achievements.GetPoints(), 1);
  // 150 to a complete record: no second completion, no second report.
  record->SetProgress(150.0f);
  EXPECT_EQ(record->state, ACHIEVEMENT_SYNCED);
  Steps(achievements, 2);
  EXPECT_EQ(achievements.GetPoints(), 1);
  EXPECT_EQ(callbacks, 1);
}

TEST_F(Achievements, ALocalCompletionIsListedAfterTheFourthStep) {
  std::unique_ptr<cManAchievement> made = Make();
  cManAchievement& achievements = *made;
  std::vector<std::string> unlocked;
  achievements.SetUnlockCallback([&unlocked](cAchievementsEX* r) { unlocked.push_back(r->id); });
  achievements.Find("LOCAL")->SetProgress(100.0f);
  Steps(achievements, 1);  // the completing step
  EXPECT_EQ(unlocked, std::vector<std::string>{"LOCAL"}) << "local records reach the callback too";
  Steps(achievements, 3);
  EXPECT_FALSE(SaveFileExists("achievement.xml"));
  Steps(achievements, 1);
  const std::string text = ReadScrambled("achievement.xml");
  EXPECT_NE(text.find("<root>\n    <achievements>\n        <achievement>LOCAL</achievement>\n    </achievements>"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("<achievement>LOCAL</achievement>", text.find("LOCAL") + 5), std::string::npos)
      << "a repeated id is one record each, the incomplete second is not listed";
}

TEST_F(Achievements, NoProfileNoFile) {
  GetUserProfiles()->SignOut();
  std::unique_ptr<cManAchievement> made = Make();
  cManAchievement& achievements = *made;
  achievements.Find("LOCAL")->SetProgress(100.0f);
  Steps(achievements, 8);
  EXPECT_FALSE(SaveFileExists("achievement.xml"));
  // The save waits for a profile; the countdown did not move meanwhile.
  GetUserProfiles()->GetCurrent();
  Steps(achievements, 4);
  EXPECT_FALSE(SaveFileExists("achievement.xml"));
  Steps(achievements, 1);
  EXPECT_TRUE(SaveFileExists("achievement.xml"));
}

TEST_F(Achievements, AnUnwritableFolderKeepsTheSavePending) {
  std::unique_ptr<cManAchievement> made = Make();
  cManAchievement& achievements = *made;
  achievements.Find("LOCAL")->SetProgress(100.0f);
  BreakSaveFolder();
  Steps(achievements, 5);
  MendSaveFolder();
  EXPECT_FALSE(SaveFileExists("achievement.xml"));
  Steps(achievements, 2);
  EXPECT_NE(ReadScrambled("achievement.xml").find("LOCAL"), std::string::npos);
}

TEST_F(Achievements, StoreAchievementsSynchroniseWithTheStore) {
  ASSERT_TRUE(store::UserStats()->SetAchievement("ACH_STORE"));
  std::unique_ptr<cManAchievement> made = Make();
  cManAchievement& achievements = *made;
  int callbacks = 0;
  achievements.SetUnlockCallback([&callbacks](cAchievementsEX*) { ++callbacks; });
  LogCapture log;
  Steps(achievements, 2);
  cAchievementsEX* record = achievements.Find("STORE");
  EXPECT_EQ(record->GetProgress(), 100.0f);
  EXPECT_NE(record->unlockTime, 0u);
  EXPECT_EQ(record->name, "") << "the store's texts replace the definitions'";
  EXPECT_EQ(achievements.GetPoints(), 1);
  EXPECT_EQ(callbacks, 0) << "an achievement the store already had is no new unlock";
  const std::string lines = log.Take();
  EXPECT_EQ(LogCapture::Count(lines, "GET STORE-ACH_STORE-100.000000"), 1u) << lines;
  EXPECT_EQ(LogCapture::Count(lines, "UPDATE"), 0u);
}

TEST_F(Achievements, RaisedStoreAchievementsReachTheStore) {
  std::unique_ptr<cManAchievement> made = Make();
  cManAchievement& achievements = *made;
  Steps(achievements, 1);
  cAchievementsEX* record = achievements.Find("STORE");
  bool achieved = true;
  EXPECT_FALSE(store::UserStats()->GetAchievementAndUnlockTime("ACH_STORE", &achieved, nullptr));
  record->SetProgress(60.0f);
  Steps(achievements, 1);
  EXPECT_FALSE(store::UserStats()->GetAchievementAndUnlockTime("ACH_STORE", &achieved, nullptr))
      << "progress below 100 is never sent";
  record->SetProgress(100.0f);
  Steps(achievements, 1);
  EXPECT_TRUE(store::UserStats()->GetAchievementAndUnlockTime("ACH_STORE", &achieved, nullptr));
  EXPECT_TRUE(achieved);
  EXPECT_EQ(achievements.GetPoints(), 1);
  // Store achievements never go to the local file.
  Steps(achievements, 5);
  EXPECT_EQ(ReadScrambled("achievement.xml").find("STORE"), std::string::npos);
}

TEST_F(Achievements, LoadProgressRaisesOnlyLocalRecords) {
  const std::string text =
      "<root><achievements><achievement>LOCAL</achievement><achievement>STORE</achievement>"
      "<achievement>NOBODY</achievement><achievement/></achievements></root>";
  ASSERT_TRUE(WriteFileReplacing("@achievement.xml", FILEMAN_WRITE | FILEMAN_BINARY | FILEMAN_SCRAMBLE, text.data(),
                                 static_cast<uint32_t>(text.size())));
  std::unique_ptr<cManAchievement> made = Make();
  cManAchievement& achievements = *made;
  achievements.LoadProgress();
  EXPECT_EQ(achievements.Find("LOCAL")->GetProgress(), 100.0f);
  EXPECT_EQ(achievements.Find("STORE")->GetProgress(), 0.0f);
  Steps(achievements, 1);
  EXPECT_EQ(achievements.GetPoints(), 1);
}

TEST_F(Achievements, AverageProgressAndUnlockedTogether) {
  std::unique_ptr<cManAchievement> made = Make();
  cManAchievement& two = *made;
  cAchievementsEX* a = two.Add("A", "ACH_A");
  cAchievementsEX* b = two.Add("B", "ACH_B");
  a->SetProgress(50.0f);
  b->SetProgress(100.0f);
  // The definitions' five records count too: (0.5 + 1) / 7.
  EXPECT_FLOAT_EQ(two.GetAverageProgress(), 1.5f / 7.0f);
  a->SetProgress(100.0f);
  a->unlockTime = 1000;
  b->unlockTime = 1009;
  EXPECT_EQ(two.ListUnlockedTogether(), (std::set<std::string>{"ACH_A", "ACH_B"}));
  b->unlockTime = 1010;
  EXPECT_TRUE(two.ListUnlockedTogether().empty());
}

TEST_F(Achievements, RaisingFromAnotherThreadWhileTheStepRuns) {
  std::unique_ptr<cManAchievement> made = Make();
  cManAchievement& achievements = *made;
  for (int i = 0; i < 50; ++i) achievements.Add("EXTRA_" + std::to_string(i), "");
  std::atomic<bool> done{false};
  std::thread raiser([&] {
    for (int round = 1; round <= 100; ++round) {
      for (int i = 0; i < 50; ++i) {
        if (cAchievementsEX* record = achievements.Find("EXTRA_" + std::to_string(i))) {
          record->SetProgress(static_cast<float>(round));
        }
      }
    }
    done = true;
  });
  while (!done) achievements.Update();
  raiser.join();
  Steps(achievements, 1);
  EXPECT_EQ(achievements.GetPoints(), 50);
  EXPECT_FLOAT_EQ(achievements.GetAverageProgress(), 50.0f / 55.0f);
}

TEST_F(Achievements, ExportMergesTheStoreTexts) {
  std::string json;
  const char* block[] = {"    \"apiname\": \"ACH_NEW\",",
                         "x",
                         "x",
                         "x",
                         "x",
                         "    \"name\": \"New one\",",
                         "x",
                         "x",
                         "x",
                         "x",
                         "    \"desc\": \"Do it\",",
                         "x",
                         "x",
                         "x",
                         "x",
                         "x",
                         "x",
                         "x"};
  for (const char* line : block) json += std::string(line) + "\n";
  json += "ACH_STORE\nx\nx\nx\nx\nStore name\nx\nx\nx\nx\nStore text\n";  // 11 lines: still read
  json += "CUT\nx\nx\n";                                                  // too short: left out
  ASSERT_TRUE(
      WriteFileReplacing("@out.json", FILEMAN_WRITE | FILEMAN_BINARY, json.data(), static_cast<uint32_t>(json.size())));
  cFileMan_MemData::RegisterCopy("achievement.xml", std::string(kDefinitions));
  ExportAchievements();
  cFileMan_MemData::Unregister("achievement.xml");
  std::string text;
  std::unique_ptr<tinyxml2::XMLDocument> document(openXMLDoc("@new_achievement.xml", nullptr, false, text));
  ASSERT_NE(document, nullptr);
  EXPECT_NE(text.find("<description>Do it</description>\n            <id>ACH_NEW</id>\n"
                      "            <name>New one</name>\n            <steam>ACH_NEW</steam>"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<id>ACH_STORE</id>"), std::string::npos) << "keyed by the store name, not the id";
  EXPECT_NE(text.find("<id>STORE</id>\n            <name>Store one</name>\n            <steam>ACH_STORE</steam>"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("CUT"), std::string::npos);
}

}  // namespace
