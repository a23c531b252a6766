#include "effects/lamp_lightmap.h"

#include <algorithm>
#include <cstdio>

#include "effects/gpu_dxt_compressor.h"
#include "effects/lamp_light.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "kernel/thread_task.h"
#include "model/mesh.h"
#include "model/object_entry.h"

namespace zqv {

namespace {

// Loaded at construction in this order, so that the updates find them.
const char* const kLampShaders[] = {"colorcorrection",      "dirtcorrection",          "lightmaplamps",
                                    "lightmaplamps3",       "lightmaplamps3_thunder",  "deffered_sphare",
                                    "deffered_sphare_base", "deffered_sphare_thunder", "lightmaplamps_thunder",
                                    "checkerboardresolv"};

// The neutral colour correction, each uniform only where declared.
void ResetColourCorrection(cShader* shader) {
  if (shader == nullptr) return;
  if (cShaderVariable* colour = shader->findVariable("Color")) {
    const float black[3] = {0.0f, 0.0f, 0.0f};
    colour->setFloat3(black, 1);
  }
  if (cShaderVariable* contrast = shader->findVariable("Contrast")) {
    const float one = 1.0f;
    contrast->setFloat(&one, 1);
  }
  if (cShaderVariable* gamma = shader->findVariable("Gamma")) {
    const float zero = 0.0f;
    gamma->setFloat(&zero, 1);
  }
  if (cShaderVariable* dayTime = shader->findVariable("dayTime")) {
    const int32_t zero = 0;
    dayTime->setInt(&zero, 1);
  }
}

template <class Visit>
void ForEachMesh(cObjectEntry* object, Visit&& visit) {
  if (object == nullptr) return;
  for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) visit(mesh);
}

}  // namespace

cLampLightmap::cLampLightmap(cXKernel* kernel, const std::string& name) : m_kernel(kernel), m_name(name) {
  m_pointLights.max_load_factor(1.0f);
  m_pointLights.rehash(8);

  XThreadTask::RunOnMainThreadAndWait([this] { CreateTargets(kDefaultSize); });
  XThreadTask::RunOnMainThreadAndWait([this] { CreateDirtTarget(); });

  cManShader* shaders = m_kernel != nullptr ? m_kernel->m_manShader : nullptr;
  if (shaders != nullptr) {
    shaders->GetShader("shader/", "postolight", 1);
    for (const char* shader : kLampShaders) shaders->GetShader("shader/", shader, 1);
    ResetColourCorrection(shaders->Search("deffered_sphare_base"));
    ResetColourCorrection(shaders->Search("colorcorrection"));
  }
  if (cManTexture* textures = m_kernel != nullptr ? m_kernel->m_manTexture : nullptr) {
    for (const char* texture : {"golyokossz", "fire_light", "fire_light_pos"}) {
      textures->Get("texture/", texture, 0, MANAGER_STATIC, false);
    }
  }
}

cLampLightmap::~cLampLightmap() {
  SetTexture(nullptr);
  for (cLampLight*& light : m_lampLights) {
    delete light;
    light = nullptr;
  }
  cManTexture* textures = m_kernel != nullptr ? m_kernel->m_manTexture : nullptr;
  cManRenderTarget* targets = m_kernel != nullptr ? m_kernel->m_manRenderTarget : nullptr;
  if (m_lightmapTexture != nullptr && textures != nullptr) textures->ClearUp(m_lightmapTexture);
  m_lightmapTexture = nullptr;
  for (cRenderTarget*& target : m_targets) {
    if (target != nullptr && targets != nullptr) targets->ClearUp(target);
    target = nullptr;
  }
  if (m_dirtTarget != nullptr && targets != nullptr) targets->ClearUp(m_dirtTarget);
  m_dirtTarget = nullptr;
  m_dirtTexture = nullptr;
  m_pointLights.clear();
  m_ballMarks.clear();
  m_meshes.clear();
  m_lampLights.clear();
}

void cLampLightmap::AddLampLights(cObjectEntry* object) {
  ForEachMesh(object, [this](cMesh* mesh) {
    const int32_t device = mesh->l_pPhySettings.Device;
    if (device == kLampDeviceLamp || device == kLampDeviceBigLamp) AddLampLight(mesh, mesh->GetTexture(0));
  });
}

cLampLight* cLampLightmap::AddLampLight(cMesh* mesh, cTexture* texture) {
  m_lampLights.push_back(new cLampLight("script/" + m_name, m_prefix, mesh, texture));
  return m_lampLights.back();
}

void cLampLightmap::AddMesh(cMesh* mesh) {
  if (mesh == nullptr) return;
  m_meshes.push_back(mesh);
  mesh->SetTexture(1, GetLightmapTexture());
}

void cLampLightmap::AddMeshes(cObjectEntry* object) {
  ForEachMesh(object, [this](cMesh* mesh) { AddMesh(mesh); });
}

void cLampLightmap::RemoveMesh(cMesh* mesh) {
  if (mesh == nullptr) return;
  mesh->SetTexture(1, nullptr);
  m_meshes.erase(std::remove(m_meshes.begin(), m_meshes.end(), mesh), m_meshes.end());
}

void cLampLightmap::RemoveMeshes(cObjectEntry* object) {
  ForEachMesh(object, [this](cMesh* mesh) { RemoveMesh(mesh); });
}

void cLampLightmap::RemoveAllMeshes() {
  const std::vector<cMesh*> meshes = m_meshes;
  for (cMesh* mesh : meshes) RemoveMesh(mesh);
}

int32_t cLampLightmap::ApplyLightmapTexture() {
  // What the meshes show: with a compressor attached, its output.
  cTexture* texture = GetLightmapTexture();
  for (cMesh* mesh : m_meshes) mesh->SetTexture(1, texture);
  return static_cast<int32_t>(m_meshes.size());
}

cTexture* cLampLightmap::GetLightmapTexture() const {
  return m_compressor != nullptr ? m_compressor->GetOutputTexture() : m_lightmapTexture;
}

void cLampLightmap::SetPlayfieldMapping(const VECTOR4& rect, const VECTOR3& minimum, const VECTOR3& maximum,
                                        int32_t side) {
  m_playfieldRect = rect;
  const float box[6] = {minimum.x, minimum.y, minimum.z, maximum.x, maximum.y, maximum.z};
  std::copy(box, box + 6, m_playfieldBox);
  m_playfieldOrientation = side;
}

void cLampLightmap::SetTexture(cTexture* texture) {
  // The same texture again keeps its one reference (a release first could
  // mark a dynamic texture for collection while it is still in use).
  if (texture == m_baseTexture) return;
  if (m_baseTexture != nullptr) m_baseTexture->RefSub();
  m_baseTexture = texture;
  if (m_baseTexture != nullptr) m_baseTexture->RefAdd();
}

void cLampLightmap::SetLampLightState(int32_t lampIndex, int32_t colourMode, float red, float green, float blue) {
  for (cLampLight* light : m_lampLights) {
    if (light->m_lampIndex != lampIndex) continue;
    light->m_colourMode = colourMode;
    light->m_red = red;
    light->m_green = green;
    light->m_blue = blue;
  }
}

}  // namespace zqv
