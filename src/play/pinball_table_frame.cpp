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
#include "play/internal/frame_steps.h"
#include "play/internal/store_leaderboards.h"
#include "play/internal/vr_menu_panel.h"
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
      cFrameSteps::SelectActionSets(*this);
      input->Update(0.0);
    }
    cFrameSteps::NoticeLostControllers(*this);
    cFrameSteps::DeliverFiguresMessage(*this);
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
      cFrameSteps::SetDisplayOpacity(*this);
      if (device->GetRenderState(28) != 0) {
        RenderAllDialogsToTarget(dt, m_vrMenuPanel->dialogTarget);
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
    cFrameSteps::StepArtworkEditor(*this, dt);
    {
      cPhaseTimer phase(clock, "ManSprite");
      cFrameSteps::BackOutOfMenus(*this);
      cFrameSteps::SetDisplayOpacity(*this);
      sprites->Render(true, false);
      fade.Advance(2.0f * dt);  // half a second from end to end
      DrawSelectHighlight(fade);
      device->EndScene();
      cFrameSteps::PlaceListener(*this);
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

const char* cFrameSteps::ChooseActionSet(const std::string& backButton, bool gameRunning, bool paused) {
  if (backButton == "freecam_button_back") return "FlyControls";
  if (gameRunning && !paused) return "InGameControls";
  return "MenuControls";
}

void cFrameSteps::SelectActionSets(c_pinballtable& s) {
  const bool running = s.table != nullptr && s.table->getInfo(TABLE_INFO_GAME_STARTED) != 0;
  const bool paused = s.table != nullptr && s.table->getInfo(TABLE_INFO_RUN_STATE) != 0;
  const char* set = ChooseActionSet(TextVariable(s.variables, "MENU_BACK_BUTTON"), running, paused);
  for (int32_t controller : s.input->GetControllerIndices()) s.input->ApplyActionSet(controller, set);
}

void cFrameSteps::NoticeLostControllers(c_pinballtable& s) {
  const size_t gamepads = s.input->GetConnectedProfiles().size();
  const size_t storeControllers = s.input->GetControllerIndices().size();
  if (gamepads < s.m_lastGamepadCount) s.SendToSelf("controllerDisconnected");
  if (storeControllers < s.m_lastStoreControllerCount) s.SendToSelf("controllerDisconnected");
  s.m_lastGamepadCount = gamepads;
  s.m_lastStoreControllerCount = storeControllers;
}

void cFrameSteps::DeliverFiguresMessage(c_pinballtable& s) {
  if (s.table == nullptr || s.table->soldierManager == nullptr) return;
  std::string message;
  if (s.table->soldierManager->TakeMessage(&message)) s.SendToSelf(message.c_str());
}

int32_t c_pinballtable::GetUploadState() { return cStoreLeaderboards::GetUploadState(variables); }
void c_pinballtable::WaitForResultUpload() { cStoreLeaderboards::WaitForResultUpload(*this); }

void cFrameSteps::SetDisplayOpacity(c_pinballtable& s) {
  if (s.table == nullptr || s.table->dmd == nullptr) return;
  cShader* shader = s.table->dmd->GetShader();  // the LCD's or the dot matrix's, by its type
  cShaderVariable* opacity = shader != nullptr ? shader->findVariable("Opacity") : nullptr;
  const float one = 1.0f;
  if (opacity != nullptr) opacity->setFloat(&one, 1);
}

void cFrameSteps::BackOutOfMenus(c_pinballtable& s) {
  cUserProfiles* profiles = GetUserProfiles();
  // The state says whether the signed-in user changed since the last
  // refresh, which sets it again; so it is read first.
  const int32_t state = profiles->GetState();
  profiles->GetCurrent();
  if (state != 1 && state != 2) return;
  s.DrainUIRefreshQueue();
  for (;;) {
    const std::string back = TextVariable(s.variables, "MENU_BACK_BUTTON");
    const std::string name = back == "button_no_normal" ? "button_yes_normal"
                             : back.empty()             ? "menu_ingame_options"
                                                        : back;
    cDialogBase* button = FindControl(name.c_str(), DIALOG_TYPE_BUTTON);
    if (button == nullptr) break;
    PressControl(button);
    s.DrainUIRefreshQueue();
    if (back == "button_no_normal") break;
    // A press that leaves the page unchanged would press it for ever.
    if (TextVariable(s.variables, "MENU_BACK_BUTTON") == back) break;
  }
}

void cFrameSteps::StepArtworkEditor(c_pinballtable& s, float dt) {
  if (s.artworkEditor == nullptr || !s.artworkEditor->active) return;
  cPhaseTimer phase(s.clock, "c_pinballtable[editTX]");
  s.artworkEditor->Update(dt);
  if (s.artworkEditor->pendingChange) {
    s.QueueUIRefresh(UI_REFRESH_BACKGROUND_OPTIONS);
    s.artworkEditor->pendingChange = false;
  }
}

void cFrameSteps::PlaceListener(c_pinballtable& s) {
  if (s.sound == nullptr) return;
  if (s.table != nullptr && s.table->getInfo(TABLE_INFO_CABINET_MODE) != 0) {
    const float h = s.table->measures.playfieldHeight;
    s.sound->SetListener(VECTOR3{0.0f, h + 5.0f, 0.0f}, VECTOR3{0.0f, h + 5.0f, 1.0f});
    return;
  }
  s.sound->SetListener(s.camera->GetViewPosition(), s.camera->GetLookAt());
}

}  // namespace zqv
