// The lightning bolt, the tornado, the explosions and the mode's particles,
// placed in table space and moved by the table's translation.
#include <cmath>
#include <string>

#include "effects/particle_world.h"
#include "figures/mode_helpers.h"
#include "figures/soldier_manager.h"
#include "gfx/camera_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

namespace {

// The bolt texture into the first mesh's slot 0; the object drawn there.
void DrawBolt(cObjectEntry* bolt, const std::string& texture, const MATRIX4& placement) {
  cManTexture* textures = GetKernel()->m_manTexture;
  if (cMesh* first = bolt->GetFirstMesh())
    first->SetTexture(0, textures != nullptr ? textures->Search(texture) : nullptr);
  bolt->SetMatrix(placement);
  bolt->Render();
}

}  // namespace

void cSoldierManager::RenderWeatherEffects() {
  const VECTOR3 t{tableMatrix.m[12], tableMatrix.m[13], tableMatrix.m[14]};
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
  RenderExplosions(t);
}

void cSoldierManager::RenderParticles() {
  if (explosionEffects == nullptr) return;
  cManCamera* camera = GetKernel()->m_manCamera;
  if (camera == nullptr) {
    explosionEffects->Render(false, 0);
    return;
  }
  camera->Push(cManCamera::PUSH_COPY, 1);
  MATRIX4 world;
  camera->GetMatrix(world.m, cManCamera::MATRIX_WORLD);
  world.m[12] += tableMatrix.m[12];
  world.m[13] += tableMatrix.m[13];
  world.m[14] += tableMatrix.m[14];
  camera->SetMatrix(cManCamera::MATRIX_WORLD, world.m);
  explosionEffects->Render(false, 0);
  camera->Pop();
}

}  // namespace zqv
