// The table's camera step (internal/camera_step.h).
#include <algorithm>
#include <cmath>

#include "effects/lamp_lightmap.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "kernel/kernel.h"
#include "kernel/thread_task.h"
#include "table/internal/camera_step.h"
#include "table/table.h"
#include "table/table_camera.h"
#include "table/table_draw_vars.h"
#include "table/table_links.h"
#include "table/table_rules.h"
#include "tablephy/xphysics_shapes.h"

namespace zqv {

namespace {

using tabledraw::ReadInt;
using tabledraw::SlotName;

// The view's width and height; 1 by 1 without a device.
void ViewSize(cXKernel* kernel, float* width, float* height) {
  cXD3D* device = kernel != nullptr ? kernel->m_d3d : nullptr;
  *width = device != nullptr ? static_cast<float>(device->GetViewWidth()) : 1.0f;
  *height = device != nullptr ? static_cast<float>(device->GetViewHeight()) : 1.0f;
  if (*width <= 0.0f) *width = 1.0f;
  if (*height <= 0.0f) *height = 1.0f;
}

bool SlotInPlay(int32_t slot) {
  return ReadInt(SlotName("ball_usage", slot), 0) == 0 && ReadInt(SlotName("ball_captive_ball", slot), 0) == 0;
}

// Where the last finished step left the ball (stored when the frame waited
// for it): the body itself moves on the physics thread while this runs.
VECTOR3 BallPosition(XPhysis_Ball* ball) { return ball->getStoredPosition(); }

}  // namespace

void cRivovidTable::updateBallFollow(float frameTime) { m_cameraStep->FollowBall(*this, frameTime); }

void cRivovidTable::updateCamera(float frameTime, VECTOR3 ballPosition) {
  m_cameraStep->Update(*this, frameTime, ballPosition);
}

void cRivovidTable::updateTopViewCamera(float /*frameTime*/) { cTableCameraStep::TopView(*this); }

void cTableCameraStep::FollowBall(cRivovidTable& table, float frameTime) {
  const std::vector<XPhysis_Ball*>& balls = table.balls;
  VECTOR3 best{0, 0, -100};
  int32_t bestSlot = -1;
  const int32_t magnet = ReadInt("magnet_ball_id", -1);
  const int32_t slots = std::min<int32_t>(table.ballCount, static_cast<int32_t>(balls.size()));
  for (int32_t i = 0; i < slots; ++i) {
    XPhysis_Ball* ball = balls[static_cast<size_t>(i)];
    if (table.content.ballModel == nullptr || ball == nullptr) continue;
    XThreadTask::AddToList(table.deferredTasks, [ball] { ball->enable(); });
    if (magnet == i || !SlotInPlay(i)) continue;
    const VECTOR3 position = BallPosition(ball);
    if (bestSlot == -1 || position.z < best.z) {
      best = position;
      bestSlot = i;
    }
  }
  VECTOR3 followed = best;
  if (bestSlot != -1 && bestSlot != followedBall) {
    VECTOR3 previous{0, 0, 0};
    const int32_t old = followedBall;
    if (old >= 0 && old < slots && balls[static_cast<size_t>(old)] != nullptr && SlotInPlay(old)) {
      previous = BallPosition(balls[static_cast<size_t>(old)]);
    }
    if (best.Sub(previous).Length() > 5.0f) {
      followedBall = bestSlot;
    } else {
      followed = previous;
    }
  }
  Update(table, frameTime, followed);
}

void cTableCameraStep::Update(cRivovidTable& table, float frameTime, VECTOR3 p) {
  cXKernel* k = table.kernel != nullptr ? table.kernel : GetKernel();
  const std::vector<XPhysis_Ball*>& balls = table.balls;
  const VECTOR3 playfieldBoxMin = table.measures.playfieldBoxMin;
  const VECTOR3 playfieldBoxMax = table.measures.playfieldBoxMax;

  // The ball's track on the playfield's lightmap.
  if (iTableLampLightmap* first = table.lampLightmaps[0]) {
    if (cLampLightmap* renderer = first->GetRenderer()) {
      const float nx = (p.x - playfieldBoxMin.x) / (playfieldBoxMax.x - playfieldBoxMin.x + 0.00001f);
      const float nz = (p.z - playfieldBoxMin.z) / (playfieldBoxMax.z - playfieldBoxMin.z + 0.00001f);
      const float t = std::clamp(std::fabs(p.y - 110.0f), 0.0f, 1.0f);
      float speed = 0.0f;
      if (!balls.empty() && balls[0] != nullptr) speed = balls[0]->getStoredVelocity().Length();
      renderer->TrackBall(VECTOR3{nx, 1.0f - nz, speed * 2.0f * (1.0f - t)});
    }
  }

  const int32_t magnet = ReadInt("magnet_ball_id", -1);
  int32_t n = table.settings.cameraIndex;
  int32_t inPlay = ReadInt("BallCounter", 0);
  if (magnet != -1) --inPlay;
  if (table.settings.multiCameraCount > 0 && inPlay > 1) n = table.settings.multiCameraCount - 1;

  cManCamera* camera3d = k != nullptr ? k->m_manCamera : nullptr;
  if (camera3d == nullptr) return;
  if (n != lastCameraNumber) {
    camera3d->SetFollowSpeed(10.8f, 10.8f);
    lastCameraNumber = n;
  }

  float width = 1.0f, height = 1.0f;
  ViewSize(k, &width, &height);
  auto* tableCamera = dynamic_cast<cTableCamera*>(table.camera);
  VECTOR3 eye{0, 0, 0}, look{0, 0, 0};
  if (tableCamera != nullptr) tableCamera->Update(n, p, playfieldBoxMin, playfieldBoxMax, width, height, &eye, &look);

  const float fov0 = camera3d->GetFov();
  const bool portrait = height > width;
  const float aspect = portrait ? std::max(1.0f, height / width * 0.8f) : 1.0f;
  const float blend = std::min(2.0f * frameTime, 1.0f);
  const int32_t manualBallOut = ReadInt("eManualBallOut", 0);
  bool action = false;
  if (tableCamera != nullptr && tableCamera->actionActive != 0) {
    const bool holdOff = manualBallOut == 0 && (std::fabs(p.y - table.measures.playfieldHeight) < 2.0f ||
                                                inPlay > tableCamera->actionMaxBalls);
    action = ReadInt("action_cam", 0) != 0 && !holdOff;
  }
  float fov = fov0;
  if (action) {
    eye = tableCamera->actionEye;
    look = tableCamera->actionLook;
    fov = fov0 + (35.0f * aspect - fov0) * blend;
  } else {
    const cCameraZone* zone = tableCamera != nullptr ? tableCamera->GetZone(n, portrait) : nullptr;
    const float factor = zone != nullptr ? zone->fovFactor : 0.5f;
    fov = fov0 + (((factor - 0.5f) * 30.0f + 35.0f) * aspect - fov0) * blend;
  }
  camera3d->SetFov(fov);

  const int32_t mode = camera3d->GetMode();
  if (mode == cManCamera::MODE_FREE) {
    camera3d->SetEyeInput(eye);
    camera3d->SetTargetInput(look);
    if (table.settings.cameraFlagA == 0) camera3d->SetFollowSpeed(10.0f, 10.0f);
    return;
  }
  if (mode == cManCamera::MODE_PATH) camera3d->SetFollowSpeed(10.0f, 10.0f);
  if (manualBallOut == 0) return;
  const int32_t slots = std::min<int32_t>(table.ballCount, static_cast<int32_t>(balls.size()));
  for (int32_t i = 0; i < slots; ++i) {
    if (i == magnet || !SlotInPlay(i)) continue;
    camera3d->SetFollowSpeed(5.5f, 5.5f);
    if (table.settings.cameraFlagB != 0) {
      camera3d->SetPathTarget(0, p);
      camera3d->SetFollowSpeed(7.5f, 7.5f);
    }
    break;
  }
}

void cTableCameraStep::TopView(cRivovidTable& table) {
  cXKernel* k = table.kernel != nullptr ? table.kernel : GetKernel();
  cManCamera* camera3d = k != nullptr ? k->m_manCamera : nullptr;
  if (camera3d == nullptr) return;
  camera3d->SetMode(cManCamera::MODE_FREE);
  camera3d->SetFov(5.0f);
  float width = 1.0f, height = 1.0f;
  ViewSize(k, &width, &height);
  const float c = std::max(1.0f, 0.5625f / (width / height));
  float scale = c * 5.54f;
  float zOffset = c > 1.0f ? (c - 1.0f) * 60.0f : -1.0f;
  const std::string variant = table.getTableVariant();
  if (variant == "retro") zOffset -= 4.0f;
  float x = 0.0f;
  if (variant == "deluxe") {
    x = 0.27f;
    scale *= 1.132f;
    zOffset += 6.9f;
  }
  const std::string& shifted = GetTableCatalogueIds().topViewShiftedTable;
  if (!shifted.empty() && table.tableId == shifted) x = 1.0f;
  const float v = table.settings.cabinetPerspectiveRotate;
  const float a = v * 117.0f, b = v * 111.0f;
  const float m = 1.0f - v * 0.0799999833f;
  camera3d->SetEyeInput(VECTOR3{x, m * scale * 233.0f + 107.0f, zOffset - m * scale * 100.0f - a - b});
  camera3d->SetTargetInput(VECTOR3{x, 107.0f, a + zOffset - b});
}

}  // namespace zqv
