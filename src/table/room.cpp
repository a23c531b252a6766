// The room part: the fan, the wall clock and the background birds
// (internal/room.h).
#include "table/internal/room.h"

#include <cmath>
#include <string>

#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "math/matrix_values.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "table/table_draw_vars.h"

namespace zqv {

namespace {

constexpr double kFanTurnsPerSecond = 1.5;
constexpr float kRoomDegToRad = 0.017453292f;
// The birds: where they turn back, and their wing beat.
constexpr float kBirdEdge = 1500.0f;
constexpr float kWingSwing = 0.698132f;  // 40 degrees
constexpr float kWingRest = 0.174533f;   // 10 degrees
constexpr float kBeatPeriod = 6.3f;
constexpr float kGlideTime = 2.7f;
constexpr float kWingFollow = 3.5f;

// Turns about y and x by an angle in degrees.
MATRIX4 RotationY(float degrees) { return RotationMatrixY(degrees * kRoomDegToRad); }
MATRIX4 RotationX(float degrees) { return RotationMatrixX(degrees * kRoomDegToRad); }

float NextUnit() { return static_cast<float>(NextRandom() % 32767) / 32767.0f; }

}  // namespace

sLocalTime cTableRoom::ReadTime() const {
  sLocalTime now;
  if (localTimeSource) {
    localTimeSource(&now);
  } else {
    GetLocalTime(&now);
  }
  return now;
}

// The fan turns with game time; the clock hands show the local time.
void cTableRoom::Animate(cObjectEntry* envModel, float frameTime, float timeScale) {
  if (envModel == nullptr) return;
  fanPhase = static_cast<float>(
      std::fmod(static_cast<double>(frameTime) * kFanTurnsPerSecond * static_cast<double>(timeScale) +
                    static_cast<double>(fanPhase),
                1.0));
  const float fanAngle = fanPhase * -360.0f;
  const MATRIX4 identity = IdentityMatrix();
  for (cMesh* mesh = envModel->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    const std::string& name = mesh->Name;
    if (name.find("fanlapat") != std::string::npos) {
      mesh->SetPivotTransform(identity, RotationY(fanAngle));
    } else if (name == "clockBig") {
      const sLocalTime now = ReadTime();
      mesh->SetPivotTransform(identity, RotationX(static_cast<float>(now.minute) / 60.0f * -360.0f -
                                                  static_cast<float>(now.second) / 60.0f * 6.0f));
    } else if (name == "clockSmall") {
      const sLocalTime now = ReadTime();
      mesh->SetPivotTransform(identity, RotationX(static_cast<float>(now.minute) / 60.0f * 30.0f +
                                                  static_cast<float>(now.hour % 12) / 12.0f * 360.0f));
    } else if (name == "clocksecound") {
      const sLocalTime now = ReadTime();
      mesh->SetPivotTransform(identity, RotationX(static_cast<float>(now.second) / 60.0f * -360.0f));
    }
  }
}

void cTableRoom::sBirds::advance(float dt) {
  x += speed * dt;
  phase += dt;
  if ((speed > 0.0f && x > kBirdEdge) || (speed < 0.0f && x < -kBirdEdge)) {
    // The bird comes back in from beyond the edge it left by, flying back.
    const float side = speed > 0.0f ? 1.0f : -1.0f;
    x = side * (kBirdEdge + 1000.0f * NextUnit());
    y = 150.0f + 400.0f * NextUnit();
    z = 300.0f + 100.0f * NextUnit();
    speed = -side * (150.0f + 100.0f * NextUnit());
    bird = NextRandom() % 2;
  }
  const float flap = std::cos(phase * tabledraw::kPi / 0.45f) * kWingSwing;
  const bool gliding = std::fmod(phase, kBeatPeriod) < kGlideTime;
  const float target1 = gliding ? 0.0f : flap - kWingRest;
  const float target2 = gliding ? 0.0f : kWingRest - flap;
  wing1 += (target1 - wing1) * dt * kWingFollow;
  wing2 += (target2 - wing2) * dt * kWingFollow;
}

void cTableRoom::RenderBirds(cXKernel* kernel, bool advance) {
  if (tabledraw::ReadInt("cabinet_mode", 0) != 0 || tabledraw::ReadInt("options_background", 0) == 0) return;
  cManObject* manager = tabledraw::Objects();
  if (manager == nullptr || birds.modelsMissing) return;
  cObjectEntry* models[2] = {manager->Load("object/common/fly/", "sas", "sas", 0, 0),
                             manager->Load("object/common/fly/", "siraly", "siraly", 0, 0)};
  if (models[0] == nullptr || models[1] == nullptr) {
    birds.modelsMissing = true;
    return;
  }

  if (advance) {
    cXClock* clock = kernel != nullptr ? kernel->m_clock : nullptr;
    birds.advance(clock != nullptr ? clock->GetElapsedTime() : 0.0f);
  }

  MATRIX4 placement;
  MatrixScaling(&placement, 0.2f, 0.2f, 0.2f);
  if (birds.speed > 0.0f) {
    MATRIX4 turn;
    MatrixRotationY(&turn, tabledraw::kPi);
    placement = turn * placement;
  }
  MATRIX4 at;
  MatrixTranslation(&at, birds.x, birds.y + 10.0f * std::cos(birds.x * tabledraw::kPi / 200.0f), birds.z);
  placement = placement * at;

  cObjectEntry* model = models[birds.bird == 1 ? 1 : 0];
  model->SetMatrix(placement);
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    const std::string name = mesh->GetName();
    if (tabledraw::Contains(name, "_wing1")) {
      mesh->SetPivotTransform(placement, RotationMatrixX(birds.wing1));
    } else if (tabledraw::Contains(name, "_wing2")) {
      mesh->SetPivotTransform(placement, RotationMatrixX(birds.wing2));
    } else {
      mesh->SetMatrix(placement);
    }
    mesh->Render();
  }
}

}  // namespace zqv
