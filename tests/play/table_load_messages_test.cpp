// The play screen's table load (with a stand-in for the table object's own
// load), its named messages, the per-table light settings, the binding
// labels and the room's dust.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "effects/particle_world.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "kernel/text_util.h"
#include "kernel/thread.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "play/internal/game_modes.h"
#include "play/internal/room_particles.h"
#include "play/internal/table_load_steps.h"
#include "play/pinball_table.h"
#include "play/play_links.h"
#include "support/load_on_worker.h"
#include "table/table.h"
#include "table/table_links.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_checkbox.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_slider.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog.h"
#include "ui/dialog_events.h"
#include "ui/dialog_registry.h"

using namespace zqv;

namespace {

using Codes = std::vector<int32_t>;
using Events = std::vector<std::string>;

// A camera whose descriptions gave some zones; it tells when it goes.
class ZoneCamera final : public iTableCamera {
 public:
  ZoneCamera(int32_t read, std::thread::id* deletedOn)
      : zones(static_cast<size_t>(read)), m_read(read), m_deletedOn(deletedOn) {}
  ~ZoneCamera() override { *m_deletedOn = std::this_thread::get_id(); }
  int32_t GetCameraCount() override { return static_cast<int32_t>(zones.size()); }
  void Reload() override {}
  std::vector<cCameraZone>* GetZones() override { return &zones; }
  int32_t GetReadZoneCount() const override { return m_read; }

  std::vector<cCameraZone> zones;

 private:
  int32_t m_read;
  std::thread::id* m_deletedOn;
};

class MessageLogEditor final : public ArtworkEditorHolder {
 public:
  explicit MessageLogEditor(Events* log) : m_log(log) {}
  void Release() override {}
  void HandleMessage(const char* text) override { m_log->push_back(std::string("editor:") + text); }
  void ResetView() override {}
  void ApplyView() override {}
  void ResetState() override {}
  void OpenPanels() override { m_log->push_back("editor.OpenPanels"); }
  void Update(float) override {}
  void DrawLayers() override { m_log->push_back("editor.DrawLayers"); }
  void DrawCover() override { m_log->push_back("editor.DrawCover"); }

 private:
  Events* m_log;
};

// The screen with the table object's load and the later parts' steps
// replaced by records.
class LoadUnderTest : public c_pinballtable {
 public:
  LoadUnderTest() : c_pinballtable("game") {}
  void LoadTableObject(const std::string& id) override {
    loadThread = std::this_thread::get_id();
    table->tableId = id;
    table->camera = new ZoneCamera(readZones, &cameraDeletedOn);
  }
  void CreateSegmentDisplays(const std::vector<std::string>& names, cSemaphore* done) override {
    segmentThread = std::this_thread::get_id();
    segmentNames = names;
    c_pinballtable::CreateSegmentDisplays(names, done);
  }
  void RefreshUI(int32_t code) override {
    refreshed.push_back(code);
    if (code == 9 && variables != nullptr) gameModeDuringNewGame = variables->Get("options_gamemod")->GetInt();
  }
  std::vector<std::string> GetAchievementNames() override { return achievements; }
  void SaveEditorCoins() override { events.push_back("SaveEditorCoins"); }
  int OnControlMessage(const char* text) override {
    events.push_back(std::string("control:") + text);
    return 0;
  }
  int OnEndOfGameMessage(const char* text) override {
    events.push_back(std::string("tail:") + text);
    tailThreads.push_back(std::this_thread::get_id());
    return 7;
  }
  // The queued codes, drained in order.
  Codes Drain() {
    refreshed.clear();
    DrainUIRefreshQueue();
    return refreshed;
  }

  int32_t readZones = 2;
  std::thread::id loadThread, segmentThread, cameraDeletedOn;
  std::vector<std::string> segmentNames;
  std::vector<std::string> achievements;
  Codes refreshed;
  int32_t gameModeDuringNewGame = -1;
  Events events;
  std::vector<std::thread::id> tailThreads;
};

struct LoadKernel : testing::Test {
  cXKernel* kernel = GetKernel();
  std::unique_ptr<LoadUnderTest> screen;
  cDialog* root = nullptr;

  void SetUp() override {
    GetMainThread();
    kernel->m_variableTable = new cVariableTable();
    kernel->m_clock = new cXClock();
    screen = std::make_unique<LoadUnderTest>();
    root = new cDialog("root");
    TopLevelDialogs().push_back(root);
  }
  void TearDown() override {
    screen.reset();
    XThreadTask::RunQueued(true);
    DeleteTopLevelDialogs();
    DialogRegistry().clear();
    DialogEventQueue().clear();
    DialogMessageQueue().clear();
    delete kernel->m_clock;
    kernel->m_clock = nullptr;
    delete kernel->m_variableTable;
    kernel->m_variableTable = nullptr;
  }
  cVariable* Var(const std::string& name) { return kernel->m_variableTable->Get(name); }
  template <class T>
  T* Add(T* control) {
    root->AddChild(control, true);
    return control;
  }
  // A radio panel with n linked check boxes.
  cDialogRadioPanel* AddRadio(const char* name, int32_t entries) {
    auto* panel = Add(new cDialogRadioPanel(name));
    for (int32_t i = 0; i < entries; ++i) {
      panel->AddLinkedEntry(Add(new cDialogCheckbox((std::string(name) + std::to_string(i)).c_str())));
    }
    return panel;
  }
  cDialogSlider* AddSlider(const char* name) {
    auto* slider = Add(new cDialogSlider(name));
    slider->SetMin(0.0f);
    slider->SetMax(100.0f);
    return slider;
  }
  void LoadOnWorker(const std::string& id) {
    testsupport::RunLoadOnWorker([this, id] { screen->LoadTable(id); });
  }
};

TEST_F(LoadKernel, APlainLoadQueuesTheCodesInOrderAndHandsItsJobsToTheMainThread) {
  screen->readZones = 3;
  screen->QueueUIRefresh(1000);  // a leftover of the last table
  const std::thread::id mainThread = std::this_thread::get_id();
  LoadOnWorker("t1");

  EXPECT_NE(screen->loadThread, mainThread) << "the table itself loads on the loading thread";
  EXPECT_EQ(screen->segmentThread, mainThread) << "the segment displays are made on the main thread";
  EXPECT_EQ(screen->segmentNames, c_pinballtable::SegmentMeshNames());
  EXPECT_EQ(screen->segmentNames.front(), "dmd_score01");
  EXPECT_EQ(screen->segmentNames.back(), "dmd_block_ball");
  EXPECT_EQ(screen->refreshed, Codes({56})) << "run at once: no script, so no 134; a plain game, so no 9";
  EXPECT_EQ(screen->tableLoaded, 1);
  EXPECT_EQ(Var("options_background_type_old")->GetInt(), -1);
  EXPECT_EQ(screen->table->ballCount, 3);
  ASSERT_NE(screen->table->camera, nullptr);
  EXPECT_EQ(screen->table->camera->GetZones()->size(), 7u) << "3 read + 4 default";

  Codes expected;
  for (int32_t code = 81; code <= 148; ++code) expected.push_back(code);
  for (int32_t code : {139, 140, 5, 5, 29, 49, 50, 39, 45, 35, 36, 57, 82}) expected.push_back(code);
  EXPECT_EQ(screen->Drain(), expected) << "the leftover dropped, a plain game's mode code is 5 again";
}

TEST_F(LoadKernel, TheModeCodeFollowsTheKindAndTheMission) {
  struct Case {
    int32_t cGameModes::*flag;
    int32_t mission;
    int32_t code;
  };
  const Case cases[] = {
      {nullptr, 0, 5},
      {nullptr, 3, 1},
      {&cGameModes::storyMode, 0, 1},
      {&cGameModes::networkMode, 0, 1},
      {&cGameModes::minigameMode, 0, 2},
  };
  for (const Case& c : cases) {
    LoadUnderTest fresh;
    if (c.flag != nullptr) fresh.GetModes().*c.flag = 1;
    fresh.table->onAction(54, c.mission);
    EXPECT_EQ(cTableLoadSteps::GetLoadModeCode(fresh), c.code) << c.mission;
  }
}

TEST_F(LoadKernel, AStoryLoadStartsItsGameWithModeSevenAndPutsTheModeBack) {
  Var("options_gamemod")->SetInt(4);
  screen->GetModes().storyMode = 1;
  LoadOnWorker("t1");
  EXPECT_EQ(screen->refreshed, Codes({56, 9}));
  EXPECT_EQ(screen->gameModeDuringNewGame, 7);
  EXPECT_EQ(Var("options_gamemod")->GetInt(), 4);
}

TEST_F(LoadKernel, TheSameTableTwiceIsTakenDownOnTheMainThreadFirstAndTheListsAreRebuilt) {
  screen->achievements = {"T1_CHALLENGE_A", "T2_SCORE_B", "T1_STORY_ACHIEVEMENT_C"};
  LoadOnWorker("t1");
  const auto first = screen->modeAchievements;
  EXPECT_EQ(first[0].size(), 2u);
  LoadOnWorker("t1");
  EXPECT_EQ(screen->cameraDeletedOn, std::this_thread::get_id()) << "the unload ran on the main thread";
  EXPECT_EQ(screen->modeAchievements, first) << "rebuilt, not appended to";
  EXPECT_EQ(screen->table->getTableId(), "t1");
}

TEST(AchievementLists, TheFirstMarkerInTheNameDecides) {
  const std::vector<std::string> names = {
      "DEMO_CHECKPOINT_SCORE_1",  // both markers: checkpoint only
      "DEMO_SCORE_2",
      "DEMO_SIMULATION_3",
      "DEMO_STORY_ACHIEVEMENT_4",
      "DEMO_90SEC_5",
      "DEMO_LAMPHUNTER_6",
      "DEMO_PLAIN_7",
      "OTHER_CHALLENGE_8",  // another table's
      "DEMO82_SURVIVOR_9",  // only for the table with the "82_" pass
  };
  std::array<std::vector<std::string>, c_pinballtable::kAchievementLists> lists;
  lists[5].push_back("left over");
  cTableLoadSteps::SortAchievements(names, "demo", "", lists);
  using L = std::vector<std::string>;
  EXPECT_EQ(lists[0], L(names.begin(), names.begin() + 7));
  EXPECT_EQ(lists[4], L({"DEMO_CHECKPOINT_SCORE_1"}));
  EXPECT_EQ(lists[3], L({"DEMO_SCORE_2", "DEMO_SIMULATION_3"}));
  EXPECT_EQ(lists[2], L({"DEMO_STORY_ACHIEVEMENT_4"}));
  EXPECT_EQ(lists[9], L({"DEMO_90SEC_5"}));
  EXPECT_EQ(lists[7], L({"DEMO_LAMPHUNTER_6"}));
  EXPECT_EQ(lists[1], L({"DEMO_PLAIN_7"}));
  EXPECT_TRUE(lists[5].empty()) << "emptied first";

  cTableLoadSteps::SortAchievements(names, "demo", "demo", lists);
  EXPECT_EQ(lists[6], L({"DEMO82_SURVIVOR_9"})) << "the second pass with \"82_\"";
  EXPECT_EQ(lists[0].back(), "DEMO82_SURVIVOR_9");
}

TEST_F(LoadKernel, TheArtworkHooksDrawOnlyWhileTheEditorIsOpen) {
  screen->OnArtworkLayersHook(0, 0);
  screen->OnArtworkCoverHook(0, 0);
  EXPECT_TRUE(screen->events.empty()) << "no holder";
  screen->artworkEditor = new MessageLogEditor(&screen->events);
  screen->OnArtworkLayersHook(1, 2);
  screen->OnArtworkCoverHook(3, 4);
  EXPECT_TRUE(screen->events.empty()) << "not active";
  screen->artworkEditor->active = true;
  screen->OnArtworkLayersHook(0, 0);
  screen->OnArtworkCoverHook(0, 0);
  EXPECT_EQ(screen->events, (Events{"editor.DrawLayers", "editor.DrawCover"}));
}

TEST_F(LoadKernel, NamedMessagesReturnOrGoOnInTheirOrder) {
  screen->artworkEditor = new MessageLogEditor(&screen->events);
  struct Case {
    const char* text;
    int result;
    Events events;
    Codes queued;
  };
  const Case cases[] = {
      {"save_securecoin", 7, {"SaveEditorCoins", "editor:save_securecoin", "tail:save_securecoin"}, {}},
      {"DIALOG 4 menu main_button_artwork 1",
       0,
       {"editor:DIALOG 4 menu main_button_artwork 1", "editor.OpenPanels",
        "control:DIALOG 4 menu main_button_artwork 1"},
       {89}},
      {"EVENT_BG_FLOOR", 7, {"editor:EVENT_BG_FLOOR", "tail:EVENT_BG_FLOOR"}, {59}},
      {"EVENT_BG_TABLESKIN", 7, {"editor:EVENT_BG_TABLESKIN", "tail:EVENT_BG_TABLESKIN"}, {73}},
      {"CHANGE_SLIDERS_FULL_MOBILE", 7, {"editor:CHANGE_SLIDERS_FULL_MOBILE", "tail:CHANGE_SLIDERS_FULL_MOBILE"}, {77}},
      {"EVENT_DEFAULT_KEYBOARD", 7, {"editor:EVENT_DEFAULT_KEYBOARD", "tail:EVENT_DEFAULT_KEYBOARD"}, {50}},
      {"mission_new_start", 0, {"editor:mission_new_start"}, {}},
      {"controllerDisconnected", 0, {"editor:controllerDisconnected"}, {79}},
      {"menuDevicePrefer", 1, {}, {}},
      {"minigame_score_1234", 1, {}, {}},
      {"minigame_score_none", 1, {}, {}},
  };
  for (const Case& c : cases) {
    screen->events.clear();
    screen->refreshed.clear();
    EXPECT_EQ(screen->OnMessage(c.text), c.result) << c.text;
    EXPECT_EQ(screen->events, c.events) << c.text;
    EXPECT_EQ(screen->Drain(), c.queued) << c.text;
  }
  EXPECT_TRUE(screen->artworkEditor->active) << "the editor was entered";
  EXPECT_EQ(screen->OnMessage(nullptr), 1);

  EXPECT_EQ(screen->OnMessage("miniGameID_race"), 0);
  EXPECT_EQ(screen->GetModes().minigameId, "race");
  screen->table->tableId = "demo";
  screen->OnMessage("GET_TABLE_NAME");
  EXPECT_EQ(Var("currentFullTableName")->GetString(), "Demo Table") << "the catalogue's title";
  screen->table->tableId = "nowhere_deluxe";
  screen->OnMessage("GET_TABLE_NAME");
  EXPECT_EQ(Var("currentFullTableName")->GetString(), "nowhere_deluxe") << "no record: the id";
  EXPECT_EQ(Var("currentTableType")->GetString(), "deluxe");
}

TEST_F(LoadKernel, MessagesFromAnotherThreadAreHandledLaterOnTheMainThreadInOrder) {
  std::thread script([this] {
    EXPECT_EQ(screen->OnMessage("end_game"), 0);
    EXPECT_EQ(screen->OnMessage("EVENT_BG_WALL"), 0);
    EXPECT_EQ(screen->OnMessage("instant_end_game"), 0);
  });
  script.join();
  EXPECT_TRUE(screen->events.empty()) << "nothing handled on the sender's thread";
  XThreadTask::RunQueued(true);
  EXPECT_EQ(screen->events, Events({"tail:end_game", "tail:EVENT_BG_WALL", "tail:instant_end_game"}));
  for (const std::thread::id& id : screen->tailThreads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(screen->Drain(), Codes({60}));
}

TEST_F(LoadKernel, EachTableKeepsItsOwnLightSettings) {
  cDialogRadioPanel* room = AddRadio("switch_room", 4);
  cDialogSlider* light = AddSlider("slider_light");
  cDialogSlider* ledmod = AddSlider("slider_ledmod");
  screen->tableLoaded = 0;
  auto store = [&](const char* id, int32_t roomIndex, float lightValue, float ledValue) {
    screen->table->tableId = id;
    room->SetIndex(roomIndex, false, false);
    light->SetValue(lightValue, false, false);
    ledmod->SetValue(ledValue, false, false);
    EXPECT_EQ(screen->OnMessage("save_light"), 0);
  };
  store("a", 2, 30.0f, 5.0f);
  store("b", 1, 70.0f, 9.0f);
  EXPECT_EQ(Var("switch_room_a")->GetInt(), 2);
  EXPECT_FLOAT_EQ(Var("slider_light_b")->GetFloat(), 70.0f);

  screen->table->tableId = "a";
  DialogEventQueue().clear();
  EXPECT_EQ(screen->OnMessage("restore_light"), 0);
  EXPECT_EQ(room->GetIndex(), 2);
  EXPECT_FLOAT_EQ(light->GetValue(), 30.0f);
  EXPECT_FLOAT_EQ(ledmod->GetValue(), 5.0f);
  EXPECT_FALSE(DialogEventQueue().empty()) << "slider_ledmod's onValueChanged applies them";

  screen->tableLoaded = 1;  // until the first game is set up
  light->SetValue(55.0f, false, false);
  screen->OnMessage("save_light");
  EXPECT_FLOAT_EQ(Var("slider_light_a")->GetFloat(), 30.0f) << "nothing stored";

  screen->table->tableId.clear();
  screen->OnMessage("restore_light");
  EXPECT_FLOAT_EQ(light->GetValue(), 55.0f) << "no table: idle";
}

TEST_F(LoadKernel, BindingLabelsShowOneWordALine) {
  auto* text = Add(new cDialogText("key_label"));
  auto* button = Add(new cDialogButton("pad_button"));
  const std::pair<int32_t, const char*> keys[] = {{340, "LEFT\nSHIFT"}, {341, "LEFT\nCONTROL"}, {-1, "NONE"}};
  for (const auto& [key, shown] : keys) {
    screen->SetKeyLabel("key_label", key);
    EXPECT_EQ(WideToUtf8(text->GetDisplayText()), shown) << key;
  }
  text->SetTextUtf8("ENTER");
  screen->AddKeyLabel("key_label", 32);
  EXPECT_EQ(WideToUtf8(text->GetDisplayText()), "ENTER\nSPACE");

  screen->SetGamepadLabel("pad_button", 8);
  EXPECT_EQ(WideToUtf8(button->GetLabel()->GetDisplayText()), "LEFT\nBUMPER");
  EXPECT_EQ(WideToUtf8(button->GetSecondaryLabel()->GetDisplayText()), "LEFT\nBUMPER") << "both labels";
  screen->AddGamepadLabel("pad_button", 4);
  EXPECT_EQ(WideToUtf8(button->GetSecondaryLabel()->GetDisplayText()), "LEFT\nBUMPER\nA");
  screen->SetKeyLabel("missing", 340);  // nothing to write on
}

TEST_F(LoadKernel, DustFloatsOnlyWithTheOptionAndTheEffectsAlwaysMove) {
  kernel->m_clock->SetFrameTime(0.5);
  sParticleDesc mote;
  mote.life = 100.0f;
  mote.velocity = {1.0f, 0.0f, 0.0f};
  screen->GetParticles().dustParticles->Spawn(mote);
  screen->GetParticles().effectParticles->Spawn(mote);
  Var("options_particle")->SetFloat(0.0f);
  screen->UpdateDustParticles();
  EXPECT_FLOAT_EQ(screen->GetParticles().dustParticles->GetParticle(0).position.x, 0.0f) << "the dust stands still";
  EXPECT_TRUE(screen->GetParticles().dustParticles->IsFree(1)) << "nothing spawned";
  EXPECT_GT(screen->GetParticles().effectParticles->GetParticle(0).position.x, 0.0f) << "the effects moved";

  screen->GetParticles().dustParticles->Clear();
  kernel->m_clock->SetFrameTime(0.0);  // nothing dies
  Var("options_particle")->SetFloat(1.0f);
  for (uint32_t seed : {1u, 1234u, 99999u}) {
    screen->GetParticles().dustParticles->Clear();
    SetRandomSeed(seed);
    screen->UpdateDustParticles();
    ASSERT_FALSE(screen->GetParticles().dustParticles->IsFree(0)) << seed;
    EXPECT_TRUE(screen->GetParticles().dustParticles->IsFree(1)) << "one a frame";
    const sParticleDesc& p = screen->GetParticles().dustParticles->GetParticle(0);
    for (float v : {p.position.x, p.position.y, p.position.z}) {
      EXPECT_GE(v, -150.0f);
      EXPECT_LT(v, 150.0f);
    }
    for (float v : {p.velocity.x, p.velocity.y, p.velocity.z}) {
      EXPECT_GE(v, -15.0f);
      EXPECT_LT(v, 15.0f);
    }
    EXPECT_GE(p.life, 3.0f);
    EXPECT_LT(p.life, 5.0f);
    EXPECT_GE(p.spin, -0.0005f);
    EXPECT_LE(p.spin, 0.0004f);
    EXPECT_GE(p.rotation, p.spin) << "an angle below 3.14, turned once";
    EXPECT_LT(p.rotation, 3.14f + p.spin);
    EXPECT_EQ(p.colour, 0xFFFFFFFFu);
  }
  screen->GetParticles().dustParticles->Clear();
  for (int32_t frame = 0; frame < 200; ++frame) screen->UpdateDustParticles();
  int32_t alive = 0;
  for (int32_t slot = 0; slot < screen->GetParticles().dustParticles->GetSlotCount(); ++slot) {
    if (!screen->GetParticles().dustParticles->IsFree(slot)) ++alive;
  }
  EXPECT_EQ(alive, 140) << "one a frame, never past 140";
}

}  // namespace
