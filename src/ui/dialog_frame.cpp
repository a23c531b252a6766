#include "ui/dialog_frame.h"

#include <cmath>
#include <string>

#include "draw2d/sprite_manager.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "ui/dialog_base.h"
#include "ui/dialog_context.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_events.h"
#include "ui/dialog_layout.h"
#include "ui/dialog_registry.h"
#include "ui/input/dialog_navigation.h"
#include "ui/input/dialog_pointer.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

namespace {

constexpr int32_t kPauseKey = 298;  // F9
constexpr double kSelectTimePeriod = 62.831856;

void StartTimer(cXKernel* kernel, const char* name) {
  if (kernel->m_clock != nullptr) kernel->m_clock->GetTimer(name)->Start();
}

void StopTimer(cXKernel* kernel, const char* name) {
  if (kernel->m_clock != nullptr) kernel->m_clock->GetTimer(name)->Stop();
}

// Steps 1 to 5 of the update; false when the dialogs are paused.
bool BeginDialogFrame(cXKernel* kernel) {
  if (kernel->HasSwitch("debug")) {
    if (kernel->m_controll != nullptr && (kernel->m_controll->GetKeyState(kPauseKey) & 2) != 0) {
      DialogsPaused() = !DialogsPaused();
    }
    if (DialogsPaused()) return false;
  }
  StartTimer(kernel, "Dialog");
  // The highlight shader pulses with the time since the focus was taken.
  if (kernel->m_manShader != nullptr) {
    if (cShader* shader = kernel->m_manShader->Search("standard_menu_select")) {
      if (cShaderVariable* variable = shader->findVariable("selectTime")) {
        double now = kernel->m_clock != nullptr ? kernel->m_clock->GetRunTime() : 0.0;
        float value = static_cast<float>(std::fmod(now - SelectStartTime(), kSelectTimePeriod));
        variable->setFloat(&value, 1);
      }
    }
  }
  UpdateActivePointer();
  RunQueuedDialogEvents();
  return true;
}

void LayOutAndUpdate(cXKernel* kernel, cDialogBase* root, float frameTime) {
  StartTimer(kernel, "UpdateDimension");
  RunDialogLayoutPass(root);
  StopTimer(kernel, "UpdateDimension");
  StartTimer(kernel, "UpdateCore");
  root->UpdateCore(frameTime);
  StopTimer(kernel, "UpdateCore");
}

void FlushRoot(cDialogBase* root) {
  if (root->flushHook) root->flushHook();
}

// Roots are walked by index: a script may change the list while it runs.
void FlushAllRoots() {
  std::vector<cDialogBase*>& roots = TopLevelDialogs();
  for (size_t i = 0; i < roots.size(); ++i) FlushRoot(roots[i]);
}

// The render target bracket around an update: the dialogs queue their
// quads on a sprite layer of their own, drawn into the target at once.
template <class Update>
void RenderToTarget(cRenderTarget* target, Update update) {
  cXKernel* kernel = DialogKernel();
  cXD3D* device = kernel != nullptr ? kernel->m_d3d : nullptr;
  cManCamera* camera = kernel != nullptr ? kernel->m_manCamera : nullptr;
  cManSprite* sprites = kernel != nullptr ? kernel->m_manSprite : nullptr;
  if (device != nullptr) {
    device->SetRenderTarget(target);
    device->Clear(3, 0.0f, 0.0f, 0.0f, 0.0f);
  }
  if (camera != nullptr) {
    camera->Push(cManCamera::PUSH_COPY, 1);
    camera->FlipY(false);
  }
  if (sprites != nullptr) sprites->RaiseLayer();
  update();
  if (sprites != nullptr) {
    sprites->Render(true, false);
    sprites->LowerLayer();
  }
  if (camera != nullptr) camera->Pop();
  if (device != nullptr) device->RestorePreviousRenderTarget();
}

}  // namespace

bool& DialogsPaused() { return GetDialogContext().paused; }

std::vector<std::function<void()>>& PostUpdateCallbacks() { return GetDialogContext().postUpdateCallbacks; }

void PostDialogCallback(std::function<void()> callback) { PostUpdateCallbacks().push_back(std::move(callback)); }

void RunPostDialogCallbacks() {
  // By index: a callback may post another, which runs in this call too.
  std::vector<std::function<void()>>& callbacks = PostUpdateCallbacks();
  for (size_t i = 0; i < callbacks.size(); ++i) {
    std::function<void()> callback = callbacks[i];
    if (callback) callback();
  }
  callbacks.clear();
}

void cDialogBase::UpdateFrame(float frameTime) {
  cXKernel* kernel = DialogKernel();
  if (kernel == nullptr || !BeginDialogFrame(kernel)) return;
  FlushRoot(this);
  SelectableControls().clear();
  DialogEffects().Update(frameTime);
  ReleaseLiftedPointers();
  BeginDrawingPass(this);
  LayOutAndUpdate(kernel, this, frameTime);
  EndDrawingPass();
  RunPostDialogCallbacks();
  UpdateMenuNavigation(frameTime);
  RunQueuedDialogEvents();
  FlushRoot(this);
  StopTimer(kernel, "Dialog");
}

void UpdateAllDialogs(float frameTime) {
  cXKernel* kernel = DialogKernel();
  if (kernel == nullptr || !BeginDialogFrame(kernel)) return;
  FlushAllRoots();
  SelectableControls().clear();
  DialogEffects().Update(frameTime);
  ReleaseLiftedPointers();
  std::vector<cDialogBase*>& roots = TopLevelDialogs();
  BeginDrawingPass(nullptr);
  for (size_t i = 0; i < roots.size(); ++i) {
    if (!roots[i]->IsSeparated()) LayOutAndUpdate(kernel, roots[i], frameTime);
  }
  EndDrawingPass();
  RunPostDialogCallbacks();
  UpdateMenuNavigation(frameTime);
  RunQueuedDialogEvents();
  FlushAllRoots();
  StopTimer(kernel, "Dialog");
}

void cDialogBase::UpdateCore(float frameTime) {
  if (!IsVisible()) return;
  if ((parent == nullptr || parent->IsEnabledInTree(true)) && IsEnabledHere(true) && selectKey.IsSelectable()) {
    SelectableControls().push_back(this);
  }
  Update(frameTime);
  NoteDrawnControl(this);
  for (size_t i = 0; i < children.size(); ++i) children[i]->UpdateCore(frameTime);
}

void cDialogBase::RenderDialogToTarget(float frameTime, cRenderTarget* target) {
  RenderToTarget(target, [&] { UpdateFrame(frameTime); });
}

void RenderAllDialogsToTarget(float frameTime, cRenderTarget* target) {
  RenderToTarget(target, [&] { UpdateAllDialogs(frameTime); });
}

}  // namespace zqv
