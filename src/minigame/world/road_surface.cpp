// The road meshes' look and their shader values: the environment's road
// texture and shader on every projector mesh of the current slot, the
// ground's deformation under a mesh for the road shaders, and the physics
// world of a ground layer.
#include "minigame/world/road_surface.h"

#include <box2d/box2d.h>

#include <cmath>
#include <string>

#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/render/ray_shadow.h"
#include "minigame/render/shadow_map.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/jzvrender.h"
#include "model/mesh.h"

namespace zqv {

std::string roadTextureName(int32_t environment, int32_t quality, int32_t tier) {
  static constexpr const char* kNames[6] = {"ut011", "ut012", "ut013", "ut014", "ut015", "ut016"};
  std::string name = environment >= 0 && environment < 6 ? kNames[environment] : kNames[0];
  if (quality < 50 || tier == 2) name += "low";
  return name;
}

void jzvrender::applyRoadSurface() {
  antMenu* front = game() != nullptr ? game()->frontEnd : nullptr;
  const int32_t environment = front != nullptr ? front->environmentForLevel(front->sellevel2) : 0;
  const std::string name = roadTextureName(environment, worldQuality(), modeSettings().worldDetailMode);
  // The front end's shadow switch and its shadow map (it may have none).
  cShadowMap* shadowMap = nullptr;
  if (front != nullptr && front->runValues().shadowsSupported != 0) shadowMap = front->shaderSet().shadowMaps[0];
  for (cRayShadow* shadow : rayShadows[currentSlot]) {
    if (shadow == nullptr || shadow->object == nullptr) continue;
    for (cMesh* mesh = shadow->object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      mesh->SetTexture(0, textures != nullptr ? textures->Search(name) : nullptr);
      if (shadowMap != nullptr) {
        mesh->SetTexture(1, shadowMap->getTexture());
        mesh->SetShader(shaders != nullptr ? shaders->Search("shadowmap") : nullptr);
      } else {
        mesh->SetShader(shaders != nullptr ? shaders->Search("diffuse") : nullptr);
        mesh->SetTexture(1, nullptr);
        mesh->SetTexture(2, nullptr);
      }
    }
  }
}

namespace {

// The deformation record of the scene's shown ground piece; null when the
// piece is gone.
const HeightMap2d* shownGroundMap(const Scene* scene) {
  if (scene == nullptr) return nullptr;
  ecs::Entity* ground = scene->playableGround(scene->groundsPart().currentPlayable).get();
  return ground != nullptr ? ground->getComponent<HeightMap2d>() : nullptr;
}

}  // namespace

void fillRoadOffsets(const std::vector<float>& deformation, float x, float* table, int32_t count) {
  if (deformation.empty()) return;
  const double first = std::floor(static_cast<double>(x) * 2.0);
  const double size = static_cast<double>(deformation.size());
  for (int32_t i = 0; i < count; ++i) {
    const double s = first + i;
    table[i] = s >= 0 && s < size ? deformation[static_cast<size_t>(s)] : 0.0f;
  }
}

namespace {

// The shown ground's offsets from x into the table and the named shader's
// "roadYOffset"; the shader for its own values, null when there is none or
// no ground piece.
cShader* sendRoadOffsets(const jzvrender& r, float x, float* table, int32_t count, const char* shaderName) {
  cManShader* shaders = r.shaders;
  const HeightMap2d* map = shownGroundMap(r.scene());
  if (map == nullptr) return nullptr;
  fillRoadOffsets(map->deformation, x, table, count);
  cShader* shader = shaders != nullptr ? shaders->Search(shaderName) : nullptr;
  if (shader == nullptr) return nullptr;
  if (cShaderVariable* offsets = shader->findVariable("roadYOffset")) offsets->setFloat(table, count);
  return shader;
}

}  // namespace

void jzvrender::setShadowmapRoadValues(float x) {
  cShader* shader = sendRoadOffsets(*this, x, shadowmapRoadOffsets.data(),
                                    static_cast<int32_t>(shadowmapRoadOffsets.size()), "shadowmap");
  if (shader == nullptr) return;
  if (cShaderVariable* extra = shader->findVariable("useextracolor")) extra->setInt(minigameMode() == 5 ? 1 : 0);
}

void jzvrender::setRoadDeformValues(float x) {
  cShader* shader =
      sendRoadOffsets(*this, x, roadDeformOffsets.data(), static_cast<int32_t>(roadDeformOffsets.size()), "roaddeform");
  if (shader == nullptr) return;
  if (cShaderVariable* base = shader->findVariable("basex")) base->setFloat(x);
}

}  // namespace zqv
