// The weather window's scene: the room's sky and the cabinet through the
// plain "standard" shader, then rain drops or snow flakes falling past.
// Each frame adds a burst while the window holds fewer than its cap.
#include <cmath>

#include "effects/particle_world.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "table/dressing_helpers.h"
#include "table/setup_passes.h"
#include "table/table.h"
#include "table/table_draw_vars.h"
#include "table/table_links.h"

namespace zqv {

namespace {

constexpr float kRandomRange = 32767.0f;

float WeatherRandom() { return static_cast<float>(NextRandom() % 32767); }

int32_t LiveWeatherParticles(const cParticleWorld& world) {
  int32_t live = 0;
  for (int32_t slot = 0; slot < world.GetSlotCount(); ++slot) live += world.IsFree(slot) ? 0 : 1;
  return live;
}

}  // namespace

sParticleDesc WeatherParticle(bool snow) {
  sParticleDesc p;
  p.position.x = WeatherRandom() * 1200.0f / kRandomRange - 600.0f;
  p.position.y = WeatherRandom() * 300.0f / kRandomRange + 400.0f;
  p.position.z = (WeatherRandom() * 500.0f / kRandomRange - 250.0f) + 600.0f;
  p.velocity.y =
      snow ? WeatherRandom() * 50.0f / kRandomRange - 150.0f : WeatherRandom() * 250.0f / kRandomRange - 1050.0f;
  if (snow) {
    p.rotation = static_cast<float>(static_cast<double>(WeatherRandom()) * 6.2831854820251465 / 32767.0);
    p.spin = static_cast<float>((2.0 * static_cast<double>(WeatherRandom()) / 32767.0 - 1.0) * 0.03);
  }
  // Long enough to fall 1.2 times its height.
  p.life = static_cast<float>(static_cast<double>(p.position.y) * 1.2 / std::fabs(static_cast<double>(p.velocity.y)));
  p.size = snow ? 11.1f : 15.1f;
  p.growth = 0.0f;
  p.colour = snow ? 0xFFFFFFFFu : 0xFF886644u;
  return p;
}

void DrawWeatherWindow(cRivovidTable& table, bool snow) {
  cXKernel* k = table.kernel != nullptr ? table.kernel : GetKernel();
  if (k->m_d3d != nullptr) k->m_d3d->Clear(3, 0, 0, 0, 0);
  cManShader* shaders = k->m_manShader;
  if (shaders != nullptr) shaders->SetOverrideByName("standard");
  table.drawEnvPart("sky", 0);
  table.renderCabinet(0);
  // The particles draw with their own shader.
  if (shaders != nullptr) shaders->SetOverride(nullptr);

  iTableParticleWorld* holder = table.particleWorlds[snow ? dressing::kSnowDust : dressing::kRainDrops];
  cParticleWorld* world = holder != nullptr ? holder->GetParticleWorld() : nullptr;
  if (world == nullptr) return;
  if (LiveWeatherParticles(*world) < (snow ? kSnowCap : kRainCap)) {
    for (int32_t i = 0; i < kWeatherBurst; ++i) world->Spawn(WeatherParticle(snow));
  }
  world->Update(k->m_clock != nullptr ? k->m_clock->GetElapsedTime() : 0.0f);
  world->Render(false, 0);
}

void cRivovidTable::drawRain() { DrawWeatherWindow(*this, false); }

}  // namespace zqv
