#include "play/pinball_table.h"

#include <cstring>
#include <string>

#include "dmd/dmd.h"
#include "draw2d/sprite_manager.h"
#include "gfx/render_device.h"
#include "gfx/screen_frame.h"
#include "gfx/texture.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "sound/sound_manager.h"
#include "table/table.h"

namespace zqv {

namespace {
const char* const kLoadPrefix = "load_";
}  // namespace

c_pinballtable::c_pinballtable(const char* name) : iBaseEventEntry(name) {}

c_pinballtable::~c_pinballtable() = default;

void c_pinballtable::CreateTable() {
  if (table == nullptr) table = std::make_unique<cRivovidTable>(GetKernel());
}

// The table's frame: its physics step of the last frame waited for (the
// frame draws what it left), the keys, then the table's update while the
// next step runs. The display the screen made is stepped here until the
// rules step does it.
int c_pinballtable::Update() {
  cXKernel* kernel = GetKernel();
  const float dt = kernel != nullptr && kernel->m_clock != nullptr ? kernel->m_clock->GetElapsedTime() : 1.0f / 60.0f;
  const bool loaded = table != nullptr && !table->getTableId().empty();
  if (loaded) {
    table->waitPhysicsIdle();
    table->onFlipperKey();
    table->update(dt);
  }
  if (m_tableDisplay != nullptr) m_tableDisplay->Update(dt);
  RunBlankScreenFrame(kernel, [this] { DrawDisplayStrip(); });
  return 0;
}

int c_pinballtable::OnMessage(const char* text) {
  if (text != nullptr && std::strncmp(text, kLoadPrefix, std::strlen(kLoadPrefix)) == 0) {
    const std::string id = text + std::strlen(kLoadPrefix);
    if (table != nullptr) {
      table->load(id);
      // The load mutes the effect sources while its sounds load.
      cManSound* sound = GetKernel() != nullptr ? GetKernel()->m_manSound : nullptr;
      if (sound != nullptr) {
        for (int32_t source = 0; source < sound->GetEffectSourceCount(); ++source) sound->SetSourceVolume(source, 1.0f);
      }
    }
    LoadTableDisplay(id);
  }
  return 0;
}

int c_pinballtable::Leave() {
  if (table != nullptr) table->waitPhysicsIdle();
  return 0;
}

int c_pinballtable::Exit() {
  if (table != nullptr) table->waitPhysicsIdle();
  if (m_display == m_tableDisplay.get()) m_display = nullptr;
  m_tableDisplay.reset();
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

void c_pinballtable::LoadTableDisplay(const std::string& table) {
  cXKernel* kernel = GetKernel();
  if (kernel == nullptr || table.empty()) return;
  if (m_display == m_tableDisplay.get()) m_display = nullptr;
  m_tableDisplay.reset();
  auto display = std::make_unique<cDMD>(kernel, nullptr);
  if (display->LoadAnimations("script/" + table + "/", table)) {
    display->ResetToIdle();
  } else {
    display->SetNoDisplay();
  }
  display->CreateRenderTargets();
  m_tableDisplay = std::move(display);
  m_display = m_tableDisplay.get();
}

int8_t c_pinballtable::DecimalDigit(int64_t value, int32_t position) {
  static constexpr int64_t kPowers[11] = {1,         10,         100,         1000,         10000,      100000,
                                          1000000,   10000000,   100000000,   1000000000,   10000000000};
  if (position < 0 || position > 10) return 0;
  return static_cast<int8_t>(value / kPowers[position] % 10);
}

bool c_pinballtable::CompareTotals(const sResultPlayer& a, const sResultPlayer& b) { return a.total > b.total; }

void ReloadTextureImage(cTexture* texture, const char* imageName) {
  if (texture == nullptr || imageName == nullptr) return;
  texture->Reload(texture->GetFolder().c_str(), imageName, 0);
}

}  // namespace zqv
