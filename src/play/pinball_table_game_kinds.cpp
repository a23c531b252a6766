// Kinds of game: the start messages that set the mode flags before a load,
// the game starts that run a new game with the kind's settings and give the
// player's own back, the leaderboard type of the running kind, and the
// mission chain of the mission modes and the story.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/debug.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "online/leaderboard_store.h"
#include "online/play_leaderboards.h"
#include "online/steam_network.h"
#include "play/internal/game_kinds.h"
#include "play/internal/game_modes.h"
#include "play/internal/minigame_view.h"
#include "play/internal/store_leaderboards.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "play/table_catalogue.h"
#include "script/event_base.h"
#include "table/table.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_base.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

// The in-game play button's script runs later in the frame, as on a release.
void PressPlay() {
  if (cDialogBase* button = FindControl("menu_ingame_play_save", DIALOG_TYPE_BUTTON)) button->QueueEvent("onClickUp");
}

void FadeIn() {
  cDialogBase* image = FindControl("fadetonext");
  if (image == nullptr) return;
  image->SetAlpha(255.0f);
  image->SetVisible(true, true);
  if (sFadeEffect* fade = DialogEffects().AddAlpha(image, 0.0f, false)) fade->speed = 1.0f;
}

// The settings a game start replaces for the moment of its new game.
class cKeptSettings {
 public:
  cKeptSettings(cVariableTable* variables, bool all) : m_variables(variables), m_all(all) {
    if (m_variables == nullptr) return;
    m_mode = Var("options_gamemod")->GetInt();
    if (!m_all) return;
    m_simulation = Var("options_simulation")->GetInt();
    m_players = Var("players_bar_radio")->GetFloat();
    m_balls = Var("options_ball")->GetFloat();
  }
  void Restore() {
    if (m_variables == nullptr) return;
    Var("options_gamemod")->SetInt(m_mode);
    if (!m_all) return;
    Var("options_simulation")->SetInt(m_simulation);
    Var("players_bar_radio")->SetFloat(m_players);
    Var("options_ball")->SetFloat(m_balls);
  }
  cVariable* Var(const char* name) { return m_variables->Get(name); }

 private:
  cVariableTable* m_variables;
  bool m_all;
  int32_t m_mode = 0;
  int32_t m_simulation = 0;
  float m_players = 0.0f;
  float m_balls = 0.0f;
};

constexpr const char* kMinigameBoards[] = {
    "minigame_TankvsZombie", "minigame_HillClimb6", "minigame_FlyRacer",
    "minigame_MoonPatrol",   "minigame_carTrailer", "minigame_uphillTractor",
};

}  // namespace

// The screen's game-kind operations run the part's.
int32_t c_pinballtable::GetLeaderboardType() { return cGameKinds::GetLeaderboardType(*this); }
bool c_pinballtable::HasGameTimeBonus() const { return cGameKinds::HasGameTimeBonus(*this); }
void c_pinballtable::LoadMissionInfo(const std::string& id, int32_t mission) {
  cGameKinds::LoadMissionInfo(*this, id, mission);
}

int32_t cGameKinds::GetLeaderboardType(c_pinballtable& s) {
  int32_t type = 0;
  if (s.variables != nullptr) {
    const int32_t mode = s.variables->Get("options_gamemod_2")->GetInt();
    if (mode == 0) {
      const int32_t physics = s.variables->Get("options_simulation")->GetInt();
      const int32_t group = physics == 1 ? 2 : physics == 2 ? 4 : 0;
      type = s.variables->Get("options_ball")->GetInt() + group;
    } else {
      static constexpr int32_t kByMode[] = {7, 8, 9, 10, 11, 14, 15};
      type = mode >= 1 && mode <= 7 ? kByMode[mode - 1] : 0;
    }
  }
  if (s.table != nullptr && s.table->getTableVariant() == "zombie") type = 0;
  if (s.GetModes().minigameMode == 1) {
    for (int32_t i = 0; i < 6; ++i) {
      if (s.GetModes().minigameId == kMinigameBoards[i]) return 16 + i;
    }
    return 16;
  }
  return type;
}

bool cGameKinds::HasGameTimeBonus(const c_pinballtable& s) {
  const std::vector<std::string>& ids = GetTableCatalogueLists().gameTimeBonusTables;
  return std::find(ids.begin(), ids.end(), s.tableId) != ids.end();
}

std::string cGameKinds::MissionInfoKey(const std::string& id, int32_t mission) {
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%02d", mission);
  return id + ".mission" + digits + ".info";
}

const std::vector<int32_t>* cGameKinds::MissionList(const c_pinballtable& s, int32_t mode) {
  if (s.table == nullptr) return nullptr;
  auto found = s.table->content.gameModeMissions.find(mode);
  if (found == s.table->content.gameModeMissions.end() || found->second.empty()) return nullptr;
  return &found->second;
}

void cGameKinds::LoadMissionInfo(c_pinballtable& s, const std::string& id, int32_t mission) {
  if (s.table != nullptr) s.table->onAction(TABLE_ACTION_MISSION, mission);
  if (s.variables != nullptr) s.variables->Get("eNewGameDalay")->SetInt(0);
  if (cDialogBase* text = FindControl("mission_info", DIALOG_TYPE_TEXT)) {
    static_cast<cDialogText*>(text)->SetTextID(cGameKinds::MissionInfoKey(id, mission));
  }
  if (s.variables != nullptr) s.variables->Get("nextTableName")->SetString(id);
  if (s.table != nullptr && id == s.table->getTableId()) {
    if (s.variables == nullptr || s.variables->Get("options_gamemod_2")->GetInt() != 7) {
      s.table->onAction(TABLE_ACTION_NEW_GAME, 3);
      s.table->onAction(TABLE_ACTION_RUN_STATE, 0);
    }
  } else {
    // The loading screen switches to itself and sends "changeNextTableT" back.
    s.SendTo("loading", "fromStory");
  }
  s.QueueUIRefresh(UI_REFRESH_RUMBLE);
}

std::string cGameKinds::StoryTableId(int32_t position) {
  const std::string& key = GetTableInfo(GetTableIndexByDate(position)).loadKey;
  return key.size() > 5 ? key.substr(5) : std::string();
}

int32_t cGameKinds::FirstMissionOfMode(const c_pinballtable& s) {
  const int32_t mode = s.variables != nullptr ? s.variables->Get("options_gamemod_2")->GetInt() : 0;
  const std::vector<int32_t>* list = MissionList(s, mode);
  return list != nullptr ? list->front() : -1;
}

void cGameKinds::StartStoryMission(c_pinballtable& s, int32_t position) {
  const int32_t mission = FirstMissionOfMode(s);
  if (mission < 0) {
    XLog(LOG_WARNING, "c_pinballtable", "no missions for this game mode, no story mission set up");
    return;
  }
  LoadMissionInfo(s, StoryTableId(position), mission);
}

void cGameKinds::EndMission(c_pinballtable& s) {
  if (s.variables == nullptr) return;
  auto var = [&s](const char* name) { return s.variables->Get(name); };
  const int32_t mode = var("options_gamemod_2")->GetInt();
  if (mode == 7) {
    var("missionSuccess")->Add(1);
    var("missionPoint")->Add(125);
    var("missionPoint")->Add(var("iDMDTimer")->GetInt());
    var("eBallNew")->SetInt(var("eBall")->GetInt() + 1);
    if (var("missionSuccess")->GetInt() < 41) {
      s.QueueUIRefresh(UI_REFRESH_STORY_MISSION);
    } else {
      s.SendToSelf("end_game");
      s.QueueUIRefresh(UI_REFRESH_RUMBLE);
    }
    return;
  }

  var("missionSuccess")->Add(1);
  var("launchBall")->SetInt(-1);
  const int32_t success = var("missionSuccess")->GetInt();
  const int32_t ball = var("eBall")->GetInt();
  var("eBallNew")->SetInt(std::min(ball, s.GetModes().campaignMode == 1 ? 6 : 5));
  const std::vector<int32_t>* list = MissionList(s, mode);
  const int32_t balls = var("BallCounter")->GetInt();
  const int32_t timer = var("iDMDTimer")->GetInt();
  switch (mode) {
    case 1:
      var("missionPoint")->Add(1);
      if (balls < 3) var("launchBall")->SetInt(0);
      var("GAMEMODE_TIMER")->SetInt(60);
      break;
    case 2:
      var("missionPoint")->Add(1);
      if (success % 2 == 0 && balls < 3) var("launchBall")->SetInt(0);
      var("GAMEMODE_TIMER")->SetInt(std::min(timer + 25, 99));
      break;
    case 3:
      var("missionPoint")->Add(1);
      if (success % 3 == 0) {
        if (balls < 3) var("launchBall")->SetInt(0);
        var("eBallNew")->SetInt(std::min(ball + 1, 5));
      }
      var("GAMEMODE_TIMER")->SetInt(std::min(timer + 20, 99));
      break;
    case 4:
      if (balls == 1) var("launchBall")->SetInt(1);
      if (balls == 2) var("launchBall")->SetInt(0);
      break;
    case 5: break;
    case 10:
      if (list != nullptr && success == static_cast<int32_t>(list->size())) {
        s.SendToSelf("end_game");
        return;
      }
      var("GAMEMODE_TIMER")->SetFloat(static_cast<float>(timer + 6) + var("tuning8value")->GetFloat() * 6.0f);
      break;
    default: return;
  }
  if (list == nullptr) {
    XLog(LOG_WARNING, "c_pinballtable", "no missions for game mode %d, no mission set up", mode);
    return;
  }
  const int32_t next = (*list)[static_cast<size_t>(success) % list->size()];
  LoadMissionInfo(s, s.table != nullptr ? s.table->getTableId() : s.tableId, next);
  if (mode == 10 && s.table != nullptr && s.table->script != nullptr) {
    s.table->script->callEvent("mission_sub_end", nullptr, nullptr);
  }
}

void cGameKinds::PrepareMissionEnd(c_pinballtable& s) {
  if (s.variables == nullptr) return;
  if (s.variables->Get("options_gamemod_2")->GetInt() != 7 || s.variables->Get("missionSuccess")->GetInt() >= 37)
    return;
  s.fade.SetFrom(0.0f, 0.0f, 0.0f, 0.0f);
  s.fade.SetTo(0.0f, 0.0f, 0.0f, 1.0f);
  s.fade.Reset();
  s.fade.Start();
  if (s.table != nullptr) s.table->onAction(TABLE_ACTION_RUMBLE, 0);  // no vibration until the rumble refresh
}

void cGameKinds::ChangeNextTable(c_pinballtable& s) {
  if (s.variables == nullptr) return;
  const char* kCarried[] = {"eBall", "eBallNew", "missionSuccess", "missionPoint"};
  int32_t saved[4];
  for (int32_t i = 0; i < 4; ++i) saved[i] = s.variables->Get(kCarried[i])->GetInt();
  s.tableId = s.variables->Get("nextTableName")->GetString();
  s.LoadTable(std::string(s.tableId));
  if (s.table != nullptr) {
    s.table->onAction(TABLE_ACTION_NEW_GAME, 3);
    s.table->onAction(TABLE_ACTION_RUN_STATE, 0);
  }
  s.variables->Get("missionSuccess")->SetInt(saved[2]);
  s.variables->Get("missionPoint")->SetInt(saved[3]);
  s.variables->Get("eBallNew")->SetInt(saved[1]);
  s.variables->Get("eBall")->SetInt(saved[0]);
}

void cGameKinds::StartNetworkGame(c_pinballtable& s) {
  // Without the network component the lobby has no members and no data.
  int32_t members = 0;
  std::string lobbyBalls, lobbyPhysics;
  bool ownsLobby = false;
  if (s.network != nullptr) {
    cXScopedLock guard(s.network->GetLock());
    members = static_cast<int32_t>(s.network->members.size());
    lobbyBalls = s.network->GetLobbyString(s.network->currentLobby, CSteamNetwork::kKeyBall, false);
    lobbyPhysics = s.network->GetLobbyString(s.network->currentLobby, CSteamNetwork::kKeyPhysics, false);
    ownsLobby = s.network->IsLobbyOwner();
  }
  cKeptSettings kept(s.variables, true);
  if (s.variables != nullptr) {
    kept.Var("options_gamemod")->SetInt(0);
    kept.Var("players_bar_radio")->SetInt(std::max(members - 1, 0));
    kept.Var("options_ball")->SetInt(lobbyBalls == "3 BALLS" ? 0 : 1);
    kept.Var("options_simulation")->SetInt(lobbyPhysics == "SIMULATION" ? 1 : 0);
  }
  s.RefreshUI(UI_REFRESH_NEW_GAME);
  if (s.table != nullptr) s.table->onAction(ownsLobby ? TABLE_ACTION_REPLAY_RECORD : TABLE_ACTION_REPLAY_PLAY, 0);
  kept.Restore();
  ShowControl("ingame_button_play", false);
  ShowControl("ingame_button_resume", true);
}

int c_pinballtable::OnGameKindMessage(const char* text) { return cGameKinds::OnGameKindMessage(*this, text); }

int cGameKinds::OnGameKindMessage(c_pinballtable& s, const char* text) {
  if (text == nullptr) return 0;
  if (cGameKinds::EnterGameKind(s, text) || cGameKinds::StartGameOfKind(s, text)) return 0;
  if (IsMessage(text, "mission_end_prepare")) {
    cGameKinds::PrepareMissionEnd(s);
  } else if (IsMessage(text, "mission_end")) {
    cGameKinds::EndMission(s);
  } else if (IsMessage(text, "changeNextTableT")) {
    cGameKinds::ChangeNextTable(s);
  }
  // "mission_new_start" does nothing.
  return 0;
}

bool cGameKinds::EnterGameKind(c_pinballtable& s, const char* text) {
  if (IsMessage(text, "replayStart")) {
    ShowControl("ingame_menu", false);
    ShowControl("ingame", true);
    s.GetModes().replayMode = 1;
    if (s.variables != nullptr) s.variables->Get("disableAchievements")->SetInt(1);
    PressPlay();
  } else if (IsMessage(text, "networkStart")) {
    EnterNetworkGame(s);
  } else if (IsMessage(text, "tournamentStart")) {
    ShowControl("ingame_menu", false);
    ShowControl("ingame", true);
    s.GetModes().tournamentMode = 1;
    PressPlay();
  } else if (IsMessage(text, "storyStart")) {
    s.GetModes().storyMode = 1;
    ShowControl("ingame_menu", false);
    ShowControl("ingame", true);
    PressPlay();
  } else if (IsMessage(text, "zombieStart")) {
    FadeIn();
    s.GetModes().zombieMode = 1;
    ShowControl("ingame_menu", false);
    ShowControl("ingame", true);
    PressPlay();
  } else if (IsMessage(text, "miniGameStart")) {
    FadeIn();
    s.GetModes().minigameMode = 1;
    s.GetModes().minigameActive = 0;
    ShowControl("ingame_menu", false);
    ShowControl("ingame", true);
  } else if (IsMessage(text, "campaignStart")) {
    s.GetModes().campaignMode = 1;
    ShowControl("ingame_menu", false);
    ShowControl("ingame", true);
    PressPlay();
  } else {
    return false;
  }
  return true;
}

void cGameKinds::EnterNetworkGame(c_pinballtable& s) {
  ShowControl("ingame_menu", false);
  ShowControl("ingame", true);
  ShowControl("ingame_network", true);
  s.GetModes().networkMode = 1;
  s.networkTurn->networkStartDelay = 1.0f;
  if (s.variables != nullptr) s.variables->Get("disableAchievements")->SetInt(1);
  if (s.network != nullptr) {
    cXScopedLock guard(s.network->GetLock());
    const size_t count = std::min(s.network->members.size(), s.playerName.size());
    for (size_t i = 0; i < count; ++i) {
      s.playerBallScore[i] = 0;
      s.playerName[i] = s.network->GetPersonaName(s.network->members[i].id);
    }
  }
  PressPlay();
  ShowControl("ingame_button_play", false);
  ShowControl("ingame_button_resume", true);
}

bool cGameKinds::StartGameOfKind(c_pinballtable& s, const char* text) {
  if (IsMessage(text, "startNetworkGame")) {
    StartNetworkGame(s);
  } else if (IsMessage(text, "startTournementGame")) {
    StartTournamentGame(s);
  } else if (IsMessage(text, "startStoryGame")) {
    cKeptSettings kept(s.variables, false);
    if (s.variables != nullptr) kept.Var("options_gamemod")->SetInt(7);
    s.RefreshUI(UI_REFRESH_NEW_GAME);
    StartStoryMission(s, 0);
    kept.Restore();
  } else if (IsMessage(text, "startCampaignGame")) {
    s.OnMessage("CampaignGameID");
    cKeptSettings kept(s.variables, false);
    if (s.variables != nullptr) kept.Var("options_gamemod")->SetInt(10);
    s.RefreshUI(UI_REFRESH_NEW_GAME);
    kept.Restore();
  } else if (IsMessage(text, "startMiniGameGame")) {
    StartMinigameGame(s);
  } else if (IsMessage(text, "startZombieGame")) {
    cKeptSettings kept(s.variables, true);
    if (s.variables != nullptr) {
      for (const char* name : {"options_gamemod", "options_simulation", "players_bar_radio", "options_ball"}) {
        kept.Var(name)->SetInt(0);
      }
    }
    s.RefreshUI(UI_REFRESH_NEW_GAME);
    kept.Restore();
  } else {
    return false;
  }
  return true;
}

void cGameKinds::StartTournamentGame(c_pinballtable& s) {
  cKeptSettings kept(s.variables, true);
  if (s.variables != nullptr) {
    kept.Var("options_gamemod")->SetInt(0);
    kept.Var("options_simulation")->SetInt(1);
    kept.Var("players_bar_radio")->SetInt(0);
    kept.Var("options_ball")->SetInt(0);
  }
  s.RefreshUI(UI_REFRESH_NEW_GAME);
  if (s.table != nullptr)
    s.table->onAction(s.GetModes().replayMode == 1 ? TABLE_ACTION_REPLAY_PLAY : TABLE_ACTION_REPLAY_RECORD, 0);
  kept.Restore();
}

void cGameKinds::StartMinigameGame(c_pinballtable& s) {
  if (s.minigame == nullptr) XThreadTask::RunOnMainThreadAndWait([&s] { cMinigameView::startMinigame(s); });
  ShowControl("ingame", true);
  ShowControl("ingame_button_play", false);
  ShowControl("ingame_button_resume", true);
  const std::string board = s.GetLeaderboardDisplayName(GetLeaderboardType(s));
  if (cDialogBase* best = FindControl("ingame_top_score_level_text", DIALOG_TYPE_TEXT)) {
    const int64_t score = GetLocalLeaderboards()->GetBestScore(board);
    best->SetTextUtf8("YOUR BEST SCORE\n" + std::to_string(static_cast<int32_t>(score)));
  }
  if (s.GetLeaderboards().leaderboardTop100 != nullptr) s.GetLeaderboards().leaderboardTop100->Find(board);
}

int64_t c_pinballtable::GetLocalBestScore() { return cStoreLeaderboards::GetLocalBestScore(variables); }

}  // namespace zqv
