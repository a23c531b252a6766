// The table's frame before drawing (internal/frame_prepare.h), and the
// balls' fire effect it moves.
#include <algorithm>
#include <cmath>
#include <string>

#include "effects/fire_effect.h"
#include "gfx/render_device.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "script/detector_callback.h"
#include "script/event_base.h"
#include "table/ball_fire_effect.h"
#include "table/internal/ball_rules.h"
#include "table/internal/frame_prepare.h"
#include "table/table.h"
#include "table/table_links.h"
#include "table/table_rules.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

constexpr int32_t kSpringCoils = 16;
constexpr int32_t kVisibleCoilsSecondForm = 5;
constexpr float kRumbleDecayPerSecond = 5.0f;
constexpr int32_t kVrRenderState = 28;

// Starts a named timer for its scope.
class cTimedPhase {
 public:
  cTimedPhase(cXKernel* kernel, const char* name)
      : m_timer(kernel != nullptr && kernel->m_clock != nullptr ? kernel->m_clock->GetTimer(name) : nullptr) {
    if (m_timer != nullptr) m_timer->Start();
  }
  ~cTimedPhase() {
    if (m_timer != nullptr) m_timer->Stop();
  }
  cTimedPhase(const cTimedPhase&) = delete;
  cTimedPhase& operator=(const cTimedPhase&) = delete;

 private:
  cXTimer* m_timer;
};

int32_t DeviceId(cXKernel* kernel) {
  return kernel != nullptr && kernel->m_d3d != nullptr ? kernel->m_d3d->GetDeviceId() : CXD3D_DEVICEID_PC;
}

bool IsBallOrRoom(const cRivovidTable& table, const cObjectEntry* object) {
  return object == table.content.ballModel || object == table.content.ballShadowModel ||
         object == table.content.envModel || object == table.content.ballGlowModel;
}

std::string CoilName(int32_t i) { return StringFormat("rugo%02d", i); }

c_XMLPhy_detector_callback* Detector(XPhysis* world) {
  return world != nullptr ? dynamic_cast<c_XMLPhy_detector_callback*>(world->getDetectorCallback()) : nullptr;
}

// Pad motors by device when bit 0 of the mode is set (else 0), store
// controllers at 0.35 r when bit 1 is; the input update sends the motors
// under the same lock.
void SendMotors(cXControll& input, int32_t device, int32_t rumbleMode, float r, const VECTOR3& vector) {
  cXScopedLock inputLock(input.GetLock());
  for (sControllerProfile* profile : input.GetConnectedProfiles()) {
    input.SetProfile(profile);
    if ((rumbleMode & 1) == 0) {
      input.SetPadVibration(0.0f, 0.0f);
    } else if (device == CXD3D_DEVICEID_SWITCH) {
      // A sideways rumble leans to one motor.
      const float x = vector.x / 25.0f;
      const float base = 1.0f - std::min(1.0f, std::fabs(x));
      const float left = std::clamp(-x, 0.0f, 1.0f);
      const float right = std::clamp(x, 0.0f, 1.0f);
      input.SetPadVibration((left * left + base) * r * 0.5f, (right * right + base) * r * 0.5f);
    } else if (device == CXD3D_DEVICEID_PS4) {
      input.SetPadVibration((r - 0.8f) / 0.2f, r - 0.3f);
    } else {
      input.SetPadVibration(r * 0.75f, 0.0f);
    }
  }
  for (int32_t controller : input.GetControllerIndices()) {
    input.ActivateActionSet(controller, std::string());
    input.SetVibration((rumbleMode & 2) != 0 ? r * 0.35f : 0.0f, 0.0f);
  }
}

// The first spring form stacks its coils from the rod along z.
void StackFirstSpring(cObjectEntry& spring, cMesh& rod, float pull) {
  MATRIX4 m;
  rod.GetMatrix(&m);
  const float step = pull * 0.5f + 0.5f;
  m.m[14] -= 1.0f;
  for (int32_t i = 0; i < kSpringCoils; ++i) {
    cMesh* coil = spring.GetMesh(CoilName(i));
    if (coil == nullptr) continue;
    coil->SetMatrix(m);
    m.m[14] += step;
  }
}

// The second form hangs from its base at the rod's height; only the first
// five coils show.
void HangSecondSpring(cObjectEntry& spring, cObjectEntry& plunger, cMesh* rod, const MATRIX4& tableMatrix, float pull) {
  float y0 = 0.0f;
  if (rod != nullptr) {
    sBoundingBox box = rod->GetBoundingBox(true);
    y0 = box.GetCenter().y;
  }
  cMesh* base = plunger.GetMesh("femek_kilovo02");
  if (base == nullptr) return;
  MATRIX4 local;
  base->GetLocalMatrix(&local);
  MATRIX4 m = local * tableMatrix;
  const float step = pull * 1.5f - 0.8f;
  m.m[13] = y0;
  m.m[14] -= 1.0f;
  for (int32_t i = 0; i < kSpringCoils; ++i) {
    cMesh* coil = spring.GetMesh(CoilName(i));
    if (coil == nullptr) continue;
    coil->SetMatrix(m);
    m.m[14] -= step;
    if (i >= kVisibleCoilsSecondForm) sMeshRenderState::Write(coil->RenderState->Visible, 0);
  }
}

}  // namespace

// The frame before drawing: three timed phases, each a list of steps.
void cTableFramePrepare::Run(cRivovidTable& table, float frameTime) {
  cXKernel* kernel = table.kernel;
  cTimedPhase whole(kernel, "pushUpdate");
  {
    cTimedPhase phase(kernel, "prePhysics");
    MoveWithAnchor(table);
    FeedNudgeImpact(table, frameTime);
    if (table.settings.tiltSensitivityFlag != 0) {
      table.getBallRules().StepTilt(frameTime, PeekIntVariable(kernel, "eManualBallOut") != 0, GetTiltMemory(),
                                    [&table](const char* name) { table.fireEvent(name); });
    }
    SendRumble(table, frameTime);
  }
  {
    cTimedPhase phase(kernel, "meshUpdate");
    FollowPhysics(table, frameTime);
    PlacePlungerSprings(table);
    for (int32_t batch : {1, 3}) {
      if (table.content.batchers[batch] != nullptr) table.content.batchers[batch]->setMatrix(table.tableMatrix);
    }
    FollowFireTrails(table);
  }
  {
    cTimedPhase phase(kernel, "graphicsUpdate");
    table.fireEvent("graphicsUpdate");
  }
}

void cTableFramePrepare::Paused(cRivovidTable& table) {
  RefreshVrMenuPanel(table);
  SilenceRumble(table.kernel);
}

// The nudged table: the anchor's offset from its rest point when the last
// step ended.
void cTableFramePrepare::MoveWithAnchor(cRivovidTable& table) {
  XPhysis_Empty* anchor = table.world != nullptr ? table.world->getEmptyObject() : nullptr;
  const VECTOR3 d = anchor != nullptr ? anchor->getOffset() : VECTOR3{0, 0, 0};
  MATRIX4& tableMatrix = table.tableMatrix;
  MatrixIdentity(&tableMatrix);
  tableMatrix.m[12] = d.x;
  tableMatrix.m[13] = d.y;
  tableMatrix.m[14] = d.z;
}

// The hit sounds on the physics thread and the script's kicks write the
// same accumulators under the detector's lock.
void cTableFramePrepare::FeedNudgeImpact(cRivovidTable& table, float frameTime) {
  c_XMLPhy_detector_callback* detector = Detector(table.world);
  if (detector == nullptr) return;
  const MATRIX4& tableMatrix = table.tableMatrix;
  const VECTOR3 d{tableMatrix.m[12], tableMatrix.m[13], tableMatrix.m[14]};
  cXScopedLock lock(detector->getLock());
  if (DeviceId(table.kernel) == CXD3D_DEVICEID_SWITCH) {
    detector->impactLevel += d.Length() * frameTime * 5.0f;
  } else {
    detector->impactLevel += d.Length() * frameTime;
    detector->impactPosition = detector->impactPosition.Add(d.Scale(frameTime));
  }
}

// Read, clamp, send and decay in one hold of the detector's lock, so a hit
// landing in between is neither lost nor decayed twice.
void cTableFramePrepare::SendRumble(cRivovidTable& table, float frameTime) {
  cXKernel* kernel = table.kernel;
  c_XMLPhy_detector_callback* detector = Detector(table.world);
  const int32_t device = DeviceId(kernel);
  cXScopedLock detectorHold(detector != nullptr ? &detector->getLock() : nullptr);
  float r = detector != nullptr ? detector->impactLevel : 0.0f;
  VECTOR3 vector = detector != nullptr ? detector->impactPosition : VECTOR3{0, 0, 0};
  const bool console = device == CXD3D_DEVICEID_PS4 || device == CXD3D_DEVICEID_SWITCH;
  r = std::min(r, console ? 1.0f : 0.2f);
  if (cXControll* input = kernel != nullptr ? kernel->m_controll : nullptr) {
    SendMotors(*input, device, table.settings.rumbleMode, r, vector);
  }
  if (table.settings.rumbleMode == 0) {
    r = 0.0f;
    vector = VECTOR3{0, 0, 0};
  }
  const float k = kRumbleDecayPerSecond * frameTime;
  r = std::max(0.0f, r - k * r);
  vector = vector.Sub(vector.Scale(k));
  if (detector != nullptr) {
    detector->impactLevel = r;
    detector->impactPosition = vector;
  }
}

// Meshes copy their physics transforms (but batches 2 and 4), switches
// animate, skeletons and loose decoration move with the nudged table.
void cTableFramePrepare::FollowPhysics(cRivovidTable& table, float frameTime) {
  const MATRIX4& tableMatrix = table.tableMatrix;
  for (cObjectEntry* object : table.content.objects) {
    if (object == nullptr) continue;
    if (object->GetMeshBone() != nullptr) {
      object->SetMatrix(tableMatrix);
      continue;
    }
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      const int32_t batch = sMeshRenderState::Read(mesh->RenderState->Optimized);
      if (batch != 2 && batch != 4) mesh->SyncWithPhysics(false);
      table.animateSwitch(mesh, frameTime, true);
    }
    if (object->GetName().find("decor") != std::string::npos && !IsBallOrRoom(table, object)) {
      for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
        if (mesh->GetPhysics() == nullptr && mesh->l_pPhySettings.Physics != MESH_PHYSICS_COPY) {
          mesh->SetMatrix(tableMatrix);
        }
      }
    }
  }
}

// The two spring forms over the plunger rod.
void cTableFramePrepare::PlacePlungerSprings(cRivovidTable& table) {
  cObjectEntry* mainObject = FindTableObject(table, MainObjectName(table.tableId));
  cMesh* rod = mainObject != nullptr ? mainObject->GetMesh("kilovo") : nullptr;
  const float pull = table.plungerPull.get();
  if (cObjectEntry* spring = FindTableObject(table, "kilovo_spring"); spring != nullptr && rod != nullptr) {
    StackFirstSpring(*spring, *rod, pull);
  }
  cObjectEntry* spring2 = FindTableObject(table, "kilovo02_spring");
  cObjectEntry* plunger = FindTableObject(table, "kilovo");
  if (spring2 != nullptr && plunger != nullptr && mainObject != nullptr) {
    HangSecondSpring(*spring2, *plunger, rod, table.tableMatrix, pull);
  }
}

// The fire trails of the balls in play.
void cTableFramePrepare::FollowFireTrails(cRivovidTable& table) {
  cXKernel* kernel = table.kernel;
  const float frame =
      kernel != nullptr && kernel->m_clock != nullptr ? static_cast<float>(kernel->m_clock->GetElapsedTime()) : 0.0f;
  const std::vector<iTableFireEffect*>& effects = table.ballFireEffects;
  for (int32_t i = 0; i < table.ballCount; ++i) {
    if (static_cast<size_t>(i) >= effects.size() || effects[static_cast<size_t>(i)] == nullptr) continue;
    if (PeekIntVariable(kernel, StringFormat("ball_usage[%d]", i)) != 0) continue;
    iTableFireEffect* fire = effects[static_cast<size_t>(i)];
    MATRIX4 ball;
    table.getBallMatrix(&ball, i);
    fire->Follow(VECTOR3{ball.m[12], ball.m[13], ball.m[14]});
    if (table.settings.ballKind[0] == 1) fire->SpawnParticles();
    fire->Advance(frame);
  }
}

// The VR menu panel is a physics object the pointer hits: it follows its
// shape while the game stands.
void cTableFramePrepare::RefreshVrMenuPanel(cRivovidTable& table) {
  cXKernel* kernel = table.kernel;
  cXD3D* device = kernel != nullptr ? kernel->m_d3d : nullptr;
  if (device == nullptr || device->GetRenderState(kVrRenderState) == 0) return;
  cObjectEntry* panel = kernel->m_manObject != nullptr ? kernel->m_manObject->Search("vr_menu_panel") : nullptr;
  cMesh* mesh = panel != nullptr ? panel->GetFirstMesh() : nullptr;
  BPhysis_Object* physics = mesh != nullptr ? mesh->GetPhysics() : nullptr;
  if (physics == nullptr) return;
  WaitPhysicsStatus(table.physicsHandover.Status(),
                    [](const EPHY_STATUS& status) { return status == EPHY_STATUS_FINISHED; });
  physics->syncGeom();
}

void cTableFramePrepare::SilenceRumble(cXKernel* kernel) {
  cXControll* input = kernel != nullptr ? kernel->m_controll : nullptr;
  if (input == nullptr) return;
  for (sControllerProfile* profile : input->GetConnectedProfiles()) {
    input->SetProfile(profile);
    input->SetPadVibration(0.0f, 0.0f);
  }
  for (int32_t controller : input->GetControllerIndices()) {
    input->ActivateActionSet(controller, std::string());
    input->SetVibration(0.0f, 0.0f);
  }
}

void cRivovidTable::updateFrame(float frameTime) { cTableFramePrepare::Run(*this, frameTime); }

void cTableFireEffect::Follow(const VECTOR3& position) {
  m_effect->m_previousPosition = m_effect->m_position;
  m_effect->m_position = position;
}

void cTableFireEffect::SpawnParticles() { m_effect->Emit(); }

void cTableFireEffect::Advance(float dt) { m_effect->Step(dt); }

}  // namespace zqv
