// The table play screen's frame: its phases each under a named timer, the
// achievement pop-up's step, the result window's wait for the upload, the way out
// of the menus when the signed-in user changes, the fade, the listener and
// the backglass at its own rate.
#include <cmath>
#include <string>

#include "draw2d/sprite_manager.h"
#include "fs/user_profiles.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/shader.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "kernel/sync_loop.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "online/leaderboard_store.h"
#include "play/internal/achievement_popups.h"
#include "play/internal/backglass.h"
#include "play/phase_timer.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "play/play_links.h"
#include "sound/sound_manager.h"
#include "table/table.h"
#include "table/table_links.h"
#include "ui/dialog_base.h"
#include "ui/dialog_frame.h"

namespace zqv {

namespace {

using cPhaseTimer = cPlayPhaseTimer;

std::string TextVariable(cVariableTable* variables, const char* name) {
  return variables != nullptr ? variables->Get(name)->GetString() : std::string();
}

}  // namespace

int c_pinballtable::Update() {
  if (!HasFrameComponents()) return 0;
  const float dt = clock->GetElapsedTime();

  cPhaseTimer whole(clock, "c_pinballtable");
  // Drawing is possible only on a started device.
  if (device->IsStarted() && device->BeginScene() != 0) {
    device->Clear(0x1 | 0x2, 0.0f, 0.0f, 0.0f, 0.0f);
    {
      cPhaseTimer phase(clock, "XControll");
      SelectActionSets();
      input->Update(0.0);
    }
    NoticeLostControllers();
    DeliverFiguresMessage();
    {
      cPhaseTimer phase(clock, "ManCamera");
      if (artworkEditor == nullptr || !artworkEditor->active) camera->Update(dt);
      input->UpdateScreenTransform();
    }
    {
      // The local leaderboard store's synchronisation runs here once it exists.
      cPhaseTimer phase(clock, "cOfflineCache");
      GetLocalLeaderboards()->Sync();
    }
    {
      cPhaseTimer phase(clock, "cDialogBase");
      m_popups->Step(dt);
      WaitForResultUpload();
      SetDisplayOpacity();
      if (device->GetRenderState(28) != 0) {
        RenderAllDialogsToTarget(dt, dialogTarget);
      } else {
        UpdateAllDialogs(dt);
      }
    }
    // No game logic before the physics step of the last frame has ended.
    if (table != nullptr) table->waitPhysicsIdle();
    RunHeldMessages();
    PlaceVRMenuPanel();
    {
      cPhaseTimer phase(clock, "Network");
      NextPlayer();
    }
    {
      cPhaseTimer phase(clock, "Logical");
      UpdateInGameMenu(dt);
    }
    {
      cPhaseTimer phase(clock, "Render");
      RenderScreen(dt);
    }
    if (artworkEditor != nullptr && artworkEditor->active) {
      cPhaseTimer phase(clock, "c_pinballtable[editTX]");
      artworkEditor->Update(dt);
      if (artworkEditor->pendingChange) {
        QueueUIRefresh(UI_REFRESH_BACKGROUND_OPTIONS);
        artworkEditor->pendingChange = false;
      }
    }
    {
      cPhaseTimer phase(clock, "ManSprite");
      BackOutOfMenus();
      SetDisplayOpacity();
      sprites->Render(true, false);
      fade.Advance(2.0f * dt);  // half a second from end to end
      DrawSelectHighlight(fade);
      device->EndScene();
      PlaceListener();
    }
  }
  whole.Stop();

  StartFromCommandLine(dt);
  m_backglass->Step(*this);
  if (refreshAfterFrame == 1) {
    RefreshUI(UI_REFRESH_AFTER_FRAME);
    refreshAfterFrame = 0;
  }
  return 1;
}

const char* c_pinballtable::ChooseActionSet(const std::string& backButton, bool gameRunning, bool paused) {
  if (backButton == "freecam_button_back") return "FlyControls";
  if (gameRunning && !paused) return "InGameControls";
  return "MenuControls";
}

void c_pinballtable::SelectActionSets() {
  const bool running = table != nullptr && table->getInfo(TABLE_INFO_GAME_STARTED) != 0;
  const bool paused = table != nullptr && table->getInfo(TABLE_INFO_RUN_STATE) != 0;
  const char* set = ChooseActionSet(TextVariable(variables, "MENU_BACK_BUTTON"), running, paused);
  for (int32_t controller : input->GetControllerIndices()) input->ApplyActionSet(controller, set);
}

void c_pinballtable::NoticeLostControllers() {
  const size_t gamepads = input->GetConnectedProfiles().size();
  const size_t storeControllers = input->GetControllerIndices().size();
  if (gamepads < m_lastGamepadCount) SendToSelf("controllerDisconnected");
  if (storeControllers < m_lastStoreControllerCount) SendToSelf("controllerDisconnected");
  m_lastGamepadCount = gamepads;
  m_lastStoreControllerCount = storeControllers;
}

void c_pinballtable::DeliverFiguresMessage() {
  if (table == nullptr || table->soldierManager == nullptr) return;
  std::string message;
  if (table->soldierManager->TakeMessage(&message)) SendToSelf(message.c_str());
}

int32_t c_pinballtable::GetUploadState() {
  if (variables == nullptr) return 0;
  return GetLocalLeaderboards()->GetState(variables->Get("LEADERBOARD_TYPE_UPLOAD")->GetString(), 0x04);
}

void c_pinballtable::WaitForResultUpload() {
  if (!IsControlShown("ingame_result_window")) return;
  cDialogBase* buttons = FindControl("result_buttons");
  if (buttons != nullptr && buttons->IsVisibleInTree()) return;
  const int32_t state = GetUploadState();
  if (variables->Get("options_network")->GetInt() == 0 || state == 0) {
    ShowControl("result_buttons", true);
    ShowControl("result_label", false);
    variables->Get("MENU_BACK_BUTTON")->SetString(TextVariable(variables, "MENU_BACK_BUTTON_RESULT"));
  } else if (state == 2) {
    variables->Get("MENU_BACK_BUTTON")->SetString("upload_failed_NO");
    ShowControl("ingame_result_upload_failed_window", true);
    ShowControl("ingame_result_window", false);
    ShowControl("ingame_result_window_head", false);
    ShowControl("result_buttons", false);
    ShowControl("result_label", true);
  }
}

void c_pinballtable::SetDisplayOpacity() {
  if (table == nullptr || table->dmd == nullptr) return;
  cShader* shader = table->dmd->GetShader();  // the LCD's or the dot matrix's, by its type
  cShaderVariable* opacity = shader != nullptr ? shader->findVariable("Opacity") : nullptr;
  const float one = 1.0f;
  if (opacity != nullptr) opacity->setFloat(&one, 1);
}

void c_pinballtable::BackOutOfMenus() {
  cUserProfiles* profiles = GetUserProfiles();
  // The state says whether the signed-in user changed since the last
  // refresh, which sets it again; so it is read first.
  const int32_t state = profiles->GetState();
  profiles->GetCurrent();
  if (state != 1 && state != 2) return;
  DrainUIRefreshQueue();
  for (;;) {
    const std::string back = TextVariable(variables, "MENU_BACK_BUTTON");
    const std::string name = back == "button_no_normal" ? "button_yes_normal"
                             : back.empty()             ? "menu_ingame_options"
                                                        : back;
    cDialogBase* button = FindControl(name.c_str(), DIALOG_TYPE_BUTTON);
    if (button == nullptr) break;
    PressControl(button);
    DrainUIRefreshQueue();
    if (back == "button_no_normal") break;
    // A press that leaves the page unchanged would press it for ever.
    if (TextVariable(variables, "MENU_BACK_BUTTON") == back) break;
  }
}

void c_pinballtable::PlaceListener() {
  if (sound == nullptr) return;
  if (table != nullptr && table->getInfo(TABLE_INFO_CABINET_MODE) != 0) {
    const float h = table->playfieldHeight;
    sound->SetListener(VECTOR3{0.0f, h + 5.0f, 0.0f}, VECTOR3{0.0f, h + 5.0f, 1.0f});
    return;
  }
  sound->SetListener(camera->GetViewPosition(), camera->GetLookAt());
}

}  // namespace zqv
