#include "play/pinball_table.h"

#include <cstring>
#include <string>

#include "dmd/dmd.h"
#include "draw2d/line_batch.h"
#include "draw2d/sprite_manager.h"
#include "effects/effect_chain.h"
#include "fs/mem_file.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/sync_loop.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "online/achievements.h"
#include "online/steam_network.h"
#include "play/internal/achievement_popups.h"
#include "play/internal/analog_nudge.h"
#include "play/internal/backglass.h"
#include "play/internal/command_line_start.h"
#include "play/internal/game_modes.h"
#include "play/internal/hud.h"
#include "play/internal/menu_return.h"
#include "play/internal/menu_step.h"
#include "play/internal/message_hold.h"
#include "play/internal/room_camera.h"
#include "play/internal/room_particles.h"
#include "play/internal/score_box.h"
#include "play/internal/store_leaderboards.h"
#include "play/internal/ui_refresh_queue.h"
#include "play/internal/vr_menu_panel.h"
#include "play/play_controls.h"
#include "play/play_links.h"
#include "sound/sound_manager.h"
#include "sound/sound_music.h"
#include "table/table.h"
#include "table/table_links.h"
#include "ui/controls/dialog_image.h"
#include "ui/dialog_base.h"
#include "ui/dialog_callbacks.h"
#include "ui/dialog_registry.h"
#include "ui/input/dialog_navigation.h"

namespace zqv {

namespace {

void SetUniformIfPresent(cShader* shader, const char* name, const float* values, int32_t components) {
  cShaderVariable* variable = shader != nullptr ? shader->findVariable(name) : nullptr;
  if (variable == nullptr) return;
  if (components == 3) {
    variable->setFloat3(values, 1);
  } else {
    variable->setFloat(values, 1);
  }
}

void DeleteEffectChain(cEffectChain*& chain) {
  if (chain == nullptr) return;
  chain->Release();
  delete chain;
  chain = nullptr;
}

void SetVariableInt(cVariableTable* variables, const char* name, int32_t value) {
  if (variables != nullptr) variables->Get(name)->SetInt(value);
}

}  // namespace

c_pinballtable::c_pinballtable(const char* name)
    : iBaseEventEntry(name),
      m_hud(std::make_unique<cPlayHud>()),
      m_menuStep(std::make_unique<cInGameMenuStep>()),
      m_commandLineStart(std::make_unique<cCommandLineStart>()),
      m_popups(std::make_unique<cAchievementPopups>()),
      m_vrMenuPanel(std::make_unique<cVRMenuPanel>()),
      m_analogNudge(std::make_unique<cAnalogNudge>()),
      m_backglass(std::make_unique<cBackglass>()),
      m_uiRefreshQueue(std::make_unique<cUIRefreshQueue>()),
      m_messageHold(std::make_unique<cMessageHold>()),
      m_menuReturn(std::make_unique<cMenuReturn>()),
      m_modes(std::make_unique<cGameModes>()),
      m_roomCamera(std::make_unique<cRoomCamera>()),
      m_scoreBox(std::make_unique<cScoreBox>()) {
  fade.SetFrom(0.0f, 0.0f, 0.0f, 0.0f);
  fade.SetTo(0.0f, 0.0f, 0.0f, 1.0f);
  fade.Reset();

  cXKernel* kernel = GetKernel();
  if (kernel != nullptr) {
    window = kernel->m_window;
    device = kernel->m_d3d;
    textures = kernel->m_manTexture;
    atlases = kernel->m_manAtlasMap;
    renderTargets = kernel->m_manRenderTarget;
    sprites = kernel->m_manSprite;
    camera = kernel->m_manCamera;
    objects = kernel->m_manObject;
    shaders = kernel->m_manShader;
    fonts = kernel->m_manFont;
    clock = kernel->m_clock;
    input = kernel->m_controll;
    variables = kernel->m_variableTable;
    sound = kernel->m_manSound;
  }

  table = std::make_unique<cRivovidTable>(kernel);
  table->onAction(TABLE_ACTION_FOLLOW_PATH_TARGET, 0);  // the camera follows its path target
  table->onAction(TABLE_ACTION_CABINET_MODE, 0);        // cabinet mode off

  if (textures != nullptr) {
    textures->Get("texture/cube/", "cubes");
    textures->Get("texture/cube/", "cubes3");
  }
  if (cShader* box = shaders != nullptr ? shaders->Search("reflection_box") : nullptr) {
    const float black[3] = {0.0f, 0.0f, 0.0f};
    const float contrast = 1.0f;
    const float gamma = 0.0f;
    SetUniformIfPresent(box, "Color", black, 3);
    SetUniformIfPresent(box, "Contrast", &contrast, 1);
    SetUniformIfPresent(box, "Gamma", &gamma, 1);
  }

  m_particles = std::make_unique<cRoomParticles>(textures, shaders);
  m_leaderboards = std::make_unique<cStoreLeaderboards>();
  AttachNetwork(GetSteamNetwork());
}

c_pinballtable::~c_pinballtable() {
  m_menuReturn->Close();
  FreeOwned();
  if (artworkEditor != nullptr) {
    artworkEditor->Release();
    delete artworkEditor;
    artworkEditor = nullptr;
  }
  delete minigame;
  minigame = nullptr;
  DeleteEffectChain(glowEffects);
  DeleteEffectChain(menuBlurEffects);
}

void c_pinballtable::FreeOwned() {
  if (table != nullptr) table->waitPhysicsIdle();
  m_scoreBox->DeleteSegmentDisplays();
  // The artwork editor writes its layers back onto the table it holds.
  if (artworkEditor != nullptr) artworkEditor->Release();
  table.reset();
  m_particles->Free();
  // Their pending store calls unregister with them.
  m_leaderboards->Free();
}

bool c_pinballtable::HasFrameComponents() const {
  return GetKernel() != nullptr && window != nullptr && device != nullptr && textures != nullptr &&
         sprites != nullptr && camera != nullptr && objects != nullptr && shaders != nullptr && clock != nullptr &&
         input != nullptr && variables != nullptr;
}

int c_pinballtable::Init() { return HasFrameComponents() && sound != nullptr ? 1 : 0; }

int c_pinballtable::Enter() {
  if (!HasFrameComponents()) return 0;
  if (device->GetRenderState(28) != 0) {
    m_vrMenuPanel->dialogTarget = renderTargets != nullptr ? renderTargets->Search("dialog") : nullptr;
    const cGameModes& m = *m_modes;
    const bool plainGame = m.campaignMode == 0 && m.storyMode == 0 && m.replayMode == 0 && m.networkMode == 0 &&
                           m.tournamentMode == 0 && m.zombieMode == 0 && m.minigameMode == 0;
    if (plainGame) {
      m_vrMenuPanel->vrPanelItem = 0;
      m_vrMenuPanel->vrPanelIndex = -2;
      m_vrMenuPanel->vrPanelState = 1;
    }
  }
  // The headset's option page is offered only with a headset.
  if (cDialogBase* headsetPage = FindControl("ingame_options_vr_window")) {
    headsetPage->SetVisible(device->GetRenderState(28) != 0, false);
  }
  if (cDialogBase* play = FindControl("ingame_button_play")) SetKeyFocus(play);
  SendToSelf("setMenuDevicePrefer");
  fade.SetFrom(0.0f, 0.0f, 0.0f, 1.0f);
  fade.SetTo(0.0f, 0.0f, 0.0f, 0.0f);
  fade.Reset();
  fade.Start();
  if (cManAchievement* achievements = GetKernel()->m_achievements) {
    achievements->SetUnlockCallback(
        [this](cAchievementsEX* record) { QueueAchievementPopup(record->storeName, record->name); });
  }
  return 1;
}

int c_pinballtable::Leave() {
  SendToSelf("destroy_artwork");
  if (table != nullptr && table->soldierManager != nullptr) table->soldierManager->Reset();
  if (table != nullptr) {
    // The jobs the refresher left for a safe point run, not dropped, once
    // the step in flight has ended: they change the world it moves.
    table->waitPhysicsIdle();
    XThreadTask::RunQueue(table->deferredTasks);
  }
  RunHeldMessages();
  if (device != nullptr && device->IsStarted() && device->BeginScene() != 0) {
    XThreadTask::RunQueued(true);
    device->EndScene();
  }
  SendToSelf("check_stat");
  for (const char* name :
       {"disableAchievements", "missionPoint", "DMD_BALL_SCORE_TEST", "DMD_BALL_SCORE", "DMD_BALL_SCORE[0]", "eTilt"}) {
    SetVariableInt(variables, name, 0);
  }
  if (GetModes().minigameMode == 1) {
    if (cDialogBase* menu = FindControl("minigame_bottom_menu")) menu->RunEvent("backToMiniGame");
  }
  m_modes->ClearModeFlags();
  GetModes().minigameActive = 0;
  // The minigame and network starts hide PLAY; the next table offers it again.
  ShowControl("ingame_button_play", true);
  tableId.clear();
  SendToSelf("save_light");
  if (sound != nullptr) {
    for (int32_t source = 0; source < sound->GetEffectSourceCount(); ++source) sound->StopSource(source);
  }
  if (table != nullptr) table->onAction(TABLE_ACTION_MISSION, 0);
  for (const char* name : {"menu_ingame_panel", "menu_ingame_panel_alt"}) {
    if (auto* image = static_cast<cDialogImage*>(FindControl(name, DIALOG_TYPE_IMAGE))) image->SetTexture(nullptr);
  }
  if (table != nullptr) table->unload();
  cPlayHud::DropDisplayPictures();
  if (textures != nullptr && textures->Lookup("gamelogo") != nullptr) textures->ClearUpByName("gamelogo");
  m_scoreBox->DeleteSegmentDisplays();
  DeleteEffectChain(glowEffects);
  ClearUIRefreshQueue();
  if (sound != nullptr && sound->GetMusic() != nullptr) sound->GetMusic()->Stop();
  cFileMan_MemData::Unregister("replay");
  if (camera != nullptr) {
    camera->ClearTrack();
    camera->SetMode(0);
  }
  if (minigame != nullptr) {
    UnregisterDialogCallback("back2menu");
    minigame->Leave();
    minigame->Exit();
    delete minigame;
    minigame = nullptr;
  }
  if (gameRenderTarget != nullptr) {
    if (renderTargets != nullptr) renderTargets->ClearUp(gameRenderTarget);
    gameRenderTarget = nullptr;
  }
  DeleteEffectChain(menuBlurEffects);
  ClearAchievementCallback();
  SendToSelf("menuDevicePrefer");
  return 1;
}

void c_pinballtable::ClearAchievementCallback() { cAchievementPopups::ClearAchievementCallback(); }

int c_pinballtable::Exit() {
  ClearAchievementCallback();
  FreeOwned();
  return 1;
}

void c_pinballtable::QueueUIRefresh(int32_t code) { m_uiRefreshQueue->Queue(code); }
size_t c_pinballtable::GetUIRefreshCount() { return m_uiRefreshQueue->Count(); }
void c_pinballtable::DrainUIRefreshQueue() { m_uiRefreshQueue->Drain(*this); }
void c_pinballtable::ClearUIRefreshQueue() { m_uiRefreshQueue->Clear(); }
void c_pinballtable::RunHeldMessages() { m_messageHold->RunHeld(*this); }

int8_t c_pinballtable::DecimalDigit(int64_t value, int32_t position) {
  static constexpr int64_t kPowers[11] = {1,       10,       100,       1000,       10000,      100000,
                                          1000000, 10000000, 100000000, 1000000000, 10000000000};
  if (position < 0 || position > 10) return 0;
  return static_cast<int8_t>(value / kPowers[position] % 10);
}

bool c_pinballtable::CompareTotals(const sResultPlayer& a, const sResultPlayer& b) { return a.total > b.total; }

void ReloadTextureImage(cTexture* texture, const char* imageName) {
  if (texture == nullptr || imageName == nullptr) return;
  texture->Reload(texture->GetFolder().c_str(), imageName, 0);
}

cDialogBase* FindDialogGrid(const char* name) { return FindDialogOfType(name, DIALOG_TYPE_GRID); }
cDialogBase* FindDialogScrollbar(const char* name) { return FindDialogOfType(name, DIALOG_TYPE_SCROLLBAR); }
cDialogBase* FindDialogJoystick(const char* name) { return FindDialogOfType(name, DIALOG_TYPE_JOYSTICK); }

}  // namespace zqv
