// The level asset loader (a worldJobPool job), its start and the release
// of the atlases it loaded.
#include "minigame/world/internal/level_assets.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "draw2d/atlas_map.h"
#include "effects/draw_query_list.h"
#include "fs/xml_helpers.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "kernel/thread_pool.h"
#include "kernel/thread_task.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/game_rule.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/ui_helpers/front_end_helpers.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/stage_file.h"
#include "minigame/world/world_jobs.h"
#include "model/mesh.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "model/object_properties.h"
#include "model/render_state.h"

namespace zqv {

namespace {

constexpr const char* kStageFolder = "object/minigame/stages/";
constexpr const char* kModesFolder = "object/minigame/env/modes/";
constexpr const char* kItemsFolder = "object/minigame/env/items/";
constexpr const char* kExplosionFolder = "object/minigame/env/explosion/";
constexpr const char* kFlyFolder = "object/minigame/env/plane/";
// The pick-up scale of the level objects.
constexpr double kPickupScale = 0.01397;

constexpr const char* kRoadFolders[6] = {
    "object/minigame/stages/roads/forest_1forest/3/", "object/minigame/stages/roads/forest_2forest2/3/",
    "object/minigame/stages/roads/forest_3desert/3/", "object/minigame/stages/roads/forest_4snow/3/",
    "object/minigame/stages/roads/forest_5mount/3/",  "object/minigame/stages/roads/forest_6mount2/3/"};

struct EffectRow {
  int32_t list;
  const char* atlas;
  const char* frames;
};

constexpr EffectRow kEffectRows[] = {
    {0, "exp01_atlas", "exp01_%04d"},
    {0, "exp10_atlas", "exp10_%04d"},
    {0, "exp2_atlas", "exp2_%04d"},
    {0, "exp3_atlas", "exp3_%04d"},
    {0, "exp4_atlas", "exp4_%04d"},
    {0, "exp5_atlas", "exp5_%04d"},
    {0, "exp6_atlas", "exp6_%04d"},
    {0, "exp7_atlas", "exp7_%04d"},
    {0, "exp8_atlas", "exp8_%04d"},
    {0, "exp9_atlas", "exp9_%04d"},
    {1, "Central2_atlas", "Central2_%04d"},
    {1, "Central3_atlas", "Central3_%04d"},
    {1, "Central4_atlas", "Central4_%04d"},
    {1, "Central_atlas", "Central_%04d"},
    {2, "SIdeWithwind2_atlas", "SIdeWithwind2_%04d"},
    {2, "SIdeWithwind_atlas", "SIdeWithwind_%04d"},
    {2, "Side_atlas", "Side_%04d"},
    {3, "torkolattuz10_atlas", "torkolattuz10_%04d"},
    {3, "torkolattuz2_atlas", "torkolattuz2_%04d"},
    {3, "torkolattuz3_atlas", "torkolattuz3_%04d"},
    {3, "torkolattuz4_atlas", "torkolattuz4_%04d"},
    {3, "torkolattuz5_atlas", "torkolattuz5_%04d"},
    {3, "torkolattuz6_atlas", "torkolattuz6_%04d"},
    {3, "torkolattuz7_atlas", "torkolattuz7_%04d"},
    {3, "torkolattuz8_atlas", "torkolattuz8_%04d"},
    {3, "torkolattuz9_atlas", "torkolattuz9_%04d"},
    {3, "torkolattuz_atlas", "torkolattuz_%04d"},
    {4, "smoke_atlas", "expSmoke_%04d"},
    {5, "exp11_atlas", "expRed_%04d"},
};

constexpr const char* kFlyObjects[7] = {"repcsi5", "repcsi4", "repcsi1", "sas", "sas2", "siraly", "balloon"};

// GPU work of the loader runs on the main thread, which the worker waits
// for (at once when the caller is the main thread).
void onMain(const std::function<void()>& step) { XThreadTask::RunOnMainThreadAndWait(step); }

}  // namespace

namespace {

void nameStageItems(jzvrender& r, const MinigameModeSettings& mode) {
  for (int32_t k = 0; k < 6; ++k) {
    char text[92];
    std::snprintf(text, sizeof(text), "items_medium_ios%d", k + 1);
    r.stageItemNames[static_cast<size_t>(k)] = text;
  }
  if (mode.mode == 3) r.stageItemNames[0] = "items_medium_ios_g3";
}

void loadRoadTextures(jzvrender& r) {
  const bool low = jzvrender::worldQuality() < 50;
  for (int32_t k = 0; k < 6; ++k) {
    std::string name = "ut01" + std::to_string(k + 1) + (low ? "low" : "");
    onMain([&] {
      if (r.textures != nullptr) r.textures->Get(kRoadFolders[k], name, 0, 1, false);
    });
  }
}

// The families each stage item list names.
void loadStageFamilies(jzvrender& r) {
  for (int32_t k = 0; k < 6; ++k) {
    char path[92] = {};
    std::snprintf(path, sizeof(path), "%s%s", kStageFolder, r.stageItemNames[static_cast<size_t>(k)].c_str());
    std::unique_ptr<tinyxml2::XMLDocument> doc(loadXMLDoc(path, ".xml", false));
    if (doc == nullptr) continue;
    for (const StageObjectEntry& entry : readStageObjects(*doc)) {
      onMain([&] { r.loadObjectFamily(entry.folder.c_str(), entry.name.c_str(), entry.count, 1); });
    }
  }
}

// One family, scaled unless the scale is 1.
void loadScaled(jzvrender& r, const char* folder, const char* name, float scale) {
  onMain([&] {
    r.loadObjectFamily(folder, name, 0, 1);
    if (scale == 1.0f || r.objects == nullptr) return;
    if (cObjectEntry* model = r.objects->Lookup(name)) model->Scale(scale);
  });
}

void loadPlaneModel(jzvrender& r, const Kocsi3D* game) {
  onMain([&] {
    if (r.objects == nullptr || r.objects->Lookup("plane") != nullptr) return;
    r.loadObjectFamily("object/minigame/car/plane/", "plane", 0, 1);
    if (cObjectEntry* plane = r.objects->Lookup("plane")) {
      plane->Scale(static_cast<float>(kPickupScale * 1.5));
      if (game != nullptr) setModelTextureByName("plane", 3, "minigame_cubes", "minigame_cubes");
    }
  });
}

// Mines, the finish, flags, coins, stars and what the mode adds to them.
void loadPickupModels(jzvrender& r, const MinigameModeSettings& mode) {
  loadScaled(r, kModesFolder, "akna", 1.0f);
  if (mode.mode == 5) loadScaled(r, "object/minigame/env/award/", "award", 1.0f);
  loadScaled(r, kItemsFolder, "finish", 1.0f);
  if (mode.mode == 3) loadScaled(r, kItemsFolder, "watch", 1.6f);
  if (mode.mode == 7) {
    loadScaled(r, "object/minigame/env/golfball/", "golfball", 1.0f);
    loadScaled(r, "object/minigame/env/faronk2/", "faronk2", 1.0f);
    for (int32_t k = 1; k <= 8; ++k) {
      const std::string name = "kisko0" + std::to_string(k);
      loadScaled(r, "object/minigame/env/kiskovek/", name.c_str(), 1.0f);
    }
  }
  if (mode.fuelStations != 0) loadScaled(r, "object/minigame/env/station/", "fuel", 1.0f);
  for (const char* name : {"flag01", "flag02", "flag03"}) loadScaled(r, "object/minigame/env/flag/", name, 1.0f);
  if (mode.mode == 5) loadScaled(r, "object/minigame/env/rock/", "rock10", 1.0f);
  loadScaled(r, kItemsFolder, "coin", 1.0f);
  loadScaled(r, kItemsFolder, "star", 1.0f);
}

// The rule's and the mode's props, cargo and projectiles; the trailer's
// cargo puts the camera to the side.
void loadRuleModels(jzvrender& r, const MinigameModeSettings& mode) {
  const std::string rule = r.scene() != nullptr && r.scene()->gameRule != nullptr ? r.scene()->gameRule->name() : "";
  loadScaled(r, kModesFolder, "butts", 1.0f);
  loadScaled(r, "object/minigame/env/chest/", "chest", 1.0f);
  if (rule == "gentlepush") loadScaled(r, kModesFolder, "golfcar", 0.016363636f);
  r.values.cameraSide = 0;
  if (mode.trailerCargo != 0) {
    loadScaled(r, kModesFolder, "utanfuto", 1.0f);
    loadScaled(r, kModesFolder, "dobozok", 1.0f);
    r.values.cameraSide = 1;
  }
  for (const char* name : {"lavako", "bullet", "rocket", "rocket1", "rocket2"}) loadScaled(r, kModesFolder, name, 1.0f);
  if (mode.mode == 5) loadScaled(r, kModesFolder, "ballmini", 1.0f);
  if (rule == "collect") loadScaled(r, "object/minigame/env/lufi/", "lufi", 1.0f);
  if (rule == "rocket") loadScaled(r, kModesFolder, "rocket", 1.0f);
}

void loadEnvironmentModels(jzvrender& r) {
  for (int32_t k = 1; k <= 6; ++k) {
    const std::string name = "env" + std::to_string(k);
    const std::string folder = "object/minigame/env2/" + name + "/";
    loadScaled(r, folder.c_str(), name.c_str(), 0.04f);
  }
}

// The explosion models and atlases, once per process's model manager.
void loadExplosionEffects(jzvrender& r, const Kocsi3D* game, const MinigameModeSettings& mode,
                          qvector<std::string>& loadedAtlases) {
  const bool explosionsHeld = r.objects != nullptr && r.objects->Lookup("exp") != nullptr;
  if (mode.weaponEffects == 0 || explosionsHeld) return;
  loadScaled(r, kExplosionFolder, "torkolat", static_cast<float>(kPickupScale));
  loadScaled(r, kExplosionFolder, "exp", static_cast<float>(kPickupScale));
  for (const EffectRow& row : kEffectRows) {
    r.effectAtlasTable[static_cast<size_t>(row.list)].push_back({row.atlas, row.frames});
  }
  cManAtlasMap* atlases = game != nullptr ? game->services.atlas : nullptr;
  if (atlases != nullptr) {
    for (int32_t list = 0; list < 6; ++list) {
      for (const EffectAtlasRecord& record : r.effectAtlasTable[static_cast<size_t>(list)]) {
        onMain([&] { atlases->Load(kExplosionFolder, record.atlasName, 0); });
        loadedAtlases.push_back(record.atlasName);
      }
    }
  }
  loadScaled(r, kExplosionFolder, "shield", 0.14285715f);
}

void loadFlyObjects(jzvrender& r) {
  r.flyObjectModels.assign(std::begin(kFlyObjects), std::end(kFlyObjects));
  std::printf("OPEN flyobjects\n");
  for (const std::string& name : r.flyObjectModels) {
    onMain([&] {
      if (r.objects == nullptr) return;
      cObjectEntry* model = r.objects->Load(kFlyFolder, name, name, 0, 0);
      if (model == nullptr) return;
      LoadObjectXML(kFlyFolder, name, model, nullptr);
      model->Scale(name == "balloon" ? 0.005f : 0.02f);
    });
  }
}

}  // namespace

void WorldLevelAssets::startLevelLoad() {
  if (r.objects != nullptr) r.objects->GC();
  if (r.kernel->m_manRenderTarget != nullptr) r.kernel->m_manRenderTarget->GC();
  if (r.textures != nullptr) r.textures->GC();
  r.levelActive = 1;
  loadsPending.fetch_add(1);
  jzvrender::worldJobPool().Post(makeModelLoadJob(&r));
}

void WorldLevelAssets::loadLevelAssets() {
  cXScopedLock lock(r.buildLock);
  Kocsi3D* game = r.game();
  antMenu* front = game != nullptr ? game->frontEnd : nullptr;
  const MinigameModeSettings& mode = modeSettings();
  const int32_t environment = front != nullptr ? front->environmentForLevel(front->sellevel2) : 0;
  nameStageItems(r, mode);
  loadRoadTextures(r);
  loadStageFamilies(r);
  if (mode.soldiersEnabled != 0) onMain([&] { r.loadSoldierModels(); });
  loadPlaneModel(r, game);
  loadPickupModels(r, mode);
  loadRuleModels(r, mode);
  loadEnvironmentModels(r);
  onMain([&] { r.setEnvironment(environment); });
  loadExplosionEffects(r, game, mode, loadedAtlases);
  loadFlyObjects(r);
  r.readiness.fetch_or(1);
  loadsPending.fetch_sub(1);
}

void WorldLevelAssets::releaseAtlases() {
  cManAtlasMap* atlases = r.game() != nullptr ? r.game()->services.atlas : nullptr;
  if (atlases != nullptr) {
    for (const std::string& name : loadedAtlases) {
      cXScopedLock atlasLock(atlases->GetLock());
      atlases->ClearUp(atlases->Lookup(name));
    }
  }
  loadedAtlases.clear();
}

void jzvrender::startLevelLoad() { assetsPart->startLevelLoad(); }
void jzvrender::loadLevelAssets() { assetsPart->loadLevelAssets(); }

}  // namespace zqv
