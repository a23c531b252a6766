// The mode's explosions: the looks of each kind, the running records, their
// time step and their drawing as a flat model stepping through an atlas's
// frames; and the mode's particle world.
#include "figures/internal/explosions.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "draw2d/atlas_map.h"
#include "effects/particle_world.h"
#include "figures/soldier_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_properties.h"

namespace zqv {

namespace {

constexpr const char* kExplosionFolder = "object/common/explosion/";
constexpr int32_t kParticleSlots = 400;
constexpr double kFramesPerSecond = 20.0;

// The item name of a frame; the formats are the fixed ones of kind 0.
std::string FrameName(const std::string& format, int32_t frame) {
  char name[92] = {};
  std::snprintf(name, sizeof(name), format.c_str(), frame);
  return name;
}

void LoadExplosionModel(const char* name, bool hull) {
  cManObject* objects = GetKernel()->m_manObject;
  if (objects == nullptr) return;
  cObjectEntry* model = objects->Load(kExplosionFolder, name, name, 0, 0);
  if (model == nullptr) return;
  LoadObjectXML(kExplosionFolder, name, model, nullptr);
  if (!hull) return;
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) mesh->l_pPhySettings.Hull = 1;
}

}  // namespace

void cFiguresExplosions::InitExplosions() {
  cXKernel* kernel = GetKernel();
  cManTexture* textures = kernel->m_manTexture;
  cManShader* shaders = kernel->m_manShader;
  if (s_.explosionEffects == nullptr) {
    s_.explosionEffects = new cParticleWorld();
    s_.explosionEffects->Init(kParticleSlots);
    if (shaders != nullptr) s_.explosionEffects->m_shader = shaders->GetShader("shader/", "pointsprite", 1);
  }
  // A texture not loaded yet at one read is looked for again at the next.
  if (s_.explosionEffects->m_textures[0] == nullptr && !s_.particleTexture.empty() && textures != nullptr) {
    s_.explosionEffects->m_textures[0] = textures->Search(s_.particleTexture);
  }
  if (!explosionKinds[0].empty()) return;
  if (shaders != nullptr) shaders->GetShader("shader/", "explosion", 1);
  explosionKinds[0] = {{"exp01_atlas", "exp01_%04d"}, {"exp10_atlas", "exp10_%04d"}, {"exp2_atlas", "exp2_%04d"},
                       {"exp3_atlas", "exp3_%04d"},   {"exp4_atlas", "exp4_%04d"},   {"exp5_atlas", "exp5_%04d"},
                       {"exp6_atlas", "exp6_%04d"},   {"exp7_atlas", "exp7_%04d"},   {"exp8_atlas", "exp8_%04d"},
                       {"exp9_atlas", "exp9_%04d"}};
  if (cManAtlasMap* atlases = kernel->m_manAtlasMap) {
    for (const std::vector<ExplosionVariant>& kind : explosionKinds) {
      for (const ExplosionVariant& variant : kind) atlases->Load(kExplosionFolder, variant.atlasName, 0);
    }
  }
  LoadExplosionModel("exp", true);
  LoadExplosionModel("fire", false);
}

void cFiguresExplosions::AddExplosion(const VECTOR3& position, int32_t kind, int32_t rotation, float size) {
  ExplosionRecord record;
  record.position = position;
  record.rotation = rotation;
  record.time = 0.0f;
  record.scale = static_cast<float>(static_cast<double>(size) / 20.0);
  record.kind = kind;
  record.serial = explosionSerial++;
  record.frameCount = 100;
  explosions.push_back(record);
}

namespace {

// The variants of the kind; empty for a kind outside the eight.
const std::vector<ExplosionVariant>* Variants(const std::array<std::vector<ExplosionVariant>, 8>& kinds, int32_t kind) {
  if (kind < 0 || kind >= static_cast<int32_t>(kinds.size())) return nullptr;
  const std::vector<ExplosionVariant>& variants = kinds[static_cast<size_t>(kind)];
  return variants.empty() ? nullptr : &variants;
}

}  // namespace

void cFiguresExplosions::UpdateExplosions(float dt) {
  for (ExplosionRecord& record : explosions) {
    if (record.time == -1.0f || Variants(explosionKinds, record.kind) == nullptr) continue;
    record.time = static_cast<float>(static_cast<double>(record.time) + static_cast<double>(dt) * kFramesPerSecond);
    if (record.time > static_cast<float>(record.frameCount)) record.time = -1.0f;
  }
}

void cFiguresExplosions::RenderExplosions(const VECTOR3& offset) {
  for (size_t i = 0; i < explosions.size(); ++i) {
    const ExplosionRecord record = explosions[i];
    const std::vector<ExplosionVariant>* variants = Variants(explosionKinds, record.kind);
    if (record.time == -1.0f || variants == nullptr) continue;
    const ExplosionVariant& variant =
        (*variants)[static_cast<uint32_t>(record.serial) % static_cast<uint32_t>(variants->size())];
    // Past any int's reach a time means no frame.
    const int32_t frame = record.time < 2.0e9f ? static_cast<int32_t>(record.time) : -1;
    DrawExplosion(static_cast<int32_t>(i), record.kind, record.position.Add(offset), frame, record.rotation,
                  record.scale, variant.atlasName, variant.frameFormat);
  }
}

void cFiguresExplosions::DrawExplosion(int32_t index, int32_t kind, const VECTOR3& position, int32_t frame,
                                       int32_t rotation, float scale, const std::string& atlasName,
                                       const std::string& frameFormat) {
  (void)kind;
  if (frame < 0) return;
  cXKernel* kernel = GetKernel();
  cObjectEntry* model = kernel->m_manObject != nullptr ? kernel->m_manObject->Search("exp") : nullptr;
  if (model == nullptr) return;
  float w = 1.0f;
  float h = 1.0f;
  if (cMesh* mesh = model->GetFirstMesh()) {
    cAtlasMap* atlas = kernel->m_manAtlasMap != nullptr ? kernel->m_manAtlasMap->Search(atlasName) : nullptr;
    if (atlas == nullptr) return;
    const int32_t items = atlas->GetItemCount();
    if (index >= 0 && static_cast<size_t>(index) < explosions.size()) {
      explosions[static_cast<size_t>(index)].frameCount = items;
    }
    if (items <= 0) return;
    const sAtlasItem* item = atlas->FindItem(FrameName(frameFormat, frame % items).c_str());
    if (item == nullptr) return;
    mesh->SetAtlasTexture(0, item);
    // Frames of four pixels or less are empty.
    if (item->width <= 4.0f || item->height <= 4.0f) return;
    w = item->realWidth;
    h = item->realHeight;
  }
  const float sx = static_cast<float>(4.0 * w / 300.0 * scale);
  const float sy = static_cast<float>(4.0 * h / 300.0 * scale);
  const float a = static_cast<float>(rotation) * 3.1415927f - 1.5707964f;
  const float c = std::cos(a);
  const float s = std::sin(a);
  model->SetMatrix(
      MATRIX4{{c * sx, 0, -s * sx, 0, 0, sy, 0, 0, s * sx, 0, c * sx, 0, position.x, position.y, position.z, 1}});
  model->Render();
}

}  // namespace zqv
