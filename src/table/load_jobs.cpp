// The physics world set-up and the object jobs of the table load.
#include "table/load_jobs.h"

#include <cmath>

#include "effects/fire_effect.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/locks.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_properties.h"
#include "script/object_link.h"
#include "table/ball_fire_effect.h"
#include "table/internal/replay.h"
#include "table/table.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

constexpr float kSlope = 0.08726646f;  // 5 degrees in radians, as a float
constexpr float kGravity = -990.0f;
constexpr int32_t kSubsteps = 6;
constexpr double kTimeScale = 1.2;
constexpr int32_t kFirstPoseFlags = 38;
constexpr size_t kModelFolderPrefix = 6;  // "object" of "object/<table>/"

}  // namespace

cTableFireEffect::cTableFireEffect() : m_effect(std::make_unique<cFireEffect>()) {}
cTableFireEffect::~cTableFireEffect() = default;

VECTOR3 TableGravity() {
  const float s = static_cast<float>(std::sin(static_cast<double>(kSlope)));
  const float c = static_cast<float>(std::cos(static_cast<double>(kSlope)));
  return VECTOR3{0.0f, c * kGravity, s * kGravity};
}

void setupPhysicsJob(cRivovidTable* table) {
  auto* world = new XPhysis();
  table->world = world;
  world->setDetectorConversion(1);

  table->replayRing = new cPhysicsRecord();
  table->getReplay().ClearFrames();
  table->getReplay().SetReplayState(TABLE_REPLAY_NONE);

  world->setGravity(TableGravity());
  world->setSubsteps(kSubsteps);
  world->setTimeScale(kTimeScale);
  world->setPostStepFunction([table](double dt) { table->updatePerPhysics(dt); });
  world->setContactFunction([table](BPhysis_Object* a, BPhysis_Object* b, const sContactPair& contact) {
    table->recordContact(a, b, contact);
  });
}

void loadObjectJob(const sObjectLoadJob& job) {
  cRivovidTable* table = job.table;
  cManObject* manager = table->kernel != nullptr ? table->kernel->m_manObject : nullptr;
  cObjectEntry* entry = manager != nullptr ? manager->Load(job.path, job.file, job.id, 0, 0) : nullptr;
  if (entry != nullptr) {
    std::string propertyFolder = job.path;
    propertyFolder.replace(0, kModelFolderPrefix, "script");

    cXScopedLock lock(*job.lock);
    cScriptObjectLink link(table->script);
    iObjectScript* script = table->script != nullptr ? &link : nullptr;
    LoadObjectXML(propertyFolder, job.script.value_or(job.file), entry, script);
    if (job.id == "ball") LoadObjectXML("script/common/", "ball_common", entry, script);
    if (!job.drawListText.has_value() || job.drawList) table->content.batchObjects.push_back(entry);
    table->content.objects.push_back(entry);
  }
  XLog(LOG_INFO, "RivovidTable", "(loadobject) %s:%s%s", job.id.c_str(), job.path.c_str(), job.file.c_str());
}

void createFireBallEffectTask(cRivovidTable* table, int32_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= table->ballFireEffects.size()) return;
  iTableFireEffect*& effect = table->ballFireEffects[static_cast<size_t>(slot)];
  delete effect;
  effect = new cTableFireEffect();
}

void setupSkinningTask(cRivovidTable* table) {
  for (cObjectEntry* object : table->content.objects) {
    cMeshBone* skeleton = object != nullptr ? object->GetMeshBone() : nullptr;
    if (skeleton == nullptr) continue;
    skeleton->generateCache();
    skeleton->update(0.0f, kFirstPoseFlags, nullptr);
  }
}

}  // namespace zqv
