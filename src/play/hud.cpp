// The in-game HUD: score, ball and time, the display panel that fits the
// table, the camera label, the player list, tilt, opacity, the start
// countdown and the replay and campaign panels. Run as UI code 4 on the main
// thread; every control is looked up by name on each call.
#include "play/internal/hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "dmd/dmd.h"
#include "gfx/camera_manager.h"
#include "gfx/render_target.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "kernel/clock.h"
#include "kernel/number_util.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/render_state.h"
#include "online/play_leaderboards.h"
#include "online/steam_network.h"
#include "play/internal/game_kinds.h"
#include "play/internal/game_modes.h"
#include "play/internal/room_camera.h"
#include "play/internal/score_box.h"
#include "play/internal/store_leaderboards.h"
#include "play/internal/vr_menu_panel.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "play/segment_display.h"
#include "play/table_catalogue.h"
#include "script/event_base.h"
#include "script/lamps.h"
#include "sound/sound_manager.h"
#include "sound/sound_music.h"
#include "table/table.h"
#include "table/table_display.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_progress_bar.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_base.h"

namespace zqv {

namespace {

void HudText(const char* name, const std::string& text) {
  if (cDialogBase* control = FindControl(name, DIALOG_TYPE_TEXT)) control->SetTextUtf8(text);
}

void HudAlpha(const char* name, float alpha) {
  if (cDialogBase* control = FindControl(name)) control->SetAlpha(alpha);
}

cDialogImage* HudImage(const char* name) { return static_cast<cDialogImage*>(FindControl(name, DIALOG_TYPE_IMAGE)); }

std::string Printf(const char* format, int32_t value) {
  char text[32];
  std::snprintf(text, sizeof(text), format, value);
  return text;
}

bool ListHas(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// The six label meshes of the score box that the high score item switches.
enum : int32_t { kBlockHigh = 8, kBlockCredit, kBlockGtbUp, kBlockGtbDown, kBlockMatch, kBlockBall };
// The score box item that shows the balls left or the extra balls' time.
constexpr int32_t kHudGtbItem = 6;

int32_t HudInt(const c_pinballtable& s, const char* name) { return s.variables->Get(name)->GetInt(); }

float HudFloat(const c_pinballtable& s, const char* name) { return s.variables->Get(name)->GetFloat(); }

void SetLabelVisible(cMesh* mesh, int32_t visible) {
  if (mesh != nullptr && mesh->RenderState != nullptr) sMeshRenderState::Write(mesh->RenderState->Visible, visible);
}

}  // namespace

std::string cPlayHud::FormatTimerText(float seconds) {
  if (seconds >= 10.0f || seconds <= 0.0f) return Printf("%02d", static_cast<int32_t>(seconds));
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f", static_cast<float>(static_cast<int32_t>(seconds * 10.0f)) / 10.0f);
  return text;
}

bool cPlayHud::StepReels(sReelState& state, int64_t score, int32_t digits) {
  const bool stepped = state.phase == 0;
  if (stepped) {
    int64_t power = 1;
    for (int32_t i = 0; i < digits; ++i, power *= 10) {
      const int64_t have = state.value / power % 10;
      if (have == score / power % 10) continue;
      // A 9 rolls over to 0 without carrying into the next reel.
      state.value += have == 9 ? -9 * power : power;
    }
    state.value %= power * 10;
  }
  state.phase = (state.phase + 1) % 5;
  return stepped;
}

std::string cPlayHud::CameraLabel(int32_t cameraIndex) {
  const int32_t c = cameraIndex + 1;
  if (c == 2) return "1a";
  return Printf("%d", c <= 1 ? c : c - 1);
}

void cPlayHud::HudOpacity(float option, float countdownValue, float countdownLength, float* panel, float* hud) {
  switch (static_cast<int32_t>(option)) {
    case 0:
      *panel = 0.0f;
      *hud = 0.05f;
      break;
    case 1:
      *panel = 0.1f;
      *hud = 0.1f;
      break;
    case 2:
      *panel = 1.0f;
      *hud = std::clamp(countdownLength != 0.0f ? 1.0f - countdownValue / countdownLength : 1.0f, 0.1f, 1.0f);
      break;
    default:
      *panel = 1.0f;
      *hud = 1.0f;
      break;
  }
  *hud = std::clamp(*hud, 0.01f, 1.0f);
}

int32_t cPlayHud::SegmentDigitCount(const sTableCatalogueLists& lists, const std::string& id) {
  if (ListHas(lists.eightDigitTables, id)) return 8;
  if (id.find("retro") != std::string::npos || ListHas(lists.sixDigitTables, id)) return 6;
  if (ListHas(lists.fiveDigitTables, id)) return 5;
  return 7;
}

void cPlayHud::DropDisplayPictures() {
  for (const char* name : {"real_dmd_image", "real_lcd_image", "menu_dmd_image"}) {
    if (cDialogImage* image = HudImage(name)) image->SetDirectTexture(nullptr);
  }
}

cDMD* c_pinballtable::GetTableDmd() const {
  if (table != nullptr && table->dmd != nullptr) {
    if (auto* display = dynamic_cast<cTableDisplay*>(table->dmd)) return display->GetDisplay();
  }
  return m_display;
}

// The HUD in its steps: what the frame reads once, the panel of the
// display's kind, then the labels, players, opacity, countdown and the
// replay or campaign panel.
void c_pinballtable::UpdateHud() { m_hud->Update(*this); }

void cPlayHud::Update(c_pinballtable& s) {
  if (s.variables == nullptr || s.clock == nullptr) return;
  const sHudFrame frame = ReadHudFrame(s);
  if (frame.currentPlayer >= 0 && frame.currentPlayer < c_pinballtable::kPlayers) {
    s.hudCounters[frame.currentPlayer] = static_cast<int32_t>(frame.score);
  }
  const int32_t displayType = frame.display != nullptr ? frame.display->GetDisplayMode() : -1;
  if (displayType == DMD_MODE_NONE) {
    UpdateHudBallAndTime(s, frame);
    UpdateHudScoreTexts(s, frame);
    PaintHudScoreBox(s);
    ShowRetroPanel();
  } else if (displayType == DMD_MODE_DMD || displayType == DMD_MODE_LCD) {
    ShowDisplayPicture(frame, displayType == DMD_MODE_LCD);
  }
  UpdateHudCameraLabel(s);
  UpdateHudPlayers(s, frame);
  UpdateHudOpacity(s);
  UpdateHudCountdown(s);
  ShowControl("campaign_dmd", false);
  if (s.GetModes().replayMode != 0) {
    UpdateReplayPanel(s);
  } else if (s.GetModes().campaignMode != 0) {
    UpdateCampaignPanel(s, frame);
  } else {
    ShowControl("replay_dialog", false);
  }
  // The information picture.
  ShowControl("info_image", IsControlShown("mission_info") || IsControlShown("gtb"));
}

void cPlayHud::DrawHudItem(c_pinballtable& s, int32_t item, const std::string& text) {
  if (s.GetScoreBox().hudTexts[item] != nullptr) s.GetScoreBox().hudTexts[item]->Draw(text, false);
}

// The score by the game kind, the ball numbers and the catalogue's lists.
cPlayHud::sHudFrame cPlayHud::ReadHudFrame(const c_pinballtable& s) const {
  sHudFrame f;
  f.dt = s.clock->GetElapsedTime();
  f.display = s.GetTableDmd();
  f.started = s.table != nullptr && s.table->getInfo(TABLE_INFO_GAME_STARTED) != 0;
  f.lists = s.hudLists != nullptr ? s.hudLists : &GetTableCatalogueLists();
  f.gtbTable = ListHas(f.lists->gtbTables, s.tableId);
  f.sep = s.variables->Get("options_dmd_separator")->GetString();
  f.mode = HudInt(s, "options_gamemod_2");
  if (s.GetModes().minigameMode == 1) {
    f.score = HudInt(s, "miniGameModeScore");
  } else if (f.mode != 0 && f.mode != 6) {
    f.score = HudInt(s, "missionPoint");
  } else if (f.display != nullptr) {
    f.score = f.display->GetBallScore(0);
  }
  f.currentPlayer = HudInt(s, "currentPlayer");
  f.playerNumber = HudInt(s, "playerNumber");
  const int32_t b = HudInt(s, "bonus_ball");
  f.e = HudInt(s, "eBall");
  f.last = b + 3;
  f.extra = b + 4;
  f.left = std::clamp(f.extra - f.e, 1, std::max(1, f.last));
  return f;
}

// Ball and time by the game kind: classic, the timed kind (6), missions.
void cPlayHud::UpdateHudBallAndTime(c_pinballtable& s, const sHudFrame& f) {
  if (f.mode == 0) {
    UpdateClassicBallAndTime(s, f);
  } else if (f.mode == 6) {
    const std::string ball = f.started ? Printf("%02d", f.e) : "00";
    HudText("ingame_ball", ball);
    HudText("ingame_ball_alt", ball);
    const bool timed = HudInt(s, "iDMDTimer") >= 0;
    const std::string text = timed ? cPlayHud::FormatTimerText(HudFloat(s, "iDMDTimer")) : "--";
    ShowControl("ingame_img_coin", false);
    ShowControl("ingame_img_time", timed);
    DrawHudItem(s, kHudGtbItem, text);
    HudText("ingame_time", text);
    HudText("ingame_time_alt", text);
    ShowControl("mission_info", false);
    ShowControl("gtb", false);
  } else {
    const std::string ball = !f.started ? "00" : f.e == 0 ? "--" : Printf("%02d", f.e);
    HudText("ingame_ball", ball);
    HudText("ingame_ball_alt", ball);
    const float t = HudFloat(s, "iDMDTimer");
    const std::string text = t <= 0.0f ? "--" : cPlayHud::FormatTimerText(t);
    DrawHudItem(s, kHudGtbItem, t <= 0.0f ? "00" : text);
    HudText("ingame_time", text);
    HudText("ingame_time_alt", text);
    ShowControl("ingame_img_coin", false);
    ShowControl("ingame_img_time", t > 0.0f);
    ShowControl("mission_info", true);
    ShowControl("gtb", false);
  }
}

// Classic play: the ball, and the time of the extra balls on the tables
// that have them (else the balls left).
void cPlayHud::UpdateClassicBallAndTime(c_pinballtable& s, const sHudFrame& f) {
  HudText("ingame_ball", Printf("%02d", f.e));
  HudText("ingame_ball_alt", Printf("%02d", f.e));
  if (s.GetModes().networkMode == 0 && s.GetModes().replayMode == 0 && f.e == f.extra && f.gtbTable &&
      HudInt(s, "show_gtbinfo_session") == 0) {
    ShowExtraBallInfo(s);
  }
  std::string text;
  if (f.e == f.last && f.gtbTable) {
    text = Printf("%02d", HudInt(s, "dmd_sensor_add") / 3);
    ShowControl("gtb", false);
  } else if (f.e == f.extra && f.gtbTable) {
    text = cPlayHud::FormatTimerText(HudFloat(s, "iDMDTimer"));
    ShowControl("gtb", true);
  }
  if (!text.empty()) {
    HudText("ingame_time", text);
    HudText("ingame_time_alt", text);
    DrawHudItem(s, kHudGtbItem, text);
    ShowControl("ingame_img_coin", false);
    ShowControl("ingame_img_time", true);
  } else {
    text = f.started ? Printf("%02d", f.left) : "00";
    ShowControl("gtb", false);
    HudText("ingame_time", "00");
    HudText("ingame_time_alt", "00");
    DrawHudItem(s, kHudGtbItem, text);
    ShowControl("ingame_img_coin", true);
    ShowControl("ingame_img_time", false);
  }
  ShowControl("mission_info", false);
}

// The extra balls' explanation, once a session: the game pauses under it.
void cPlayHud::ShowExtraBallInfo(c_pinballtable& s) {
  if (cDialogBase* info = FindControl("ingame_gtbinfo")) info->QueueEvent("showUpGTBInfo");
  s.GetVRMenuPanel().vrPanelIndex = -2;
  s.GetVRMenuPanel().vrPanelItem = 0;
  s.GetVRMenuPanel().vrPanelState = 3;
  if (s.camera != nullptr) s.GetRoomCamera().pauseCameraMode = s.camera->GetMode();
  if (s.sound != nullptr) {
    for (int32_t source = 0; source < s.sound->GetEffectSourceCount(); ++source) s.sound->PauseSource(source);
    if (s.sound->GetMusic() != nullptr) s.sound->GetMusic()->Pause();
  }
  s.clock->SetCountdownState(0, 2);
  if (s.table != nullptr) s.table->onAction(TABLE_ACTION_RUN_STATE, 1);
  s.variables->Get("show_gtbinfo_session")->SetInt(1);
}

// The score texts: rolling reels for the "score_em" font, else the
// segment score that blinks after a change, with the high score and credit.
void cPlayHud::UpdateHudScoreTexts(c_pinballtable& s, const sHudFrame& f) {
  const int32_t n = cPlayHud::SegmentDigitCount(*f.lists, s.tableId);
  cDialogBase* scoreControl = FindControl("ingame_score", DIALOG_TYPE_TEXT);
  const std::string font =
      scoreControl != nullptr ? static_cast<cDialogText*>(scoreControl)->GetFontName() : std::string();
  const bool reelFont = font == "score_em";
  for (int32_t k = 0; k < c_pinballtable::kPlayers; ++k) {
    if (s.GetScoreBox().hudTexts[k] == nullptr) continue;
    const float shade = reelFont ? 1.0f : 0.0f;
    s.GetScoreBox().hudTexts[k]->SetBackground(shade, shade, shade);
    s.GetScoreBox().hudTexts[k]->SetFont(font);
  }
  if (reelFont) {
    StepReels(reels, f.score, n);
    const std::string text = FormatNumberGrouped(reels.value, n, "");
    HudText("ingame_score", text);
    HudText("ingame_score_alt", text);
    // A box with one score window shows the current player there.
    const int64_t first = s.GetScoreBox().segmentMeshes[1] == nullptr ? f.score : s.hudCounters[0];
    DrawHudItem(s, 0, FormatNumberGrouped(first, n, ""));
    for (int32_t k = 1; k < c_pinballtable::kPlayers; ++k)
      DrawHudItem(s, k, FormatNumberGrouped(s.hudCounters[k], n, ""));
    return;
  }
  float alpha = 1.0f;
  if (f.started) {
    if (f.score != blinkScore) {
      blinkScore = f.score;
      blinkPhase = 0.0f;
    }
    blinkPhase = std::fmod(blinkPhase + f.dt, 1.0f);
    const std::string text = FormatNumberGrouped(f.score, n, f.sep);
    HudText("ingame_score", text);
    HudText("ingame_score_alt", text);
    alpha = blinkPhase < 0.5f ? 1.0f : 0.0f;
  }
  if (s.GetScoreBox().hudTexts[0] != nullptr) s.GetScoreBox().hudTexts[0]->SetAlpha(alpha);
  for (int32_t k = 0; k < c_pinballtable::kPlayers; ++k)
    DrawHudItem(s, k, FormatNumberGrouped(s.hudCounters[k], n, f.sep));
  UpdateHudHighAndCredit(s, f, n);
  DrawHudItem(s, 5, "00");
}

// The high score item and its labels: without a credit mesh it cycles the
// extra-ball counts, the credit line and the high score; with one it shows
// the high score and the ball label.
void cPlayHud::UpdateHudHighAndCredit(c_pinballtable& s, const sHudFrame& f, int32_t n) {
  cObjectEntry* box = s.objects != nullptr ? s.objects->Search("dmd") : nullptr;
  const bool hasCredit = box != nullptr && box->FindMesh("dmd_credit", nullptr) != nullptr;
  for (int32_t k = kBlockHigh; k <= kBlockBall; ++k) SetLabelVisible(s.GetScoreBox().segmentMeshes[k], 0);
  auto creditLine = [&](int32_t value) {
    char text[128];
    std::snprintf(text, sizeof(text), "0%s^!0^0%02d%s^!00^0%d", f.sep.c_str(), value, f.sep.c_str(), f.left);
    return (n == 8 ? std::string("0") : std::string()) + text;
  };
  const int64_t best =
      s.GetLeaderboards().leaderboardBestScore != nullptr ? s.GetLeaderboards().leaderboardBestScore->bestScore : 0;
  const int32_t kHighItem = 4;
  if (hasCredit) {
    if (f.mode == 0 || f.mode == 6) {
      if (f.e == f.last && f.gtbTable) {
        SetLabelVisible(s.GetScoreBox().segmentMeshes[kBlockGtbUp], 1);
      } else if (f.e == f.extra && f.gtbTable) {
        SetLabelVisible(s.GetScoreBox().segmentMeshes[kBlockGtbDown], 1);
      } else if (f.started) {
        SetLabelVisible(s.GetScoreBox().segmentMeshes[kBlockBall], 1);
      }
    }
    DrawHudItem(s, kHighItem, FormatNumberGrouped(best, n, f.sep));
    SetLabelVisible(s.GetScoreBox().segmentMeshes[kBlockHigh], 1);
    return;
  }
  std::string text;
  auto show = [&s](std::initializer_list<int32_t> blocks) {
    for (int32_t block : blocks) SetLabelVisible(s.GetScoreBox().segmentMeshes[block], 1);
  };
  if (f.e == f.last && f.gtbTable) {
    text = creditLine(HudInt(s, "dmd_sensor_add") / 3);
    show({kBlockGtbUp, kBlockBall});
  } else if (f.e == f.extra && f.gtbTable) {
    text = creditLine(HudInt(s, "iDMDTimer"));
    show({kBlockGtbDown, kBlockBall});
  } else if (f.started && HudInt(s, "eManualBallOut") == 1) {
    text = creditLine(0);
    show({kBlockBall, kBlockCredit});
  } else if (f.started) {
    text = FormatNumberGrouped(best, n, f.sep);
    show({kBlockHigh});
  } else {
    attractPhase = std::fmod(attractPhase + f.dt, 6.0f);
    const bool high = attractPhase <= 3.0f;
    text = high ? FormatNumberGrouped(best, n, f.sep) : creditLine(0);
    show({high ? kBlockHigh : kBlockCredit});
  }
  DrawHudItem(s, kHighItem, text);
}

// The item pictures onto the score box.
void cPlayHud::PaintHudScoreBox(c_pinballtable& s) {
  for (int32_t k = 0; k < cScoreBox::kHudTexts; ++k) {
    cTexture* texture = s.GetScoreBox().hudTexts[k] != nullptr ? s.GetScoreBox().hudTexts[k]->GetTexture() : nullptr;
    if (s.GetScoreBox().segmentMeshes[k] != nullptr) s.GetScoreBox().segmentMeshes[k]->SetTexture(0, texture);
    if (s.GetScoreBox().segmentMirrorMeshes[k] != nullptr)
      s.GetScoreBox().segmentMirrorMeshes[k]->SetTexture(0, texture);
  }
}

// The segment panel's controls.
void cPlayHud::ShowRetroPanel() {
  ShowControl("retro_dmd", true);
  ShowControl("real_dmd", false);
  ShowControl("real_lcd", false);
  if (cDialogBase* panel = FindControl("ingame_dmd")) panel->SetDimensionFromImage("panel", 1.0f);
  if (cDialogImage* image = HudImage("menu_dmd_image")) {
    image->SetTexture(static_cast<const char*>(nullptr));
    image->SetDirectTexture(nullptr);
    image->SetShaderName("dmd_big");
    image->SetVisible(false, true);
  }
  ShowControl("menu_dmd_text", true);
}

// A dot or LCD display draws its own score; the panel shows its picture.
void cPlayHud::ShowDisplayPicture(const sHudFrame& f, bool lcd) {
  cDMD* display = f.display;
  cTexture* dots = display->GetDotTexture();
  const std::string dotName = dots != nullptr ? dots->GetName() : std::string();
  cShader* shader = lcd ? display->GetDMDLCDShader() : display->GetDMDShader();
  const std::string shaderName = shader != nullptr ? shader->GetName() : std::string();
  ShowControl("gtb", false);
  ShowControl("retro_dmd", false);
  ShowControl(lcd ? "real_dmd" : "real_lcd", false);
  ShowControl(lcd ? "real_lcd" : "real_dmd", true);
  if (cDialogBase* panel = FindControl("ingame_dmd")) panel->SetDimensionFromImage(dotName, lcd ? 0.75f : 1.0f);
  cTexture* picture = display->GetDisplayTexture();
  static const char* const kDmdImages[] = {"real_dmd_image", "menu_dmd_image"};
  static const char* const kLcdImages[] = {"real_lcd_image"};
  const char* const* images = lcd ? kLcdImages : kDmdImages;
  for (int32_t i = 0; i < (lcd ? 1 : 2); ++i) {
    if (cDialogImage* image = HudImage(images[i])) {
      image->SetTextureStr(dotName);
      image->SetDirectTexture(picture);
      image->SetShaderName(shaderName);
    }
  }
  ShowControl(lcd ? "real_lcd_image" : "menu_dmd_image", true);
  ShowControl("menu_dmd_text", false);
  ShowControl("mission_info", f.mode != 0 && f.mode != 6);
}

// The minigame's camera number or the table camera's label.
void cPlayHud::UpdateHudCameraLabel(c_pinballtable& s) {
  if (s.GetModes().minigameMode == 1) {
    ShowControl("retro_dmd", false);
    ShowControl("real_dmd", false);
    ShowControl("real_lcd", false);
    HudText("icon_cam_label", Printf("%d", HudInt(s, "options_minigamecam") + 1));
  } else {
    HudText("icon_cam_label", cPlayHud::CameraLabel(s.table != nullptr ? s.table->getInfo(TABLE_INFO_CAMERA) : 0));
  }
}

// The players, the tilt and the player list of a local multi-player game;
// alone, the next score to beat from the store's top of the board.
void cPlayHud::UpdateHudPlayers(c_pinballtable& s, const sHudFrame& f) {
  ShowControl("top100_info", false);
  ShowControl("network_info", s.GetModes().networkMode != 0 || f.playerNumber > 0);
  const bool multiPlayer = s.GetModes().networkMode == 0 && f.playerNumber > 0;
  if (!multiPlayer &&
      ((s.GetModes().replayMode == 0 && s.GetModes().networkMode == 0) || s.GetModes().minigameMode == 1) &&
      HudInt(s, "options_dmdreal") > 0) {
    UpdateNextScoreToBeat(s, f);
  }
  ShowControl("tilt", HudInt(s, "eTilt") == 1 && s.clock->GetCountdownState(0) != 3);
  const int32_t cur = f.currentPlayer + 1;
  const int32_t count = f.playerNumber + 1;
  if (FindControl("network_info", DIALOG_TYPE_TEXT) != nullptr && s.GetModes().networkMode == 0) {
    if (f.playerNumber <= 0) {
      ShowControl("ingame_next_player", false);
      ShowControl("network_info", false);
    } else {
      std::string list;
      for (int32_t i = 1; i <= count; ++i) {
        if (i > 1) list += "\n";
        list += i == cur ? "^2" : "^0";
        list += "Player " + std::to_string(i) + " : ";
        list += FormatNumberGrouped(i - 1 < c_pinballtable::kPlayers ? s.hudCounters[i - 1] : 0, 1, f.sep);
        if (i == cur) {
          ShowControl("ingame_next_player", HudInt(s, "eManualBallOut") != 0);
          HudText("ingame_next_player_label", "Player " + std::to_string(i) + "'s turn\nPlease launch your ball");
        }
      }
      HudText("network_info", list);
      ShowControl("network_info", true);
    }
  }
  if (cDialogBase* player = FindControl("player", DIALOG_TYPE_TEXT)) {
    char text[64];
    std::snprintf(text, sizeof(text), "PLAYER %d/%d", cur, count);
    player->SetTextUtf8(text);
    player->SetVisible(f.playerNumber > 0, true);
  }
}

void cPlayHud::UpdateNextScoreToBeat(c_pinballtable& s, const sHudFrame& f) {
  const CSteamLeaderboardsTOP100* top = s.GetLeaderboards().leaderboardTop100;
  if (top == nullptr || top->state != LEADERBOARD_DONE || top->entries.empty()) return;
  const int32_t count = static_cast<int32_t>(top->entries.size());
  const int32_t own = top->ownIndex;
  int32_t target = -1;
  for (int32_t j = own >= 0 && own < count ? own : count - 1; j >= 0; --j) {
    if (top->entries[static_cast<size_t>(j)].score > f.score) {
      target = j;
      break;
    }
  }
  if (target < 0) return;
  const LeaderboardEntry_t& entry = top->entries[static_cast<size_t>(target)];
  std::string text = target == own ? "YOUR HIGH SCORE\n" : "TO NEXT PLAYER\n";
  text += FormatInt(target + 1, 0, '0') + ". " + GetFriendName(entry.userId) + "\n";
  text += FormatNumberGrouped(entry.score, 0, f.sep);
  HudText("top100_info", text);
  ShowControl("top100_info", true);
}

void cPlayHud::UpdateHudOpacity(c_pinballtable& s) {
  float panel = 1.0f;
  float hud = 1.0f;
  cPlayHud::HudOpacity(HudFloat(s, "options_hud"), s.clock->GetCountdownValue(1), s.clock->GetCountdownLength(1),
                       &panel, &hud);
  ShowControl("ingame_dmd", panel > 0.0f);
  HudAlpha("menu_ingame_panel", panel * 255.0f);
  for (const char* name : {"win_ingame_cam", "win_ingame_options", "player", "dialog_tappass"}) {
    HudAlpha(name, hud * 255.0f);
  }
}

// The start countdown: its number fades in each second, the shader's
// phase follows.
void cPlayHud::UpdateHudCountdown(c_pinballtable& s) {
  if (s.clock->GetCountdownState(0) != 3) return;
  const float v = s.clock->GetCountdownValue(0);
  ShowControl("countdown", true);
  if (cDialogBase* text = FindControl("countdown_text", DIALOG_TYPE_TEXT)) {
    text->SetTextUtf8(Printf("%d", static_cast<int32_t>(v + 1.0f)));
    text->SetAlpha(std::max(0.0f, std::min(std::fmod(v, 1.0f) * 4.0f, 1.0f)) * 255.0f);
  }
  cShader* shader = s.shaders != nullptr ? s.shaders->Search("countdown") : nullptr;
  if (cShaderVariable* uniform = shader != nullptr ? shader->findVariable("countdown") : nullptr) {
    const float phase = std::fmod(v, 1.0f);
    uniform->setFloat(&phase, 1);
  }
}

void cPlayHud::UpdateReplayPanel(c_pinballtable& s) {
  const float position = s.table != nullptr ? s.table->getInfo(TABLE_INFO_REPLAY_POSITION) / 30.0f : 0.0f;
  const float length = s.table != nullptr ? s.table->getInfo(TABLE_INFO_REPLAY_LENGTH) / 30.0f : 0.0f;
  auto clockText = [](float t) {
    return FormatInt(static_cast<int32_t>(std::floor(t / 60.0f)), 0, '0') + ":" +
           FormatInt(static_cast<int32_t>(std::floor(std::fmod(t, 60.0f))), 2, '0');
  };
  if (auto* bar = static_cast<cDialogProgressBar*>(FindControl("replay_status", DIALOG_TYPE_PROGRESSBAR))) {
    bar->SetValue(length > 0.0f ? position / length : 1.0f);
  }
  HudText("replay_time", length > 0.0f ? clockText(position) + " / " + clockText(length) : "0:00 / 0:00");
  ShowControl("replay_dialog", true);
  ShowControl("top100_info", false);
  ShowControl("ingame_button_callhelp", false);
}

// The campaign's plunger count, clock, task and multiball timer; below 10 s
// each new second calls the script's "campaign_timout".
void cPlayHud::UpdateCampaignPanel(c_pinballtable& s, const sHudFrame& f) {
  ShowControl("retro_dmd", false);
  ShowControl("real_dmd", false);
  ShowControl("campaign_dmd", true);
  ShowControl("replay_dialog", false);
  HudText("campaign_plunger", FormatInt(std::max(f.e - 1, 0), 0, '0'));
  const float t = HudFloat(s, "iDMDTimer");
  HudText("campaign_time", t < 0.0f ? "00" : cPlayHud::FormatTimerText(t));
  const int32_t second = static_cast<int32_t>(std::floor(t));
  if (second != campaignSecond) {
    campaignSecond = second;
    if (second < 10 && s.table != nullptr && s.table->script != nullptr) {
      s.table->script->callEvent("campaign_timout", nullptr, nullptr);
    }
  }
  // The missions the table lists for the mode still to play; a table that
  // lists none has one task.
  const std::vector<int32_t>* missions = cGameKinds::MissionList(s, f.mode);
  const int32_t tasks = missions != nullptr ? static_cast<int32_t>(missions->size()) - HudInt(s, "missionSuccess") : 1;
  HudText("campaign_task", FormatInt(tasks, 0, '0'));
  XMLEventLamps* lamps = s.table != nullptr && s.table->script != nullptr ? s.table->script->getLamps() : nullptr;
  if (sLampEntry* lamp = lamps != nullptr ? lamps->getLamp(254) : nullptr) {
    HudText("campaign_multi", lamp->timer < 0.0f ? "00" : cPlayHud::FormatTimerText(lamp->timer));
  }
}

}  // namespace zqv
