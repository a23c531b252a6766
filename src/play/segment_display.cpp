#include "play/segment_display.h"

#include <cmath>
#include <cstdio>

#include "draw2d/font.h"
#include "draw2d/font_manager.h"
#include "draw2d/sprite_manager.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader_manager.h"
#include "kernel/kernel.h"
#include "kernel/text_util.h"

namespace zqv {

namespace {

cFont* LookUpFont(const std::string& name) {
  cXKernel* kernel = GetKernel();
  return kernel != nullptr && kernel->m_manFont != nullptr ? kernel->m_manFont->Search(name) : nullptr;
}

void ReleaseTarget(cRenderTarget*& target) {
  cXKernel* kernel = GetKernel();
  if (target != nullptr && kernel != nullptr && kernel->m_manRenderTarget != nullptr) {
    kernel->m_manRenderTarget->ClearUp(target);
  }
  target = nullptr;
}

}  // namespace

c7Segment::c7Segment(const std::string& fontName) : font(LookUpFont(fontName)) {}

c7Segment::~c7Segment() { ReleaseTarget(target); }

void c7Segment::SetBackground(float r, float g, float b) {
  const float epsilon = 1.1920929e-7f;
  if (std::fabs(r - background[0]) >= epsilon || std::fabs(g - background[1]) >= epsilon ||
      std::fabs(b - background[2]) >= epsilon) {
    background[0] = r;
    background[1] = g;
    background[2] = b;
  }
}

void c7Segment::SetFont(const std::string& fontName) {
  cFont* found = LookUpFont(fontName);
  if (found == font) return;
  font = found;
  text.clear();
}

cTexture* c7Segment::GetTexture() const { return target != nullptr ? target->GetColorTexture() : nullptr; }

void c7Segment::Redraw() { Draw(std::string(text), true); }

void c7Segment::Draw(const std::string& newText, bool force) {
  if (newText.empty() || font == nullptr || (newText == text && !force)) return;
  cXKernel* kernel = GetKernel();
  cXD3D* device = kernel != nullptr ? kernel->m_d3d : nullptr;
  cManSprite* sprites = kernel != nullptr ? kernel->m_manSprite : nullptr;
  cManRenderTarget* targets = kernel != nullptr ? kernel->m_manRenderTarget : nullptr;
  if (device == nullptr || sprites == nullptr || targets == nullptr) return;
  font->scale = 1.0f;
  const std::u16string wide = Utf8ToWideString(newText);
  if (newText.size() != text.size() || target == nullptr) {
    // Sized once per text length: equal lengths share the target.
    const sScreenRect size = font->DrawText(0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0x85, 0xFFFFFFFFu, nullptr, wide);
    const int32_t width = static_cast<int32_t>(device->GetViewWidth() * (size.right - size.left) + 3.0f);
    const int32_t height = static_cast<int32_t>(device->GetViewHeight() * (size.bottom - size.top));
    ReleaseTarget(target);
    char name[64];
    std::snprintf(name, sizeof(name), "c7Segment[0x%p]", static_cast<void*>(this));
    target = targets->Add(name, width, height, TYPE_RT_COLOR_TEXTURE);
  }
  if (target != nullptr) {
    iRenderTarget* previous = device->GetRenderTarget();
    device->SetRenderTarget(target);
    cManCamera* camera = kernel->m_manCamera;
    if (camera != nullptr) camera->Push(2, 0);
    device->Clear(1, background[0], background[1], background[2], 1.0f);
    sprites->RaiseLayer();
    const uint32_t alphaByte = static_cast<uint32_t>(static_cast<int32_t>(alpha * 255.0f)) & 0xFFu;
    cShader* hue = kernel->m_manShader != nullptr ? kernel->m_manShader->Search("score_hue") : nullptr;
    font->DrawText(0.0f, -0.1f, 0.0f, 0.0f, 1.0f, 1.0f, 5, (alphaByte << 24) | 0x00FFFFFFu, hue, wide);
    sprites->Render(true, false);
    sprites->LowerLayer();
    if (camera != nullptr) camera->Pop();
    device->SetRenderTarget(previous);
  }
  text = newText;
}

}  // namespace zqv
