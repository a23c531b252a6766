// The minigame shader set: loaded once per front end, the front end as the
// per-draw callback of thirteen of them, the fixed shadow map set-up, the
// shadow light that follows the car, the alpha cuts and the releases.
#include "minigame/world/minigame_shaders.h"

#include <cmath>

#include "gfx/render_device.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "minigame/render/shadow_map.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/run_values.h"
#include "minigame/ui_helpers/front_end_helpers.h"
#include "minigame/world/jzvrender.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

const char* const kMinigameShaders[32] = {
    "shrender",
    "shrender2",
    "standard",
    "metal",
    "light_texshine",
    "light_texshine_terep",
    "light_texshinewhl",
    "light_texshinewhl2",
    "light_texshinewhl_3",
    "explosionmini",
    "diffuse",
    "shadowmap",
    "shadowmap2",
    "shadowmap4",
    "shadowmap5",
    "shadowmap52",
    "shadowmap5grass",
    "shadowmap5wood",
    "shadowmap5flower",
    "roaddeform",
    "alphacut1",
    "alphacut2",
    "alphacut3",
    "alphacut4",
    "alphacut5",
    "alphacut6",
    "linemini",
    "lineGun",
    "opacitymini",
    "tree_torzs",
    "tree_lomb",
    "tree_fu",
};

const char* const kCallbackShaders[13] = {
    "diffuse",   "shadowmap", "shadowmap2", "shadowmap5", "shadowmap52", "roaddeform", "explosionmini",
    "alphacut1", "alphacut2", "alphacut3",  "alphacut4",  "alphacut5",   "alphacut6",
};

const char* const kReleasedShaders[21] = {
    "shadowmap",
    "shadowmap2",
    "shadowmap4",
    "shadowmap5",
    "shadowmap52",
    "shadowmap5grass",
    "shadowmap5wood",
    "shadowmap5flower",
    "diffuse",
    "roaddeform",
    "metal",
    "light_texshine",
    "light_texshine_terep",
    "light_texshinewhl",
    "light_texshinewhl2",
    "light_texshinewhl_3",
    "explosionmini",
    "opacitymini",
    "tree_torzs",
    "tree_lomb",
    "tree_fu",
};

namespace {

constexpr const char* kReleasedTextures[9] = {"timer_gradient", "Tank_Texture_Blue", "refmap2", "refmap3", "dust2",
                                              "particle_dust",  "minigame_cubes",    "loading", "launch"};

cManShader* shaderManager() { return GetKernel()->m_manShader; }

cShader* findShader(const char* name) {
  cManShader* shaders = shaderManager();
  return shaders != nullptr ? shaders->Lookup(name) : nullptr;
}

bool shadowMapOff(const antMenu& front) {
  return const_cast<antMenu&>(front).runValues().shadowsSupported == 0 || front.gfxQuality == 0;
}

}  // namespace

VECTOR3 shadowLightPosition(const VECTOR3& target) {
  // The direction's squared length as a double constant, its root rounded
  // to float, then the inverse in float.
  const float length = static_cast<float>(std::sqrt(0.9258009791374207));
  const float k = 1.0f / length;
  const float dx = k * -0.176f, dy = k * -0.435f, dz = k * 0.84f;
  return {target.x - dx * 5.5f, target.y - dy * 5.5f, target.z - dz * 5.5f};
}

void cMenuShaderSet::loadShaders(int32_t releaseFirst) {
  FrontEndRunValues& run = menu_.runValues();
  if (run.shaderSetupPending == 0) return;
  run.shaderSetupPending = 0;
  if (releaseFirst != 0) releaseShaders();
  cManShader* shaders = shaderManager();
  if (shaders == nullptr) return;
  for (const char* name : kMinigameShaders) shaders->GetShader("shader/minigame/", name, 1);
  for (const char* name : kCallbackShaders) {
    if (cShader* shader = shaders->Lookup(name)) shader->setCallback(&menu_);
  }
}

void cMenuShaderSet::releaseShaders() {
  cManShader* shaders = shaderManager();
  if (shaders == nullptr) return;
  for (const char* name : kCallbackShaders) {
    cShader* shader = shaders->Lookup(name);
    if (shader != nullptr && shader->getCallback() == &menu_) shader->setCallback(nullptr);
  }
  for (const char* name : kReleasedShaders) shaders->ClearUpByName(name);
}

void cMenuShaderSet::applyShadowMapSettings(int32_t slot) {
  cShadowMap* map = shadowMaps[slot];
  if (map == nullptr) return;
  map->setMode(4);
  map->setLight(60 * modelUnitScale, 200 * modelUnitScale, -150 * modelUnitScale, -20 * modelUnitScale,
                0 * modelUnitScale, -20 * modelUnitScale);
  map->setOrthoSize(static_cast<float>(static_cast<double>(modelUnitScale) * 300.0));
  map->setDepthRange(modelUnitScale, modelUnitScale * 3);
  for (const char* name :
       {"shadowmap4", "light_texshine", "light_texshine_terep", "light_texshinewhl", "light_texshinewhl2",
        "light_texshinewhl_3", "shadowmap", "shadowmap2", "diffuse", "roaddeform"}) {
    map->applyUniforms(findShader(name));
  }
  if (shadowMaps[slot] == map) {
    map->applyUniforms(findShader("shadowmap2"));
    map->applyUniforms(findShader("shadowmap_noref"));
  }
}

void cMenuShaderSet::updateShadowLight(int32_t carIndex, const char*) {
  cManObject* objects = GetKernel()->m_manObject;
  cObjectEntry* model = objects != nullptr ? objects->Lookup(menu_.carName) : nullptr;
  cMesh* first = model != nullptr ? model->GetFirstMesh() : nullptr;
  if (first == nullptr) return;
  MATRIX4 matrix;
  first->GetMatrix(&matrix);
  const VECTOR3 target{matrix.m[12], matrix.m[13], matrix.m[14]};
  const VECTOR3 light = shadowLightPosition(target);
  if (shadowMapOff(menu_)) {
    for (const char* name : {"shadowmap2", "shadowmap", "diffuse", "metal", "light_texshine", "light_texshinewhl",
                             "light_texshinewhl2", "light_texshinewhl_3", "light_texshine_terep"}) {
      cShadowMap::applyLightUniforms(findShader(name), light.x, light.y, light.z, target.x, target.y, target.z);
    }
    return;
  }
  cShadowMap* map = shadowMaps[0];
  if (carIndex != 0 || map == nullptr) return;
  float result[16];
  map->computeMatrix(result);
  map->setLight(light.x, light.y, light.z, target.x, target.y, target.z);
  for (const char* name : {"shadowmap", "shadowmap2", "metal", "light_texshine", "light_texshine_terep",
                           "light_texshinewhl", "light_texshinewhl_3", "light_texshinewhl2", "shadowmap4"}) {
    map->applyUniforms(findShader(name));
  }
  setModelTexture(menu_.carName.c_str(), 2, map->getTexture());
}

void cMenuShaderSet::setShaderUniforms(cShader* shader) {
  if (shader == nullptr) return;
  const std::string& name = shader->GetName();
  cManObject* objects = GetKernel()->m_manObject;
  cMesh* mesh = objects != nullptr ? objects->GetCurrentMesh() : nullptr;
  if (name.find("explosionmini") != std::string::npos) {
    if (mesh == nullptr) return;
    const int32_t alpha = sMeshRenderState::Read(mesh->RenderState->Opacity);
    if (cShaderVariable* opaque = shader->findVariable("opaque")) {
      opaque->setFloat(static_cast<float>(static_cast<double>(alpha) / 255.0));
    }
    return;
  }
  if (name.find("alphacut") != std::string::npos) {
    cManTexture* textures = GetKernel()->m_manTexture;
    cTexture* gradient = textures != nullptr ? textures->Lookup("timer_gradient") : nullptr;
    if (cXD3D* device = GetKernel()->m_d3d; device != nullptr && gradient != nullptr) device->SetTexture(1, gradient);
    return;
  }
  // Road meshes: the renderer's road uniforms from where the mesh begins.
  jzvrender* renderer = menu_.owner != nullptr ? menu_.owner->renderer : nullptr;
  if (mesh == nullptr || renderer == nullptr || (name != "shadowmap" && name != "roaddeform")) return;
  VECTOR3 low, high;
  mesh->GetMinMax(&low, &high);
  if (name == "shadowmap") {
    renderer->setShadowmapRoadValues(low.x);
  } else {
    renderer->setRoadDeformValues(static_cast<float>(static_cast<double>(low.x) - 1.0));
  }
}

void cMenuShaderSet::setAlphaCut(const char* name, float value, bool enabled) {
  if (enabled) alphaCuts[name] = value;
  cShader* shader = findShader(name);
  if (shader == nullptr) return;
  if (cShaderVariable* clip = shader->findVariable("alpha_clip")) {
    clip->setFloat(static_cast<float>(static_cast<double>(value) + 0.00390625));
  }
  if (cShaderVariable* on = shader->findVariable("enabled")) on->setInt(enabled ? 1 : 0);
}

void cMenuShaderSet::releaseTextures() {
  cManTexture* textures = GetKernel()->m_manTexture;
  if (textures == nullptr) return;
  for (const char* name : kReleasedTextures) textures->ClearUpByName(name);
}

}  // namespace zqv
