// The table load of the play screen: it runs on the loading worker, hands
// the steps that own GPU resources to the main thread and waits for each,
// and leaves the in-game controls to the UI codes it queues.
#include <algorithm>
#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/locks.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "online/achievements.h"
#include "play/internal/game_modes.h"
#include "play/internal/hud.h"
#include "play/internal/message_hold.h"
#include "play/internal/score_box.h"
#include "play/internal/table_load_steps.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "play/table_catalogue.h"
#include "script/event_base.h"
#include "sound/sound_manager.h"
#include "table/table.h"
#include "table/table_links.h"
#include "tablephy/physics_rewind.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_scrollbar.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_base.h"

namespace zqv {

namespace {

constexpr int32_t kJobDone = 10000;

void SetPanelTextures(const char* texture) {
  for (const char* name : {"menu_ingame_panel", "menu_ingame_panel_alt"}) {
    if (auto* image = static_cast<cDialogImage*>(FindControl(name, DIALOG_TYPE_IMAGE))) image->SetTexture(texture);
  }
}

void SetButtonVisible(const char* name, bool visible) {
  if (cDialogBase* button = FindControl(name, DIALOG_TYPE_BUTTON)) button->SetVisible(visible, true);
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

const std::vector<std::string>& c_pinballtable::SegmentMeshNames() {
  static const std::vector<std::string> names = {"dmd_score01",      "dmd_score02",      "dmd_score03",
                                                 "dmd_score04",      "dmd_highscore",    "dmd_credit",
                                                 "dmd_gtb",          "dmd_segment_end",  "dmd_block_high",
                                                 "dmd_block_credit", "dmd_block_gtb_up", "dmd_block_gtb_down",
                                                 "dmd_block_match",  "dmd_block_ball"};
  return names;
}

int32_t cTableLoadSteps::AchievementList(const std::string& name) {
  static const std::pair<const char*, int32_t> kMarkers[] = {
      {"_CHECKPOINT_", 4}, {"_CHALLENGE_", 5},  {"_SURVIVOR_", 6}, {"_LAMPHUNTER_", 7},       {"_TARGETELIMINATOR_", 8},
      {"_90SEC_", 9},      {"_SIMULATION_", 3}, {"_SCORE_", 3},    {"_STORY_ACHIEVEMENT", 2},
  };
  for (const auto& [marker, list] : kMarkers) {
    if (name.find(marker) != std::string::npos) return list;
  }
  return 1;
}

void cTableLoadSteps::SortAchievements(const std::vector<std::string>& names, const std::string& id,
                                       const std::string& extraTable,
                                       std::array<std::vector<std::string>, c_pinballtable::kAchievementLists>& lists) {
  for (auto& list : lists) list.clear();
  auto pass = [&](const std::string& prefix) {
    for (const std::string& name : names) {
      if (name.find(prefix) == std::string::npos) continue;
      lists[0].push_back(name);
      lists[static_cast<size_t>(cTableLoadSteps::AchievementList(name))].push_back(name);
    }
  };
  pass(Upper(id) + "_");
  if (!extraTable.empty() && id == extraTable) pass(Upper(id) + "82_");
}

int32_t cTableLoadSteps::GetLoadModeCode(c_pinballtable& s) {
  if (s.GetModes().minigameMode != 0) return UI_REFRESH_MINIGAME;
  const bool kind = s.GetModes().campaignMode != 0 || s.GetModes().zombieMode != 0 || s.GetModes().storyMode != 0 ||
                    s.GetModes().replayMode != 0 || s.GetModes().tournamentMode != 0 || s.GetModes().networkMode != 0;
  const bool mission = s.table != nullptr && s.table->getInfo(TABLE_INFO_MISSION) != 0;
  return kind || mission ? UI_REFRESH_LOAD_SPECIAL_GAME : UI_REFRESH_LOAD_STANDARD;
}

void cTableLoadSteps::RunLoaderJob(const std::function<void(cSemaphore*)>& job) {
  // The semaphore lives on this stack: the job sets it last, and the
  // loader does not return before it has.
  cSemaphore done;
  XThreadTask::RunOnMainThread([&job, &done] { job(&done); });
  done.Wait();
}

void cTableLoadSteps::SetHudFonts(const std::string& id) {
  bool scoreFont = false;
  for (const std::string& word : GetTableCatalogueLists().scoreFontWords) {
    if (!word.empty() && id.find(word) != std::string::npos) scoreFont = true;
  }
  for (const char* name : {"ingame_score_alt", "ingame_score"}) {
    if (auto* text = static_cast<cDialogText*>(FindControl(name, DIALOG_TYPE_TEXT))) {
      text->SetFont(scoreFont ? "score_em" : "ingame");
    }
  }
  for (const char* name : {"ingame_ball_alt", "ingame_time_alt", "ingame_ball", "ingame_time", "gtb"}) {
    if (auto* text = static_cast<cDialogText*>(FindControl(name, DIALOG_TYPE_TEXT))) text->SetFont("ingame");
  }
}

void cTableLoadSteps::TearDownLoadedTable(c_pinballtable& s) {
  s.SendToSelf("save_light");
  if (s.sound != nullptr) {
    for (int32_t source = 0; source < s.sound->GetEffectSourceCount(); ++source) s.sound->StopSource(source);
  }
  SetPanelTextures(nullptr);
  cTableLoadSteps::RunLoaderJob([&s](cSemaphore* done) {
    if (s.table != nullptr) s.table->unload();
    done->Modify([](int& count) { count = kJobDone; });
  });
  cTableLoadSteps::RunLoaderJob([&s](cSemaphore* done) {
    // The panel's images lose the old display's picture, and the segment
    // texts own render targets: both on the main thread.
    cPlayHud::DropDisplayPictures();
    s.GetScoreBox().DeleteSegmentDisplays();
    done->Modify([](int& count) { count = kJobDone; });
  });
}

void cTableLoadSteps::ShowGameKindControls(c_pinballtable& s) {
  if (s.GetModes().replayMode != 0 || s.GetModes().tournamentMode != 0) {
    if (s.table != nullptr) {
      if (s.table->replayRing != nullptr) s.table->replayRing->init(300);
      s.table->skipBallScore = 1;
    }
    SetButtonVisible("button_yes_normal", true);
    for (const char* name : {"button_yes_network", "ingame_network", "ingame_next_player"}) {
      SetButtonVisible(name, false);
    }
  } else if (s.GetModes().networkMode != 0) {
    s.networkTurn->networkGameStarted = false;
    if (s.table != nullptr) {
      s.table->skipBallScore = 0;
      if (s.table->replayRing != nullptr) s.table->replayRing->init(15);
    }
    SetButtonVisible("button_yes_normal", false);
    SetButtonVisible("button_yes_network", true);
  } else {
    SetButtonVisible("button_yes_normal", true);
    for (const char* name : {"button_yes_network", "ingame_network", "ingame_next_player"}) {
      SetButtonVisible(name, false);
    }
  }
}

void cTableLoadSteps::PadCameraZones(c_pinballtable& s) {
  if (s.table == nullptr || s.table->camera == nullptr) return;
  std::vector<cCameraZone>* zones = s.table->camera->GetZones();
  if (zones == nullptr) return;
  // Four default cameras after those the descriptions gave.
  const size_t wanted = static_cast<size_t>(std::max(0, s.table->camera->GetReadZoneCount())) + 4;
  while (zones->size() < wanted) zones->push_back(cCameraZone());
}

void cTableLoadSteps::CycleCameraSelector(c_pinballtable& s) {
  if (auto* selector = static_cast<cDialogRadioPanel*>(FindControl("slider_camnum", DIALOG_TYPE_RADIOPANEL))) {
    // Through two other entries and back, so the camera page refreshes
    // whatever was chosen.
    const int32_t chosen = selector->GetIndex();
    for (int32_t index : {3, 4, chosen}) selector->SetIndex(index, false, true);
  }
  if (s.table != nullptr && s.variables != nullptr)
    s.table->onAction(TABLE_ACTION_CAMERA, s.variables->Get("camera")->GetInt());
}

void cTableLoadSteps::StartAttractMode(c_pinballtable& s) {
  if (s.table == nullptr || s.table->script == nullptr) return;
  s.RefreshUI(UI_REFRESH_VOLUMES);
  if (s.sound != nullptr) s.sound->Update();  // the sound tasks the load queued
  s.table->script->setRoot("demo");
  s.table->script->callEvent("demo", nullptr, nullptr);
  s.table->script->callEvent("demo_backglass", nullptr, nullptr);
}

void cTableLoadSteps::SendStartMessages(c_pinballtable& s) {
  // Plain, story and network games start later, by their own messages.
  if (s.GetModes().zombieMode != 0) s.SendToSelf("startZombieGame");
  if (s.GetModes().minigameMode != 0) s.SendToSelf("startMiniGameGame");
  if (s.GetModes().campaignMode != 0) s.SendToSelf("startCampaignGame");
  if (s.GetModes().replayMode != 0 || s.GetModes().tournamentMode != 0) s.SendToSelf("startTournementGame");
}

void c_pinballtable::LoadTable(const std::string& id) {
  // Messages this thread sends the screen during the load run at once.
  const std::thread::id before = m_messageHold->SetLoaderThread(std::this_thread::get_id());

  cTableLoadSteps::SetHudFonts(id);
  if (cDialogBase* bar = FindControl("table_rules_scrollbar", DIALOG_TYPE_SCROLLBAR)) {
    static_cast<cDialogScrollbar*>(bar)->AddScroll(0.0f, 2000.0f);  // the rules start at one end
  }
  cTableLoadSteps::SortAchievements(GetAchievementNames(), id, GetTableCatalogueLists().extraAchievementPrefixTable,
                                    modeAchievements);
  if (table != nullptr && !table->getTableId().empty()) cTableLoadSteps::TearDownLoadedTable(*this);
  if (table != nullptr) table->ballCount = 3;  // the description's "counter" replaces it
  SetPanelTextures("panel");
  tableLoaded = 1;
  LoadTableObject(id);
  if (GetModes().minigameMode != 0) XThreadTask::RunOnMainThreadAndWait([this] { LoadMinigameArtwork(); });
  cTableLoadSteps::ShowGameKindControls(*this);
  cTableLoadSteps::RunLoaderJob([this](cSemaphore* done) { CreateSegmentDisplays(SegmentMeshNames(), done); });

  if (variables != nullptr) variables->Get("options_background_type_old")->SetInt(-1);
  if (cDialogBase* hud = FindControl("ingame")) hud->ReloadResources();

  ClearUIRefreshQueue();
  for (int32_t code = UI_REFRESH_OPTIONS_FIRST; code <= UI_REFRESH_OPTIONS_LAST; ++code) QueueUIRefresh(code);
  QueueUIRefresh(UI_REFRESH_ROOM_TYPE);
  QueueUIRefresh(UI_REFRESH_QUICK_BACKGROUND);
  SendToSelf("restore_light");
  QueueUIRefresh(UI_REFRESH_LOAD_STANDARD);
  QueueUIRefresh(cTableLoadSteps::GetLoadModeCode(*this));
  for (int32_t code :
       {UI_REFRESH_CAMERA_PAGE, UI_REFRESH_DEFAULT_GAMEPAD, UI_REFRESH_DEFAULT_KEYBOARD, UI_REFRESH_BALLS,
        UI_REFRESH_GAME_RESULT, UI_REFRESH_ACHIEVEMENTS, UI_REFRESH_ACHIEVEMENTS_OPENED}) {
    QueueUIRefresh(code);
  }

  cTableLoadSteps::PadCameraZones(*this);
  cTableLoadSteps::CycleCameraSelector(*this);
  cTableLoadSteps::StartAttractMode(*this);
  RefreshUI(UI_REFRESH_TABLE_STARTED);
  if (GetModes().storyMode != 0 && variables != nullptr) {
    cVariable* mode = variables->Get("options_gamemod");
    const int32_t saved = mode->GetInt();
    mode->SetInt(7);
    RefreshUI(UI_REFRESH_NEW_GAME);
    mode->SetInt(saved);
  }
  cTableLoadSteps::SendStartMessages(*this);

  if (id == "artwork") {
    cTableLoadSteps::RunLoaderJob([this](cSemaphore* done) {
      SendToSelf("init_artwork");
      done->Modify([](int& count) { count = kJobDone; });
    });
  }
  SetButtonVisible("main_button_artwork", id == "artwork");
  if (table != nullptr && table->soldierManager != nullptr) table->soldierManager->LoadConfig();
  QueueUIRefresh(UI_REFRESH_TABLE_LOADED);
  QueueUIRefresh(UI_REFRESH_BACKGROUND_OPTIONS);

  m_messageHold->SetLoaderThread(before);
}

void c_pinballtable::LoadTableObject(const std::string& id) { cTableLoadSteps::LoadTableObject(*this, id); }

void cTableLoadSteps::LoadTableObject(c_pinballtable& s, const std::string& id) {
  if (s.table == nullptr) return;
  s.table->load(id);
  // The load mutes the effect sources while its sounds load.
  if (s.sound != nullptr) {
    for (int32_t source = 0; source < s.sound->GetEffectSourceCount(); ++source) s.sound->SetSourceVolume(source, 1.0f);
  }
}

std::vector<std::string> c_pinballtable::GetAchievementNames() { return cTableLoadSteps::AchievementNames(); }

std::vector<std::string> cTableLoadSteps::AchievementNames() {
  std::vector<std::string> names;
  cManAchievement* achievements = GetKernel()->m_achievements;
  if (achievements == nullptr) return names;
  for (int32_t i = 0; cAchievementsEX* record = achievements->GetRecord(i); ++i) names.push_back(record->id);
  return names;
}

}  // namespace zqv
