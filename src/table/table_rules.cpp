// The table's work inside the physics loop (internal/step_rules.h), on the
// thread that steps the world (the physics worker in live play, the main
// thread in replay playback). Each substep: the replay's recording, the
// nudge spring and the anchor's spring, animated objects, "UpdatePerPhysics",
// the rules at phase 0, then the replay's phase moved on. The rules, 30
// times per second of game time: the plunger, the rolling sound, the script's step, the
// plunger release, the display, the prism lamps' sparkle, the players'
// distance and time, the figures, the lost-ball window and "f1_button".
// Work for other threads goes through locked values, script variables or
// the sound task list; the sound sources are never touched here.
#include "table/table_rules.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "effects/particle_world.h"
#include "gfx/buffer.h"
#include "gfx/camera_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "script/detector_callback.h"
#include "script/event_base.h"
#include "script/lamps.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "table/internal/ball_rules.h"
#include "table/internal/frame_prepare.h"
#include "table/internal/motion.h"
#include "table/internal/replay.h"
#include "table/internal/step_rules.h"
#include "table/sound_tasks.h"
#include "table/table.h"
#include "table/table_links.h"
#include "tablephy/physics_joint.h"
#include "tablephy/physics_registry.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

constexpr float kPlungerTravel = -6.5f;
constexpr float kLoudnessPerSpeedSquared = 6.9444446e-05f;  // (1 / 120)^2
constexpr int32_t kLampBulb = 19;
constexpr float kRulesStep = 1.0f / 30.0f;
constexpr int32_t kSkeletonUpdateMode = 40;

VECTOR3 Position(BPhysis_Object* object) {
  VECTOR3 p{0, 0, 0};
  object->getPosition(p);
  return p;
}

VECTOR3 Velocity(BPhysis_Object* object) {
  VECTOR3 v{0, 0, 0};
  object->getLinearVelocity(v);
  return v;
}

cManSound* SoundOf(cXKernel* kernel) { return kernel != nullptr ? kernel->m_manSound : nullptr; }

}  // namespace

namespace {

// What the tables keep from one to the next: the kernel holds it past every
// table.
struct sTablesCarryOver : iKernelApplicationPart {
  sTiltMemory tilt;                                         // the last levels carry over from one table to the next
  std::array<VECTOR3, kRollingBallSlots> rollDirections{};  // a ball slot keeps its last direction
  sTableCatalogueIds catalogueIds;                          // the catalogue fills it once for every table
};

sTablesCarryOver& CarryOver() { return GetKernel()->GetApplicationPart<sTablesCarryOver>(); }

}  // namespace

sTiltMemory& GetTiltMemory() { return CarryOver().tilt; }

std::array<VECTOR3, kRollingBallSlots>& GetLastRollDirections() { return CarryOver().rollDirections; }

sTableCatalogueIds& GetTableCatalogueIds() { return CarryOver().catalogueIds; }

cObjectEntry* FindTableObject(const cRivovidTable& table, const std::string& name) {
  for (cObjectEntry* object : table.content.objects) {
    if (object != nullptr && object->GetName() == name) return object;
  }
  return nullptr;
}

std::string MainObjectName(const std::string& tableId) {
  const sTableCatalogueIds& ids = GetTableCatalogueIds();
  if (!ids.borrowedMainTable.empty() && tableId == ids.borrowedMainTable) return ids.borrowedMainObject;
  return tableId;
}

bool BallInPlay(cXKernel* kernel, const std::vector<XPhysis_Ball*>& balls, int32_t slot) {
  return static_cast<size_t>(slot) < balls.size() && balls[static_cast<size_t>(slot)] != nullptr &&
         PeekIntVariable(kernel, StringFormat("ball_usage[%d]", slot)) == 0;
}

int32_t PeekIntVariable(cXKernel* kernel, const std::string& name) {
  cVariableTable* variables = kernel != nullptr ? kernel->m_variableTable : nullptr;
  if (variables == nullptr) return 0;
  cVariable* variable = variables->Get(name);
  cXScopedLock lock(variable->GetLock());
  cVariableData data;
  variable->peek(data, VAR_INT);
  return static_cast<int32_t>(data.value.i);
}

float RollingLoudness(const VECTOR3& velocity, VECTOR3& lastDirection) {
  const float speed = velocity.Length();
  const float loudness = std::clamp(speed * speed * kLoudnessPerSpeedSquared, 0.0f, 1.0f);
  const VECTOR3 horizontal{velocity.x, 0.0f, velocity.z};
  // Normalized leaves a vector of (almost) no length as it is.
  const VECTOR3 now = horizontal.Normalized();
  const VECTOR3 before = lastDirection.Normalized();
  const float kept = std::clamp(now.x * before.x + now.y * before.y + now.z * before.z, 0.0f, 1.0f);
  lastDirection = horizontal;
  return loudness * kept;
}

void applyRollingSound(cXKernel* kernel, float volume, const VECTOR3& position, const VECTOR3& velocity) {
  cManSound* sound = SoundOf(kernel);
  if (sound == nullptr) return;
  cHandle<cSoundSource> source = sound->GetSource(kRollingSoundSource);
  if (source.Get() == nullptr) return;
  if (source->GetEffect().Get() == nullptr && source->GetPlayState() == SOUND_STOP) {
    cHandle<cSFX> loop = sound->GetSFX("ballrolling");
    if (loop.Get() != nullptr) source->Play(loop, 1, VECTOR3{0, 0, 0}, true);
  }
  source->SetVolume(volume);
  source->SetPosition(position, velocity);
}

void muteRollingSound(cXKernel* kernel) {
  cManSound* sound = SoundOf(kernel);
  if (sound == nullptr) return;
  cHandle<cSoundSource> source = sound->GetSource(kRollingSoundSource);
  if (source.Get() != nullptr) source->SetVolume(0.0f);
}

namespace {

// The plunger's pull, paused or not.
void TrackPlungerPull(cRivovidTable& table) {
  cObjectEntry* main = FindTableObject(table, MainObjectName(table.tableId));
  if (main == nullptr) return;
  cMesh* rod = main->GetMesh("kilovo");
  BPhysis_Object* physics = rod != nullptr ? rod->GetPhysics() : nullptr;
  if (physics != nullptr && !physics->getJoints().empty() && physics->getJoints().front() != nullptr) {
    table.plungerPull.set(physics->getJoints().front()->getPosition() / kPlungerTravel);
  }
}

// The rolling sound: the mean of the balls in play, loud while they keep
// their direction. Slots past the kept directions are left out.
void QueueRollingSound(const cRivovidTable& table, cXKernel* k) {
  std::array<VECTOR3, kRollingBallSlots>& directions = GetLastRollDirections();
  float loudness = 0.0f;
  VECTOR3 positions{0, 0, 0};
  VECTOR3 velocities{0, 0, 0};
  int32_t counted = 0;
  for (int32_t i = 0; i < std::min(table.ballCount, kRollingBallSlots); ++i) {
    if (!BallInPlay(k, table.balls, i)) continue;
    XPhysis_Ball* ball = table.balls[static_cast<size_t>(i)];
    const VECTOR3 velocity = Velocity(ball);
    positions = positions.Add(Position(ball));
    velocities = velocities.Add(velocity);
    loudness += RollingLoudness(velocity, directions[static_cast<size_t>(i)]);
    ++counted;
  }
  float volume = 0.0f;
  VECTOR3 position{0, 0, 0};
  VECTOR3 velocity{0, 0, 0};
  if (counted > 0) {
    const float n = static_cast<float>(counted);
    volume = std::clamp(loudness / n, 0.0f, 1.0f);
    position = positions.Scale(1.0f / n);
    position.x *= 5.0f;
    velocity = velocities.Scale(1.0f / n);
  }
  QueueSoundTask([k, volume, position, velocity] { applyRollingSound(k, volume, position, velocity); });
}

// The current player's ball distance and play time. The sums exist for
// players 0 to 3; any other player changes none.
void CountPlayerSums(cRivovidTable& table, cXKernel* k, float dt) {
  const int32_t player = PeekIntVariable(k, "currentPlayer");
  if (player < 0 || player >= cRivovidTable::kPlayers) return;
  for (int32_t i = 0; i < table.ballCount; ++i) {
    if (!BallInPlay(k, table.balls, i)) continue;
    table.playerSums.AddBallDistance(player, table.balls[static_cast<size_t>(i)]->getSpeed() * dt);
  }
  table.playerSums.AddPlayTime(player, dt);
  if (k != nullptr && k->m_variableTable != nullptr) {
    k->m_variableTable->Get("ballDistance")->SetFloat(table.playerSums.BallDistance(player));
  }
}

}  // namespace

void cRivovidTable::updatePerPhysics(double dt) { m_stepRules->updatePerPhysics(dt); }
void cRivovidTable::updateRules(float dt) { m_stepRules->updateRules(dt); }

void cTableStepRules::updatePerPhysics(double dt) {
  cTableReplay& replay = *table.m_replay;
  if (replay.StepPhase() == 0) replay.CaptureFrame(table);
  replay.RecordInputs(table);
  table.m_motion->SpringBob(table, dt);
  cTableMotion::SpringAnchor(table.world, dt);
  advanceAnimatedObjects(dt);
  table.fireEvent("UpdatePerPhysics");
  if (replay.StepPhase() == 0) updateRules(kRulesStep);
  replay.EndSubstep(table.replayRing);
}

// Skeleton-driven objects move their colliders with them; their switches
// animate on top.
void cTableStepRules::advanceAnimatedObjects(double dtIn) {
  const float dt = static_cast<float>(dtIn);
  for (cObjectEntry* object : table.content.batchObjects) {
    cMeshBone* bone = object->GetMeshBone();
    if (bone == nullptr) continue;
    bone->update(dt, kSkeletonUpdateMode, bone->getAnimationControl());
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (BPhysis_Object* physics = mesh->GetPhysics()) {
        physics->setLinearVelocity({0, 0, 0});
        physics->setAngularVelocity({0, 0, 0});
        physics->setMatrix(*mesh->GetMatrixPtr());
      }
      table.animateSwitch(mesh, dt);
    }
  }
}

void cTableStepRules::updateRules(float dt) {
  cRivovidTable& t = table;
  TrackPlungerPull(t);
  if (t.settings.runState != 0) {
    cTableFramePrepare::SilenceRumble(t.kernel);
    return;
  }
  cXKernel* const k = t.kernel;
  if (t.settings.physicsEnabled == 0) {
    QueueSoundTask([k] { muteRollingSound(k); });
    return;
  }
  if (t.world != nullptr) QueueRollingSound(t, k);

  if (t.script != nullptr) t.script->update(dt);
  // Every rule step that still sees the plunger's fresh press.
  if (t.keys.actionSlots[0].equals(2)) t.fireEvent("kilovo_hatra");
  if (t.dmd != nullptr) t.dmd->Update(dt);
  sparklePrismLamps();
  CountPlayerSums(t, k, dt);
  if (t.soldierManager != nullptr) t.soldierManager->UpdateBallHits(dt);
  t.m_ballRules->StepLostBallWindow(t, [&t](const char* name) { t.fireEvent(name); });

  // The F1 request of action 83.
  if (t.settings.rightFlipperTap != 0) {
    const std::string& handler = GetTableCatalogueIds().f1ButtonTable;
    if (!handler.empty() && t.tableId == handler) t.fireEvent("f1_button");
    t.settings.rightFlipperTap = 0;
  }
}

// The prism lamps' sparkle: two particles per lit bulb the eye can see, their
// colours carrying the bulb's texture coordinates and brightness.
void cTableStepRules::sparklePrismLamps() {
  cRivovidTable& t = table;
  cParticleWorld* particles = t.particleWorlds[0] != nullptr ? t.particleWorlds[0]->GetParticleWorld() : nullptr;
  if (t.settings.prismLamps == 0 || particles == nullptr) return;
  particles->Clear();
  XMLEventLamps* lamps = t.script != nullptr ? t.script->getLamps() : nullptr;
  const VECTOR3 eye =
      t.kernel != nullptr && t.kernel->m_manCamera != nullptr ? t.kernel->m_manCamera->GetEye() : VECTOR3{0, 0, 0};
  for (int32_t index = 0; lamps != nullptr && index < lamps->getCount(); ++index) {
    sLampEntry* lamp = lamps->getLamp(index);
    if (lamp == nullptr) continue;
    for (cMesh* mesh : lamp->meshes) {
      if (mesh == nullptr || mesh->l_pPhySettings.Device != kLampBulb) continue;
      const float k = static_cast<float>(sMeshRenderState::Read(mesh->RenderState->Opacity)) / 255.0f;
      const int32_t n = static_cast<int32_t>(std::clamp(k * k, 0.0f, 1.0f) * 255.0f);
      if (n == 0) continue;
      MATRIX4 object;
      MatrixIdentity(&object);
      if (mesh->GetParent() != nullptr) mesh->GetParent()->GetMatrix(&object);
      const MATRIX4 w = object * t.physicsHandover.StepTableMatrix();
      const VECTOR3 b = mesh->GetBasePosition();
      const VECTOR3 p{b.x * w.m[0] + b.y * w.m[4] + b.z * w.m[8] + w.m[12],
                      b.x * w.m[1] + b.y * w.m[5] + b.z * w.m[9] + w.m[13],
                      b.x * w.m[2] + b.y * w.m[6] + b.z * w.m[10] + w.m[14]};
      if (t.world != nullptr) {
        VECTOR3 normal{0, 0, 0};
        VECTOR3 hit{0, 0, 0};
        if (t.world->rayCast(eye, p, &normal, &hit, nullptr) != nullptr && hit.Sub(p).Length() > 2.0f) continue;
      }
      sBoundingBox box = mesh->GetBoundingBox(true);
      const float size = box.Max.Sub(box.Min).Length() * 5.0f * 0.1f;
      cVertexBuffer* vertices = mesh->GetVertexBuffer();
      const GFXVertexBuffer* first = vertices != nullptr ? vertices->LockElements(BUFFER_LOCK_READ) : nullptr;
      if (first == nullptr) continue;
      const float u = first->u;
      const float v = first->v;
      vertices->Unlock();

      const uint32_t red = static_cast<uint32_t>(static_cast<int32_t>(255.0f * u)) & 0xFF;
      const uint32_t green = static_cast<uint32_t>(static_cast<int32_t>(255.0f * v)) & 0xFF;
      sParticleDesc glow;
      glow.position = p;
      glow.life = 1.0f;
      glow.size = size;
      glow.growth = 0.0f;
      glow.colour = ((static_cast<uint32_t>(15 * n) & 0xFF) << 24) |
                    ((static_cast<uint32_t>(static_cast<int32_t>(0.15f * static_cast<float>(n))) & 0xFF) << 16) |
                    (green << 8) | red;
      particles->Spawn(glow);
      const uint32_t half = static_cast<uint32_t>(static_cast<int32_t>(0.5f * static_cast<float>(n))) & 0xFF;
      glow.size = size / 5.0f;
      glow.colour = (half << 24) | (half << 16) | (green << 8) | red;
      particles->Spawn(glow);
    }
  }
  particles->Update(0.0f);
}

}  // namespace zqv
