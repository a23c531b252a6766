// The weather: the lightning's light and the tornado's path, spin and
// damage a frame; the bolt, the tornado, the explosions and the mode's
// particles drawn in table space and moved by the table's translation.
#include "figures/internal/weather.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "effects/particle_world.h"
#include "figures/figures_table.h"
#include "figures/mode_helpers.h"
#include "figures/soldier.h"
#include "figures/soldier_manager.h"
#include "gfx/camera_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

namespace {

constexpr float kTornadoRadius = 20.0f;
constexpr float kTornadoDamage = 200.0f;
constexpr size_t kTornadoMeshes = 8;

// The bolt texture into the first mesh's slot 0; the object drawn there.
void DrawBolt(cObjectEntry* bolt, const std::string& texture, const MATRIX4& placement) {
  cManTexture* textures = GetKernel()->m_manTexture;
  if (cMesh* first = bolt->GetFirstMesh())
    first->SetTexture(0, textures != nullptr ? textures->Search(texture) : nullptr);
  bolt->SetMatrix(placement);
  bolt->Render();
}

}  // namespace

void cFiguresWeather::RenderWeatherEffects() {
  const VECTOR3 t{s_.tableMatrix.m[12], s_.tableMatrix.m[13], s_.tableMatrix.m[14]};
  cObjectEntry* bolt = lightningTime > 0.0f ? figuresmode::SearchObject("lightning") : nullptr;
  if (bolt != nullptr) {
    const int32_t k = static_cast<int32_t>(static_cast<double>(lightningTime) * 20.0);
    if (k % 2 == 0) {
      boltFrame = (boltFrame + 1) % 100;
    } else if (!boltTextures.empty()) {
      const size_t n = boltTextures.size();
      MATRIX4 head;
      MatrixTranslation(&head, t.x + strikePoint.x, t.y + strikePoint.y, t.z + strikePoint.z);
      DrawBolt(bolt, boltTextures[boltFrame % n], head);
      // A bolt model without height draws only its head.
      const float height = std::fabs(bolt->GetBoundsMax().y - bolt->GetBoundsMin().y);
      for (size_t i = 0; boltTargets.size() >= 2 && height > 0.0f && i + 1 < boltTargets.size(); ++i) {
        const VECTOR3 d = boltTargets[i + 1].Sub(boltTargets[i]);
        const float length = d.Length();
        const float s = length / height;
        const VECTOR3 along =
            static_cast<double>(d.x * d.x + d.y * d.y + d.z * d.z) > 1e-30 ? d.Scale(s / length) : d.Scale(s);
        const VECTOR3 at = boltTargets[i].Add(VECTOR3{0, 2.0f, 0}).Add(t);
        const MATRIX4 segment{{0, s, 0, 0, along.x, along.y, along.z, 0, -1, 0, 0, 0, at.x, at.y, at.z, 1}};
        DrawBolt(bolt, boltTextures[(boltFrame + i) % n], segment);
      }
    }
  }
  if (tornadoTime > 0.0f) {
    if (cObjectEntry* tornado = figuresmode::SearchObject("tornado")) {
      MATRIX4 placement = tornadoMatrix;
      placement.m[12] += t.x;
      placement.m[13] += t.y;
      placement.m[14] += t.z;
      tornado->SetMatrix(placement);
      tornado->Render();
    }
  }
  s_.explosionSteps.RenderExplosions(t);
}

void cFiguresWeather::RenderParticles() {
  if (s_.explosionEffects == nullptr) return;
  cManCamera* camera = GetKernel()->m_manCamera;
  if (camera == nullptr) {
    s_.explosionEffects->Render(false, 0);
    return;
  }
  camera->Push(cManCamera::PUSH_COPY, 1);
  MATRIX4 world;
  camera->GetMatrix(world.m, cManCamera::MATRIX_WORLD);
  world.m[12] += s_.tableMatrix.m[12];
  world.m[13] += s_.tableMatrix.m[13];
  world.m[14] += s_.tableMatrix.m[14];
  camera->SetMatrix(cManCamera::MATRIX_WORLD, world.m);
  s_.explosionEffects->Render(false, 0);
  camera->Pop();
}

void cFiguresWeather::UpdateLightningLight(float dt) {
  const bool lights = s_.table != nullptr && s_.table->HasLights();
  if (lightningTime > 0.0f) {
    const bool odd = static_cast<int32_t>(lightningTime * 20.0f) % 2 != 0;
    if (lights && odd && cSoldierManager::FindModeObject("lightning") != nullptr) {
      s_.table->SetLight("lightening", strikePoint, VECTOR3{127, 127, 127}, 0.8f);
    }
    lightningTime -= dt;
  } else if (lights) {
    s_.table->RemoveLight("lightening");
  }
}

VECTOR3 cFiguresWeather::TornadoPathPoint(float t) const {
  float x = 0.0f;
  float z = 0.0f;
  float amplitude = 10.0f;
  float frequency = 0.62831855f;
  for (int32_t i = 0; i < 5; ++i) {
    x += std::sin(frequency * t) * amplitude;
    z += std::cos(frequency * t) * amplitude;
    amplitude *= 0.8f;
    frequency *= 1.5f;
  }
  return VECTOR3{x, s_.playfieldHeight, z};
}

void cFiguresWeather::UpdateTornado(float dt) {
  if (!(tornadoTime > 0.0f)) return;
  if (cObjectEntry* model = cSoldierManager::FindModeObject("tornado")) {
    tornadoClock += dt;
    tornadoPosition = TornadoPathPoint(tornadoClock);
    MatrixTranslation(&tornadoMatrix, tornadoPosition.x, tornadoPosition.y, tornadoPosition.z);
    size_t i = 0;
    // Meshes past the eighth keep their matrices.
    for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr && i < kTornadoMeshes; mesh = mesh->Next, ++i) {
      const float s = mesh->GetName().find("cones") != std::string::npos ? 10.0f : 1.0f;
      MATRIX4 spin;
      MatrixRotationY(&spin, s * tornadoMeshAngles[i]);
      mesh->SetMatrix(spin);
      tornadoMeshAngles[i] += dt;
    }
  }
  if (s_.IsPlaying()) {
    const int32_t second = static_cast<int32_t>(std::floor(tornadoTime));
    if (second != tornadoDamageSecond) {
      tornadoDamageSecond = second;
      for (std::unique_ptr<cSoldier>& entry : s_.figures) {
        cSoldier& figure = *entry;
        if (figure.alive == 0) continue;
        const float d = figure.position.Sub(tornadoPosition).Length();
        if (!(d < kTornadoRadius)) continue;
        figure.FaceHitSource(figure.position, tornadoPosition);
        figure.TakeDamage(std::clamp(1.0f - d / kTornadoRadius, 0.0f, 1.0f) * kTornadoDamage, false);
      }
    }
  }
  tornadoTime -= dt;
}

}  // namespace zqv
