// The manager's read of its configuration: the lists, the objects and
// textures they name, the towers' animation controls and the explosions.
#include <string>
#include <utility>
#include <vector>

#include "figures/figures_config.h"
#include "figures/figures_table.h"
#include "figures/mode_variables.h"
#include "figures/soldier_manager.h"
#include "gfx/resource_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "model/bounding_box.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "model/object_properties.h"

namespace zqv {

namespace {

static_assert(cSoldierManager::kAnimationUpdateFlags == (ANIM_UPDATE_FORCE_SAMPLE | ANIM_UPDATE_SHADER_SKINNING));
constexpr size_t kObjectFolderWord = 6;  // "object"

}  // namespace

void cSoldierManager::LoadAsset(const AssetEntry& asset) {
  cObjectEntry* object = table->GetOrLoadObject(asset.path, asset.file, asset.file);
  if (object == nullptr) return;
  std::string folder = asset.path;
  if (folder.compare(0, kObjectFolderWord, "object") == 0) folder.replace(0, kObjectFolderWord, "script");
  LoadObjectXML(folder, asset.script.empty() ? asset.file : asset.script, object, nullptr);
  // The figures' render pass draws it, not the table.
  table->DetachObject(asset.file);
  table->AddLampLightmapMeshes(object, 0);
  object->ComputeNormals(1);
  if (cMeshBone* bone = object->GetMeshBone()) {
    bone->generateCache();
    bone->update(0.0f, cSoldierManager::kAnimationUpdateFlags, nullptr);
  }
  sBoundingBox box;
  object->GetBoundingBox(&box);
  cXScopedLock guard(lock);
  // An object without meshes has no box: its centre is the origin.
  objectCenters[asset.file] =
      box.Min.x <= box.Max.x
          ? VECTOR3{(box.Min.x + box.Max.x) * 0.5f, (box.Min.y + box.Max.y) * 0.5f, (box.Min.z + box.Max.z) * 0.5f}
          : VECTOR3{0, 0, 0};
}

void cSoldierManager::LoadConfig() {
  if (table == nullptr) return;
  const std::string id = table->GetTableId();
  sFiguresConfig config;
  const bool read = ReadFiguresConfigFile("script/" + id + "/" + id + "_soldier.xml", &config);
  std::vector<AssetEntry> assets;
  {
    // The rules thread's commands read the lists the read replaces. The
    // objects load outside the lock, which a load's wait for the main
    // thread must not hold.
    cXScopedLock guard(lock);
    // Every list is this read's alone, the gun models, lightning textures
    // and particle colours too: read again every frame while a model is
    // missing, lists added to would grow without bound.
    if (config.normalScale) normalScale = *config.normalScale;
    if (config.bossScale) bossScale = *config.bossScale;
    enemyObjects = std::move(config.enemyObjects);
    standardModels = std::move(config.standardModels);
    bossModels = std::move(config.bossModels);
    gunModels = std::move(config.gunModels);
    towers = std::move(config.towers);
    freezeObjects = std::move(config.freezeObjects);
    lightningTextures = std::move(config.lightningTextures);
    particleColors = std::move(config.particleColors);
    if (config.particleTexture) particleTexture = *config.particleTexture;
    if (config.particleSize) particleSize = *config.particleSize;
    assets = std::move(config.assets);
  }
  if (read) {
    if (config.enableExplosion) SetModeInt("enable_explosion", *config.enableExplosion);
    for (const AssetEntry& asset : assets) LoadAsset(asset);
    if (cManTexture* textures = GetKernel()->m_manTexture) {
      for (const AssetEntry& texture : config.textures) {
        textures->Get(texture.path, texture.file, 0, MANAGER_STATIC, false);
      }
    }
  }
  {
    cXScopedLock guard(lock);
    for (size_t i = 0; i < towers.size(); ++i) {
      const int32_t tower = static_cast<int32_t>(i);
      towers[i].controlName = StringFormat("extSoldierControl%d", NameCounters().towerControl++);
      PlayTowerAnimation(tower, "idle", false);
      CollectTowerLookAnimations(tower);
      towers[i].idleCount = tower * 2;
    }
  }
  explosionSteps.InitExplosions();
}

}  // namespace zqv
