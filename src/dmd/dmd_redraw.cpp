// The display's pictures: its render targets and the two redraws the rules
// step hands to the main thread, which advance the animations by the step's
// time, apply the playback rules and draw into the display's own targets.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "dmd/dmd.h"
#include "dmd/dmd_animation.h"
#include "dmd/internal/score.h"
#include "dmd/internal/settings.h"
#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/key_codes.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_optimization.h"

namespace zqv {

namespace {

constexpr int32_t kDMDWidth = 128;
constexpr int32_t kDMDHeight = 32;
constexpr int32_t kLCDWidth = 512;
constexpr int32_t kLCDHeight = 256;
constexpr uint32_t kClearColourDepth = 0x1 | 0x2;

// Each display's targets carry its address, so two displays never share.
std::string TargetName(const char* base, const void* display) {
  char buffer[96];
  std::snprintf(buffer, sizeof(buffer), "%s[%p]", base, display);
  return buffer;
}

}  // namespace

void cDMD::CreateRenderTargetsNow() {
  cManRenderTarget* targets = m_kernel != nullptr ? m_kernel->m_manRenderTarget : nullptr;
  cManTexture* textures = m_kernel != nullptr ? m_kernel->m_manTexture : nullptr;
  const int32_t mode = GetDisplayMode();

  // Made before our locks are taken: the managers take the render device's
  // lock inside their own.
  cRenderTarget* display = nullptr;
  cRenderTarget* textLayer = nullptr;
  const char* dotName = nullptr;
  if (targets != nullptr && mode == DMD_MODE_DMD) {
    display = targets->Add(TargetName("_DMD_RT", this), kDMDWidth, kDMDHeight, TYPE_RT_COLOR_TEXTURE);
    dotName = "dotmatrix2";
  } else if (targets != nullptr && mode == DMD_MODE_LCD) {
    const uint32_t kind = TYPE_RT_COLOR_TEXTURE | TYPE_RT_NO_DEPTH_RESOLVE;
    display = targets->Add(TargetName("_DMD_RT", this), kLCDWidth, kLCDHeight, kind);
    textLayer = targets->Add(TargetName("_DMD_TEXT_LAYER_RT", this), kLCDWidth, kLCDHeight, kind);
    dotName = "dotmatrixLCD";
  }
  cTexture* dots = dotName != nullptr && textures != nullptr ? textures->Search(dotName) : nullptr;

  std::vector<std::pair<cObjectEntry*, cObjectOptimization*>> batches;
  {
    cXScopedLock device(cXD3D::GetLock());
    cLock lock(this);
    m_displayTarget = display;
    m_textLayerTarget = textLayer;
    if (dotName != nullptr) m_dotTexture = dots;
    if (m_displayTarget != nullptr) m_displayTarget->m_mipmapsOnUnbind = 1;
    m_displayTexture = m_displayTarget != nullptr ? m_displayTarget->GetColorTexture() : nullptr;
    if (m_displayTexture != nullptr) {
      const int32_t filter = mode == DMD_MODE_DMD ? 1 : 0;  // dots stay sharp; the screen is smoothed
      m_displayTexture->SetFilter(filter, filter);
    }
    if (m_displayTarget != nullptr && m_device != nullptr && m_device->IsStarted()) {
      m_device->SetRenderTarget(m_displayTarget);
      m_device->Clear(kClearColourDepth, 0.0f, 0.0f, 0.0f, 0.0f);
      m_device->RestorePreviousRenderTarget();
    }
    for (auto& [model, batch] : m_modelBatches) batches.emplace_back(model, batch.get());
  }

  // The batchers reach the object and texture managers.
  for (auto& [model, batch] : batches) {
    if (textLayer != nullptr) {
      if (cMesh* text = model->GetMesh("dmd_text")) text->SetTexture(0, textLayer->GetColorTexture());
    }
    batch->generate(false);
    batch->update(false);
  }
}

void cDMD::Redraw(const std::function<void(bool drawing)>& steps) {
  // Always the render device before the display, as Update takes them.
  cXScopedLock device(cXD3D::GetLock());
  cLock lock(this);
  // Without a started device or a target the playback still runs, so the
  // animations end, chain and call back as they would on screen.
  const bool drawing = m_device != nullptr && m_device->IsStarted() && m_displayTarget != nullptr;
  int32_t customViewport = 0;
  bool pushed = false;
  iRenderTarget* previous = nullptr;
  if (drawing) {
    customViewport = m_device->GetRenderState(CXD3D_RS_CUSTOMVIEWPORT);
    m_device->UnsetRenderState(CXD3D_RS_CUSTOMVIEWPORT, 0);
    pushed = m_camera != nullptr && m_camera->Push(cManCamera::PUSH_COPY, 0) != 0;
    previous = m_device->GetRenderTarget();
  }

  m_drawingNow = drawing;
  steps(drawing);
  m_drawingNow = false;

  // The animations queued their sprites on a layer of the display's own.
  if (m_sprites != nullptr) {
    if (drawing) {
      m_sprites->Render(true, false);
    } else {
      for (cSprite* sprite : m_sprites->GetSprites()) {
        if (sprite->GetLayer() == m_sprites->GetLayer()) sprite->Reset();
      }
    }
    m_sprites->LowerLayer();
  }
  if (drawing) {
    m_device->SetRenderTarget(previous);
    if (pushed) m_camera->Pop();
    m_device->QueueRenderState(CXD3D_RS_CUSTOMVIEWPORT, customViewport);
  }
}

void cDMD::ClearTarget(cRenderTarget* target, bool tinted) {
  m_device->SetRenderTarget(target);
  if (tinted) {
    const float* tint = m_settings->GetTint();
    m_device->Clear(kClearColourDepth, tint[0] / 255.0f, tint[1] / 255.0f, tint[2] / 255.0f, 0.0f);
  } else {
    m_device->Clear(kClearColourDepth, 0.0f, 0.0f, 0.0f, 0.0f);
  }
}

void cDMD::RedrawDMD(float dt) {
  Redraw([this, dt](bool drawing) {
    if (drawing) ClearTarget(m_displayTarget, true);
    if (m_sprites != nullptr) m_sprites->RaiseLayer();

    if (m_slots[0] == nullptr || m_slots[0]->showOriginal != 0) {
      m_score->WriteScorePage();
      if (m_idleAnimation != nullptr) m_idleAnimation->Update(dt, DMD_UPDATE_IDLE);
    }
    if (cDMDAnimation* current = m_slots[0]) {
      const uint32_t events = current->Update(dt, DMD_UPDATE_CURRENT);
      if ((events & DMD_EVENT_ENDED) != 0) {
        const std::string next = current->next;
        StopAnimations();
        if (!next.empty()) PlayAnimation(next);
      }
      m_pageTime += dt;
    }
  });
}

void cDMD::RedrawLCD(float dt) {
  Redraw([this, dt](bool drawing) {
    const bool textLayer = drawing && m_textLayerTarget != nullptr;
    if (textLayer) ClearTarget(m_textLayerTarget, false);
    if (m_slots[0] == nullptr || m_slots[0]->showOriginal != 0) {
      m_score->WriteScorePage();
      if (m_idleAnimation != nullptr && textLayer) m_idleAnimation->DrawTextLayer(dt);
    } else if (textLayer) {
      m_slots[0]->DrawTextLayer(dt);
    }

    if (drawing) ClearTarget(m_displayTarget, true);
    if (m_sprites != nullptr) m_sprites->RaiseLayer();

    if ((m_slots[0] == nullptr || m_slots[0]->showOriginal != 0) && m_idleAnimation != nullptr) {
      m_idleAnimation->Update(dt, DMD_UPDATE_IDLE);
    }
    if (m_transitionState == DMD_TRANSITION_NONE && m_slots[1] != nullptr && m_slots[1] != m_slots[0]) {
      StartTransition();
    }
    if (cDMDAnimation* current = m_slots[0]) {
      const uint32_t events = current->Update(dt, DMD_UPDATE_CURRENT);
      if ((events & DMD_EVENT_ENDED) != 0) {
        // It stays current until a transition wipes it away.
        const std::string next = current->next;
        current->Stop(true, false);
        if (!next.empty()) PlayAnimation(next);
        StartTransition();
      }
      m_pageTime += dt;
    }
    if (cDMDAnimation* transition = m_transitionAnimation) {
      const uint32_t events = transition->Update(dt, DMD_UPDATE_TRANSITION);
      if ((events & DMD_EVENT_SWITCH) != 0) {
        m_transitionState = DMD_TRANSITION_SWITCHED;
        cDMDAnimation* next = m_slots[1];
        StopAnimations();
        if (next != nullptr) {
          m_slots[0] = next;
          next->Start();
        }
      }
      if ((events & DMD_EVENT_ENDED) != 0) {
        if (m_transitionState == DMD_TRANSITION_AGAIN) {
          m_transitionState = DMD_TRANSITION_NONE;
          m_transitionAnimation = nullptr;
          StartTransition();
        } else if (m_transitionState == DMD_TRANSITION_SWITCHED) {
          m_transitionState = DMD_TRANSITION_NONE;
          m_transitionAnimation = nullptr;
        }
      }
    }
  });
}

void cDMD::ShowDebugAnimation() {
  StopAnimations();
  SetIdleAnimation(m_debugCursor->first);
  XLog(LOG_ERROR, "cDMD", "%s", m_debugCursor->first.c_str());
}

void cDMD::DebugKeys() {
  cXControll* input = m_kernel != nullptr ? m_kernel->m_controll : nullptr;
  if (input == nullptr) return;
  auto down = [input](int32_t key) { return (input->GetKeyState(key) & 1) != 0; };
  cLock lock(this);
  if (down(kKeypadPlus)) {
    if (!m_debugLatch && m_debugCursor != m_animations.end()) {
      ++m_debugCursor;
      if (m_debugCursor != m_animations.end()) ShowDebugAnimation();
    }
    m_debugLatch = true;
  } else if (down(kKeypadMinus)) {
    if (!m_debugLatch && m_debugCursor != m_animations.begin()) {
      --m_debugCursor;
      ShowDebugAnimation();
    }
    m_debugLatch = true;
  } else if (down(kKeypadMultiply)) {
    if (!m_debugLatch) {
      StopAnimations();
      if (cDMDAnimation* idle = m_idleAnimation) {
        idle->Stop(false, true);
        idle->Start();
        if (!idle->name.empty()) XLog(LOG_ERROR, "cDMD", "%s", idle->name.c_str());
      }
    }
    m_debugLatch = true;
  } else {
    m_debugLatch = false;
  }
}

}  // namespace zqv
