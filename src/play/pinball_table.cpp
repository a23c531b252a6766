#include "play/pinball_table.h"

#include "dmd/dmd.h"
#include "draw2d/sprite_manager.h"
#include "gfx/render_device.h"
#include "gfx/screen_frame.h"
#include "kernel/kernel.h"

namespace zqv {

// No table yet: the frame reads the input, clears the screen and shows the
// display a table gave it.
int c_pinballtable::Update() {
  RunBlankScreenFrame(GetKernel(), [this] { DrawDisplayStrip(); });
  return 0;
}

void c_pinballtable::DrawDisplayStrip() {
  cXKernel* kernel = GetKernel();
  cManSprite* sprites = kernel->m_manSprite;
  cXD3D* device = kernel->m_d3d;
  if (m_display == nullptr || sprites == nullptr || device == nullptr) return;
  cTexture* texture = m_display->GetDisplayTexture();
  cShader* shader = m_display->GetDMDBigShader();
  if (texture == nullptr || shader == nullptr) return;
  const float width = static_cast<float>(device->GetViewWidth());
  const float height = static_cast<float>(device->GetViewHeight());
  if (width <= 0.0f || height <= 0.0f) return;
  // As wide as the window, a quarter of that high.
  const float bottom = width / 4.0f / height;
  sprites->AddQuad(0.0f, 0.0f, 1.0f, bottom, 0xFFFFFFFFu, texture, 0, shader);
  sprites->Render(true, false);
}

}  // namespace zqv
