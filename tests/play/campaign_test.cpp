// The campaign on the play screen: its messages, the saved record in the
// variables, stage rewards and links, the missions of a stage's game, the
// stage map and the tuning shop, and the analog nudge.
#include "play/internal/campaign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fs/file_man.h"
#include "fs/mem_file.h"
#include "game_screen_fixture.h"
#include "kernel/text_util.h"
#include "platform/store_client.h"
#include "play/internal/analog_nudge.h"
#include "play/internal/game_modes.h"
#include "play/save_text.h"
#include "support/held_keys.h"
#include "support/log_capture.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_container.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_progress_bar.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_effects.h"
#include "ui/settings/dialog_settings.h"
#include "ui/settings/dialog_settings_store.h"

namespace zqv {
namespace {

using testsupport::GameScreenFixture;

const std::string kFreshStages = "0" + std::string(167, '1');

class Campaign : public GameScreenFixture {
 protected:
  void SetUp() override {
    GameScreenFixture::SetUp();
    kernel->m_eventControl->AddEntry(new RecordingScreen("menu", &menuLog));
    for (auto& list : cCampaign::CampaignLinks()) list.clear();
    char pattern[] = "/tmp/zqv_campaign_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    folder = made;
  }
  void TearDown() override {
    for (auto& list : cCampaign::CampaignLinks()) list.clear();
    cFileMan_MemData::Unregister("links_1.xml");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    GameScreenFixture::TearDown();
  }
  // The links file as the content packages would give it.
  void WriteLinks(const std::string& xml) { cFileMan_MemData::RegisterCopy("links_1.xml", xml); }
  void Send(const std::string& text) { screen->OnMessage(text.c_str()); }
  // A control message as a button reports it.
  void Press(const std::string& control) { Send("DIALOG 4 campaign " + control + " 1"); }
  int32_t Int(const std::string& name) { return Var(name)->GetInt(); }
  std::string Text(const std::string& name) { return Var(name)->GetString(); }
  static std::string Shown(cDialogText* text) { return WideToUtf8(text->GetLiteralText()); }
  static int32_t QueuedEvents(const std::string& event) {
    int32_t n = 0;
    for (const auto& queued : DialogEventQueue()) n += queued.first == event ? 1 : 0;
    return n;
  }

  std::vector<std::string> menuLog;
  std::string folder;
};

TEST_F(Campaign, FirstLoadResetsOpensStageZeroAndSavesInMemory) {
  LogCapture log(LOG_INFO);
  Send("CampaignLoad");
  EXPECT_EQ(Text("stagelocked"), kFreshStages);
  for (int t = 1; t <= 8; ++t) EXPECT_EQ(Int("tuning" + std::to_string(t) + "value"), 0);
  EXPECT_EQ(Int("tuninglvlvalue"), 0);
  EXPECT_EQ(Int("tuningcoinvalue"), 0);
  EXPECT_GT(Text("stagelockedsave").size(), 32u);
  EXPECT_EQ(Int("tuning1max"), 9);
  EXPECT_EQ(Int("tuning8max"), 5);
  EXPECT_EQ(Int("tuning9price"), 35);
  EXPECT_EQ(Int("tuning10price"), 40);
  EXPECT_EQ(screen->GetStageState(0), 0);
  EXPECT_TRUE(screen->IsStageLocked(167));
  EXPECT_EQ(screen->GetStageState(168), 0) << "no stage there";
  const std::string lines = log.Take();
  EXPECT_NE(lines.find("links_1.xml"), std::string::npos) << "a missing links file is logged";
  EXPECT_EQ(lines.find("Search failed"), std::string::npos) << "a menu without the map stays quiet";
}

TEST_F(Campaign, SaveThenLoadRestoresTheCampaign) {
  std::string stages = kFreshStages;
  stages[0] = '2';
  stages[1] = '2';
  stages[2] = '0';
  Var("stagelocked")->SetString(stages);
  for (int t = 1; t <= 8; ++t) Var("tuning" + std::to_string(t) + "value")->SetInt(t % 4);
  Var("tuningcoinvalue")->SetInt(17);
  Var("tuninglvlvalue")->SetInt(2);
  Var("campaign_launch")->SetInt(6);
  Var("campaign_time")->SetFloat(123.75f);
  Var("campaign_distance")->SetFloat(4567.25f);
  Var("campaign_table")->SetInt(1);
  Send("CampaignSave");
  const std::string saved = Text("stagelockedsave");

  Var("stagelocked")->SetString("x");
  for (int t = 1; t <= 8; ++t) Var("tuning" + std::to_string(t) + "value")->SetInt(9);
  for (const char* name : {"tuningcoinvalue", "tuninglvlvalue", "campaign_launch", "campaign_time", "campaign_distance",
                           "campaign_table"}) {
    Var(name)->SetInt(-1);
  }
  Send("CampaignLoad");

  EXPECT_EQ(Text("stagelocked"), stages);
  for (int t = 1; t <= 8; ++t) EXPECT_EQ(Int("tuning" + std::to_string(t) + "value"), t % 4) << t;
  EXPECT_EQ(Int("tuningcoinvalue"), 17);
  EXPECT_EQ(Int("tuninglvlvalue"), 2);
  EXPECT_EQ(Int("campaign_launch"), 6);
  EXPECT_EQ(Var("campaign_time")->GetFloat(), 123.0f) << "the time comes back without its fraction";
  EXPECT_EQ(Var("campaign_distance")->GetFloat(), 4567.25f);
  EXPECT_EQ(Int("campaign_table"), 1);
  EXPECT_EQ(Int("maxtuning"), 8);
}

TEST_F(Campaign, AChangedSavedTextChangesNothing) {
  Send("CampaignLoad");
  Var("tuningcoinvalue")->SetInt(40);
  screen->SaveCampaign(Text("stagelocked"));
  const std::string saved = Text("stagelockedsave");
  Var("tuningcoinvalue")->SetInt(3);

  for (size_t at : {size_t{0}, size_t{31}, size_t{32}, size_t{100}, saved.size() - 12}) {
    std::string changed = saved;
    changed[at] = changed[at] == 'B' ? 'C' : 'B';
    screen->LoadCampaignSave(changed);
    EXPECT_EQ(Int("tuningcoinvalue"), 3) << "character " << at;
  }
  screen->LoadCampaignSave(saved.substr(0, 32));  // the digest alone is too short
  EXPECT_EQ(Int("tuningcoinvalue"), 3);
  screen->LoadCampaignSave(saved);
  EXPECT_EQ(Int("tuningcoinvalue"), 40);
}

TEST_F(Campaign, OversizedSavedTextOrRecordIsRefused) {
  // A settings file may hold anything: a text that would decode past the
  // format's buffer is ignored, and the campaign starts over.
  Var("stagelockedsave")->SetString(std::string(32, 'f') + std::string(4000, '/'));
  Send("CampaignLoad");
  EXPECT_EQ(Text("stagelocked"), kFreshStages);
  const std::string good = Text("stagelockedsave");
  EXPECT_GT(good.size(), 32u);

  // A record beyond the format's limit keeps the previous saved value.
  LogCapture log(LOG_INFO);
  screen->SaveCampaign(std::string(2000, '1'));
  EXPECT_EQ(Text("stagelockedsave"), good);
  EXPECT_NE(log.Take().find("beyond the format's limit"), std::string::npos);
}

TEST_F(Campaign, EditorCoinsSaveAndLoad) {
  Var("editorCoinValue")->SetInt(25);
  screen->SaveEditorCoins();
  Var("editorCoinValue")->SetInt(0);
  screen->LoadSavedVariables(Text("editorCoinValueSave"));
  EXPECT_EQ(Int("editorCoinValue"), 25);
}

TEST_F(Campaign, CompletedStagesGrantCoinsOpenLinksAndRewards) {
  WriteLinks(
      "<map>"
      "<button name=\"button1_031\" type=\"1\"><linkto name=\"button1_032\"/><link name=\"button1_033\"/></button>"
      "<stage name=\"button1_036\"><other name=\"button1_037\"/><linkto name=\"button1_200\"/></stage>"
      "<button name=\"button1_500\"><linkto name=\"button1_001\"/></button>"
      "</map>");
  Send("CampaignLoad");
  EXPECT_EQ(cCampaign::CampaignLinks()[31], (std::vector<int32_t>{32, 33}));
  EXPECT_TRUE(cCampaign::CampaignLinks()[36].empty()) << "links start at the first \"linkto\"";
  std::string stages = Text("stagelocked");
  stages[33] = '2';
  Var("stagelocked")->SetString(stages);

  screen->UpdateCampaignRewards(31);
  EXPECT_EQ(Int("tuningcoinvalue"), 8);
  EXPECT_EQ(Int("campaignCoinGet"), 8);
  stages = Text("stagelocked");
  EXPECT_EQ(stages.substr(31, 3), "202") << "32 opens, 33 stays completed";

  Var("campaignCurrentID")->SetInt(36);
  Send("CampaignGameComplete");
  EXPECT_EQ(Int("tuningcoinvalue"), 8 + 13);
  EXPECT_EQ(Int("campaignCoinGet"), 13);
  EXPECT_EQ(Text("stagelocked")[36], '2');
  EXPECT_EQ(Int("tuninglvlvalue"), 3);

  screen->UpdateCampaignRewards(167);
  EXPECT_EQ(Int("campaign_table"), 1);
  EXPECT_EQ(screen->achievements, (std::vector<std::string>{"ACH_CAMPAIGN_01"}));
  EXPECT_EQ(Int("campaignCoinGet"), 3);

  const std::string before = Text("stagelocked");
  for (int32_t outside : {-1, 168, 255}) screen->UpdateCampaignRewards(outside);
  EXPECT_EQ(Text("stagelocked"), before);
  EXPECT_EQ(Int("campaignCoinGet"), 3);
}

TEST_F(Campaign, LinksFileEntriesFollowTheFirstButtonWhateverTheirName) {
  WriteLinks(
      "<links><note/><button name=\"button1_001\"><linkto name=\"button1_002\"/></button>"
      "<other name=\"button1_002\"><linkto name=\"button1_003\"/><x name=\"nonsense\"/></other></links>");
  screen->ReadCampaignLinks();
  EXPECT_EQ(cCampaign::CampaignLinks()[1], (std::vector<int32_t>{2}));
  EXPECT_EQ(cCampaign::CampaignLinks()[2], (std::vector<int32_t>{3, 0})) << "an unmatched name is stage 0";
}

TEST_F(Campaign, StageGameMissionsAreSeededByTheStage) {
  auto& missions = screen->table->content.gameModeMissions;
  missions[1] = {4, 9, 2};
  missions[2] = {9, 11};
  missions[3] = {6, 4};
  missions[10] = {99};
  auto* bar = Add<cDialogProgressBar>("flipper_status");
  Var("tuning1value")->SetInt(2);

  Var("campaignCurrentID")->SetInt(0);
  Var("campaignCurrentPage")->SetInt(3);
  Send("CampaignGameID");
  EXPECT_EQ(missions[10], (std::vector<int32_t>{7}));
  EXPECT_EQ(bar->GetMaxValue(), 11.0f);
  EXPECT_EQ(bar->GetValue(), 11.0f);

  Var("campaignCurrentID")->SetInt(5);
  Var("campaignCurrentPage")->SetInt(2);
  Send("CampaignGameID");
  const std::vector<int32_t> first = missions[10];
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NE(first[0], first[1]);
  for (int32_t m : first) EXPECT_TRUE(std::set<int32_t>({2, 4, 6, 9, 11}).count(m)) << m;
  Send("CampaignGameID");
  EXPECT_EQ(missions[10], first);

  Var("campaignCurrentPage")->SetInt(7);
  Send("CampaignGameID");
  ASSERT_EQ(missions[10].size(), 7u);
  EXPECT_EQ(std::set<int32_t>(missions[10].begin(), missions[10].end()), (std::set<int32_t>{0, 2, 4, 6, 9, 11}))
      << "padded with mission 0";

  Var("campaignCurrentID")->SetInt(18);
  Send("CampaignGameID");
  EXPECT_EQ(missions[10], (std::vector<int32_t>{7, 2}));
  Var("campaignCurrentID")->SetInt(19);
  Send("CampaignGameID");
  EXPECT_EQ(missions[10], (std::vector<int32_t>{5, 3}));
}

// A map with the first three stages, the page container and the shop.
class CampaignMap : public Campaign {
 protected:
  void SetUp() override {
    Campaign::SetUp();
    pages = Add<cDialogContainer>("cont1");
    for (int i = 0; i < 3; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "button1_%03d", i);
      stageButtons[i] = Add<cDialogButton>(name);
      stageButtons[i]->SetTexture(("stage_table" + std::to_string(i)).c_str());
      std::snprintf(name, sizeof name, "lock1_%03d_img", i);
      locks[i] = Add<cDialogImage>(name);
      std::snprintf(name, sizeof name, "label1_%03d", i);
      labels[i] = Add<cDialogText>(name);
    }
    for (int t = 1; t <= 8; ++t) {
      tuningButtons[t] = Add<cDialogButton>("tuning" + std::to_string(t));
      tuningLabels[t] = Add<cDialogText>("tuning" + std::to_string(t) + "_label");
    }
    coins = Add<cDialogText>("tuningcoin_text");
    level = Add<cDialogText>("tuningLVL_text");
    Add("tuning_areyousure");
    Add("tuning_youdonthave");
    Send("CampaignLoad");
  }

  cDialogContainer* pages = nullptr;
  cDialogButton* stageButtons[3] = {};
  cDialogImage* locks[3] = {};
  cDialogText* labels[3] = {};
  cDialogButton* tuningButtons[9] = {};
  cDialogText* tuningLabels[9] = {};
  cDialogText* coins = nullptr;
  cDialogText* level = nullptr;
};

TEST_F(CampaignMap, StagesShowTheirState) {
  Var("stagelocked")->SetString("2" + std::string("0") + std::string(166, '1'));
  screen->UpdateCampaignMap(Text("stagelocked"));

  EXPECT_EQ(locks[0]->GetTexture(), "map_icons_0");
  EXPECT_FALSE(labels[0]->IsVisible());
  EXPECT_EQ(locks[1]->GetTexture(), "map_icons_1");
  EXPECT_EQ(stageButtons[1]->GetColor().r, 0.0f);
  EXPECT_TRUE(labels[1]->IsVisible());
  EXPECT_EQ(locks[2]->GetTexture(), "map_icons_2");
  EXPECT_EQ(stageButtons[2]->GetColor().r, 255.0f);
  EXPECT_EQ(locks[2]->GetDimensionRect().left, 0.5f);
  EXPECT_EQ(locks[2]->GetColor().r, 63.75f);
  EXPECT_EQ(locks[2]->GetOwnShaderName(), "menu_grayscale");
  auto* pulse = static_cast<sPulseEffect*>(DialogEffects().Get(locks[1], "pulse"));
  ASSERT_NE(pulse, nullptr);
  EXPECT_EQ(pulse->speed, 2.5f);
  EXPECT_EQ(pulse->low, 0.2f);
  EXPECT_EQ(stageButtons[2]->selectKey.Pulse().x, 0.95f);
  EXPECT_EQ(Shown(level), "LEVEL 1");
  EXPECT_EQ(Int("tuninglvlvalue"), 1);
}

TEST_F(CampaignMap, ShopSellsTheNextLevelForItsPrice) {
  Press("tuning1");
  EXPECT_EQ(QueuedEvents("showUp_tuning_youdonthave"), 1);
  EXPECT_EQ(QueuedEvents("showUp_tuning_areyousure"), 0);
  Press("tuning_areyousure_yes");
  EXPECT_EQ(Int("tuning1value"), 0) << "no coins, no purchase";

  Var("tuningcoinvalue")->SetInt(1);
  Press("tuning1");
  EXPECT_EQ(QueuedEvents("showUp_tuning_areyousure"), 1);
  Press("tuning_areyousure_yes");
  EXPECT_EQ(Int("tuning1value"), 1);
  EXPECT_EQ(Int("tuningcoinvalue"), 0);
  EXPECT_EQ(Shown(tuningLabels[1]), "2/10 \n 5 COINS");
  EXPECT_EQ(Shown(coins), "0 COIN");
  EXPECT_EQ(Shown(tuningLabels[2]), "1/6 \n 1 COIN");

  Var("tuningcoinvalue")->SetInt(5);
  Press("tuning_areyousure_yes");  // the same tuning again
  EXPECT_EQ(Int("tuning1value"), 2);
  std::vector<sSavedPair> pairs;
  ASSERT_TRUE(OpenSavedRecord(Text("stagelockedsave"), &pairs)) << "each purchase is saved";
}

TEST_F(CampaignMap, FullTuningIsDisabledUntilAReset) {
  Var("tuning2value")->SetInt(5);
  Var("tuningcoinvalue")->SetInt(100);
  screen->UpdateCampaignMap(Text("stagelocked"));
  EXPECT_EQ(Shown(tuningLabels[2]), "6/6 \n FULL");
  EXPECT_FALSE(tuningButtons[2]->IsEnabledHere(true));
  EXPECT_EQ(tuningButtons[2]->GetColor().a, 125.0f);

  Press("tuning2");
  Press("tuning_areyousure_yes");
  EXPECT_EQ(Int("tuning2value"), 5);
  EXPECT_EQ(Int("tuningcoinvalue"), 100);

  Press("campaign_reset_ok");
  EXPECT_EQ(Int("tuning2value"), 0);
  EXPECT_TRUE(tuningButtons[2]->IsEnabledHere(true)) << "an emptied tuning can be bought again";
  EXPECT_EQ(tuningButtons[2]->GetColor().a, 255.0f);
}

TEST_F(CampaignMap, OnlyOpenStagesStartTheirTable) {
  Var("stagelocked")->SetString("20" + std::string(166, '1'));
  pages->index = 2;
  Press("button1_002");  // locked
  EXPECT_EQ(Int("campaignCurrentID"), 2);
  EXPECT_EQ(Int("campaignCurrentPage"), 3);
  Press("button1_000");  // completed
  EXPECT_EQ(Int("campaignCurrentID"), 0);
  EXPECT_TRUE(menuLog.empty());

  pages->index = 0;
  Press("button1_001");
  EXPECT_EQ(Int("campaignCurrentID"), 1);
  EXPECT_EQ(Int("campaignCurrentPage"), 1);
  EXPECT_EQ(menuLog, (std::vector<std::string>{"menu.msg:campaignStart", "menu.msg:load_table1"}));

  menuLog.clear();
  stageButtons[1]->SetTexture("short");
  Press("button1_001");
  Press("button1_999");
  EXPECT_TRUE(menuLog.empty()) << "no table id, no stage: nothing starts";
  EXPECT_EQ(Int("campaignCurrentID"), 1);
}

TEST_F(CampaignMap, LeavingTheMapWritesTheSettingsFile) {
  const std::string previous = GetSaveFolder();
  GetSaveFolder() = folder + "/";
  GetDialogFrameworkSettings().store = &DialogSettingsStore();
  // The store is the process's: the text it last wrote went to an earlier
  // test's save folder, not to this one.
  DialogSettingsStore().lastText.clear();
  DialogSettingsStore().AddStringExtension("stagelockedsave", "", true);
  Press("mode_back");
  GetDialogFrameworkSettings().store = nullptr;
  DialogSettingsStore().Reset();
  GetSaveFolder() = previous;
  std::ifstream in(folder + "/settings.xml");
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(file.find(Text("stagelockedsave")), std::string::npos);
}

// ---- analog nudge ----------------------------------------------------------

struct sNudgeRun {
  sAnalogNudgeTracker tracker;
  int32_t pushes = 0;
  VECTOR3 force{0, 0, 0};
  // A frame of 1/60 s with the stick at (x, y).
  void Frame(float x, float y) {
    VECTOR3 input{x, y, 0.0f};
    VECTOR3 out{0, 0, 0};
    if (cAnalogNudge::Step(tracker, input, 1.0f / 60.0f, &out)) {
      ++pushes;
      force = out;
    }
  }
};

TEST(AnalogNudge, OneNudgePerFlickAndNoneWhileHeld) {
  sNudgeRun run;
  for (int i = 0; i < 5; ++i) run.Frame(0.0f, 0.0f);
  EXPECT_EQ(run.pushes, 0);
  run.Frame(0.3f, 0.0f);
  run.Frame(0.6f, 0.0f);  // moving
  EXPECT_EQ(run.pushes, 0);
  for (int i = 0; i < 30; ++i) run.Frame(0.6f, 0.0f);
  EXPECT_EQ(run.pushes, 1) << "a rest further out pushes once";
  EXPECT_NEAR(run.force.x, 0.6f, 1e-6f);
  EXPECT_EQ(run.force.y, 0.0f);

  run.Frame(0.3f, 0.0f);
  for (int i = 0; i < 10; ++i) run.Frame(0.3f, 0.0f);
  EXPECT_EQ(run.pushes, 1) << "a rest nearer the centre does not push";
  run.Frame(0.0f, 0.0f);
  for (int i = 0; i < 10; ++i) run.Frame(0.0f, 0.0f);
  EXPECT_EQ(run.pushes, 1);
  EXPECT_EQ(run.tracker.reference.x, 0.0f) << "the centre becomes the reference";
  run.Frame(0.0f, 0.4f);
  for (int i = 0; i < 10; ++i) run.Frame(0.0f, 0.4f);
  EXPECT_EQ(run.pushes, 2);
  EXPECT_NEAR(run.force.y, 0.4f, 1e-6f);
}

TEST(AnalogNudge, InputIsClampedInPlace) {
  sAnalogNudgeTracker tracker;
  VECTOR3 input{3.0f, -2.0f, 0.5f};
  VECTOR3 force{0, 0, 0};
  cAnalogNudge::Step(tracker, input, 0.0f, &force);
  EXPECT_EQ(input.x, 1.0f);
  EXPECT_EQ(input.y, -1.0f);
  EXPECT_EQ(input.z, 0.5f);
}

TEST_F(Campaign, TuningSevenWeighsTheAnalogNudgeInCampaignGames) {
  kernel->m_clock->SetFrameTime(1.0 / 30.0);
  auto flick = [this](int32_t controller) {
    for (float x : {0.0f, 0.0f, 0.5f, 0.5f, 0.5f}) {
      VECTOR3 input{x, 0.0f, 0.0f};
      screen->GetAnalogNudge().ApplyController(*screen, controller, input);
    }
  };
  screen->GetModes().campaignMode = 1;
  Var("tuning7value")->SetInt(0);
  flick(0);
  EXPECT_TRUE(screen->nudges.empty());
  Var("tuning7value")->SetInt(6);
  flick(1);
  ASSERT_EQ(screen->nudges.size(), 1u);
  EXPECT_NEAR(screen->nudges[0].x, 0.5f * 6 * 0.167f, 1e-6f);
  screen->GetModes().campaignMode = 0;
  flick(2);
  ASSERT_EQ(screen->nudges.size(), 2u);
  EXPECT_NEAR(screen->nudges[1].x, 0.5f, 1e-6f);
}

// One store controller whose "ingame_nudge" stick the test moves.
class NudgeStick final : public platform::store::ControllerApi {
 public:
  bool Init() override { return true; }
  bool Shutdown() override { return true; }
  void RunFrame() override {}
  int32_t GetConnectedControllers(uint64_t* handles) override {
    handles[3] = 7;
    return 1;
  }
  uint64_t GetActionSetHandle(const char*) override { return 1; }
  uint64_t GetDigitalActionHandle(const char*) override { return 2; }
  uint64_t GetAnalogActionHandle(const char*) override { return 3; }
  uint64_t GetCurrentActionSet(uint64_t) override { return 1; }
  void ActivateActionSet(uint64_t, uint64_t) override {}
  bool GetDigitalActionData(uint64_t, uint64_t) override { return false; }
  AnalogData GetAnalogActionData(uint64_t, uint64_t) override { return {x, y, true}; }
  void TriggerVibration(uint64_t, uint16_t, uint16_t) override {}
  float x = 0.0f;
  float y = 0.0f;
};

TEST_F(Campaign, RefreshCodeSeventeenNudgesFromTheStoreStick) {
  NudgeStick stick;
  platform::store::SetController(&stick);
  cXControll input(kernel);
  input.SetInputSource(std::make_unique<cHeldKeys>());
  input.SetStoreInputActive(true);
  input.AddActionSet("InGameControls");
  input.GetActionSet("InGameControls")->AddAnalogAction("ingame_nudge");
  screen->input = &input;
  kernel->m_clock->SetFrameTime(1.0 / 30.0);
  auto frame = [&](float x, float y) {
    stick.x = x;
    stick.y = y;
    input.Update(1.0 / 30.0);
    screen->c_pinballtable::RefreshUI(17);
  };
  for (int i = 0; i < 3; ++i) frame(0.0f, 0.0f);
  for (int i = 0; i < 3; ++i) frame(0.0f, 0.5f);  // the stick pushed up
  screen->input = nullptr;
  input.SetStoreInputActive(false);
  platform::store::SetController(nullptr);
  ASSERT_EQ(screen->nudges.size(), 1u);
  EXPECT_EQ(screen->nudges[0].x, 0.0f);
  EXPECT_NEAR(screen->nudges[0].z, 0.5f, 1e-6f) << "up on the stick pushes the table forward";
}

}  // namespace
}  // namespace zqv
