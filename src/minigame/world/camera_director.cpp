// The frame's preparation, the camera director's blended fixed shots, the
// particle worlds' set-up, the dust puff, the wreck start and the magnet
// arcs.
#include "minigame/world/internal/camera_director.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "draw2d/line_batch.h"
#include "effects/particle_world.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/component_type.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/internal/events.h"
#include "minigame/world/internal/terrain_meshes.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/vehicle_pose.h"

namespace zqv {

namespace {

struct ShotKeys {
  VECTOR3 eye[3];
  VECTOR3 target[3];
};

// Shots 0, 3 and 4; 1 and 2 do not exist.
const ShotKeys kShot0 = {
    {{5.67752f, 2.220989f, -14.555225f}, {-4.670637f, 2.210885f, -14.014088f}, {-4.670637f, 2.210885f, -14.014088f}},
    {{2.692774f, 2.245787f, -4.435863f}, {2.653791f, 2.241763f, -4.469654f}, {2.653791f, 2.241763f, -4.469654f}}};
const ShotKeys kShot3 = {{{0.67f, 2.52f, -16.55f}, {1.67f, 2.52f, -17.55f}, {2.67f, 2.62f, -19.55f}},
                         {{5.29f, 2.34f, -4.43f}, {6.79f, 2.34f, -4.43f}, {7.79f, 2.44f, -4.43f}}};
const ShotKeys kShot4 = {
    {{7.67752f, 2.220989f, -14.555225f}, {7.670637f, 2.210885f, -14.014088f}, {7.670637f, 2.210885f, -14.014088f}},
    {{2.692774f, 2.245787f, -4.435863f}, {2.653791f, 2.241763f, -4.469654f}, {2.653791f, 2.241763f, -4.469654f}}};

const ShotKeys* shotKeys(int32_t shot) {
  switch (shot) {
    case 0: return &kShot0;
    case 3: return &kShot3;
    case 4: return &kShot4;
    default: return nullptr;
  }
}

VECTOR3 lerp(const VECTOR3& a, const VECTOR3& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

float groundLength(const Scene* scene) {
  if (scene == nullptr) return 0.0f;
  const ecs::Entity* ground = scene->getGround(scene->groundsPart().currentGround).get();
  const HeightMap2d* map = ground != nullptr ? ground->getComponent<HeightMap2d>() : nullptr;
  return map != nullptr ? static_cast<float>(map->heights.size()) * map->spacing : 0.0f;
}

void screenSize(float& width, float& height) {
  width = height = 0;
  cXD3D* device = GetKernel()->m_d3d;
  if (device == nullptr) return;
  width = static_cast<float>(device->GetWidth());
  height = static_cast<float>(device->GetHeight());
}

}  // namespace

void WorldCameraDirector::prepareFrame() {
  cXClock* clock = r.kernel != nullptr ? r.kernel->m_clock : nullptr;
  r.frameTime = clock != nullptr ? clock->GetElapsedTime() : 0.0f;
  r.updateVehicleRecords();
  r.emitParticles();
  r.updateCamera();
  const bool mode5 = r.minigameMode() == 5;
  if (cShader* shader = r.shaders != nullptr ? r.shaders->Lookup("pointspritemini") : nullptr) {
    if (cShaderVariable* variable = shader->findVariable("usecoloralpha")) variable->setInt(mode5 ? 1 : 0);
  }
  if (mode5) r.values.vehicle.particleAlpha = 100;
}

void WorldCameraDirector::cameraShot(VECTOR3& eye, VECTOR3& target, const VECTOR3& e1, const VECTOR3& t1,
                                     const VECTOR3& e2, const VECTOR3& t2, const VECTOR3& e3, const VECTOR3& t3,
                                     float blend) {
  const float length = groundLength(r.scene());
  const WorldObjectDesc& player = r.vehicles[0];
  float x = player.position[0];
  if (r.minigameMode() == 4) x -= 4.0f;
  x = std::min(x, length - 20.0f);
  const float y = player.position[1] + 1.0f;
  VECTOR3 eyeOffset, targetOffset;
  if (blend < 0.5f) {
    const float s = blend * 2.0f;
    eyeOffset = lerp(e1, e2, s);
    targetOffset = lerp(t1, t2, s);
  } else {
    const float s = (blend - 0.5f) * 2.0f;
    eyeOffset = lerp(e2, e3, s);
    targetOffset = lerp(t2, t3, s);
  }
  eye = {eyeOffset.x + x, eyeOffset.y + y, eyeOffset.z + 1.5f};
  target = {targetOffset.x + x, targetOffset.y + y, targetOffset.z + 1.5f};
  const float end = (x - (length - 60.0f)) / 60.0f;
  cXClock* clock = r.kernel != nullptr ? r.kernel->m_clock : nullptr;
  if (end >= 0.0f && end <= 1.0f && clock != nullptr && clock->GetCountdownState(16) == 2) {
    clock->SetCountdownValue(16, 0);
    clock->SetCountdownLength(16, 3.0f);
    clock->SetCountdownUserData(16, 0);
    clock->SetCountdownState(16, 3);
  }
  eye = {eye.x + r.worldOffset.x, eye.y + r.worldOffset.y, eye.z + r.worldOffset.z};
  target = {target.x + r.worldOffset.x, target.y + r.worldOffset.y, target.z + r.worldOffset.z};
}

namespace {

// Mode 3's free orbit camera, turned by dragging.
void orbitCamera(jzvrender& r) {
  VehicleValues& v = r.values.vehicle;
  if (r.input != nullptr && r.input->IsMouseButtonDown(0)) {
    const sInputPair pointer = r.input->GetPointerPosition();
    v.orbitPitch -= pointer.y * 0.2f * 1000.0f;
    v.orbitYaw -= pointer.x * 0.2f * 1000.0f;
  }
  if (v.orbitEyeSet == 0) {
    v.orbitEye = {r.worldOffset.x + 235.0f, r.worldOffset.y + 48.0f, r.worldOffset.z - 50.0f};
    v.orbitEyeSet = 1;
  }
  r.camera->SetPitch(v.orbitPitch);
  r.camera->SetYaw(v.orbitYaw);
  r.camera->SetEye(v.orbitEye);
}

// Once the current shot has run its time: shot 0 near the start, 4 near
// the end, 3 between, each for a random 3 to 5 seconds.
void pickShot(VehicleValues& v, float x, float length) {
  if (!(v.shotTimer > v.shotDuration)) return;
  int32_t shot = 3;
  if (x < 15.0f) shot = 0;
  if (x > length - 80.0f) shot = 4;
  if (shot == v.currentShot) return;
  v.shotTimer = 0;
  v.previousShot = v.currentShot;
  v.currentShot = shot;
  v.shotDuration = static_cast<float>(NextRandom() % 1000) * 2.0f / 1000.0f + 3.0f;
}

// The eye and target blended from the previous shot into the current one.
void blendShots(jzvrender& r, float blend, VECTOR3& eye, VECTOR3& target) {
  const VehicleValues& v = r.values.vehicle;
  VECTOR3 eyes[2] = {{0, 0, 0}, {0, 0, 0}}, targets[2] = {{0, 0, 0}, {0, 0, 0}};
  const int32_t shots[2] = {v.currentShot, v.previousShot};
  for (int32_t i = 0; i < 2; ++i) {
    if (i == 1 && shots[1] == shots[0]) {
      eyes[1] = eyes[0];
      targets[1] = targets[0];
      continue;
    }
    if (const ShotKeys* keys = shotKeys(shots[i])) {
      r.cameraShot(eyes[i], targets[i], keys->eye[0], keys->target[0], keys->eye[1], keys->target[1], keys->eye[2],
                   keys->target[2], blend);
    }
  }
  const float f = v.shotDuration > 0 ? std::min(1.0f, v.shotTimer / v.shotDuration) : 1.0f;
  eye = lerp(eyes[1], eyes[0], f);
  target = lerp(targets[1], targets[0], f);
}

// Wider screens pull the view back; a trailer moves it aside.
void fitToScreen(const jzvrender& r, float aspect, VECTOR3& eye, VECTOR3& target) {
  target.y -= 1.0f;
  eye.z -= (aspect - 1.5f) * 12.0f;
  target.z -= (aspect - 1.5f) * 12.0f;
  if (r.values.cameraSide == 1) {
    eye.x -= 3.0f;
    target.x -= 3.0f;
    eye.z -= 2.0f;
  }
}

// Mode 5's view leads the rolling ball the slower it rolls.
void leadRoll(jzvrender& r, VECTOR3& eye, VECTOR3& target) {
  VehicleValues& v = r.values.vehicle;
  float speed = 0;
  if (r.scene() != nullptr) {
    if (b2Body* body = pose::mainBody(r.scene()->player.get())) speed = body->GetLinearVelocity().x;
    speed = std::max(r.scene()->driveValues().minRollSpeed, speed);
  }
  const float goal = (5.0f - speed) * 0.8f + 0.2f;
  v.sideOffset += (goal - v.sideOffset) * r.frameTime * 2.0f;
  eye.x += v.sideOffset;
  target.x += v.sideOffset;
}

// The blended fixed shots along the player's vehicle, into the camera's
// inputs.
void followShots(jzvrender& r, antMenu* front, float width, float height) {
  VehicleValues& v = r.values.vehicle;
  const WorldObjectDesc& player = r.vehicles[0];
  const float blend = std::clamp(player.speedFactor * 0.5f, 0.0f, 1.0f);
  pickShot(v, player.position[0], groundLength(r.scene()));
  VECTOR3 eye, target;
  blendShots(r, blend, eye, target);
  fitToScreen(r, height > 0 ? width / height : 1.0f, eye, target);
  if (jzvrender::minigameMode() == 5) leadRoll(r, eye, target);
  if (front != nullptr && front->worldValues().renderResetPending != 0) {
    v.shotTimer = 0;
    v.currentShot = v.previousShot = 3;
  }
  if (r.camera != nullptr) {
    r.camera->SetEyeInput(eye);
    r.camera->SetTargetInput(target);
  }
  v.shotTimer += r.frameTime;
}

}  // namespace

void WorldCameraDirector::updateCamera() {
  antMenu* front = r.frontEnd();
  float width = 0, height = 0;
  screenSize(width, height);
  if (r.camera != nullptr && r.camera->GetMode() == 2) r.camera->SetMode(0);
  if (r.camera != nullptr && r.camera->GetMode() == 3) {
    orbitCamera(r);
  } else if (!r.vehicles.empty()) {
    followShots(r, front, width, height);
  } else {
    return;
  }
  if (front != nullptr) front->takeRenderResetPending();
  if (r.camera == nullptr) return;
  r.camera->SetFov(width > 0 ? 50.0f * (height / width) * 1.6f : 50.0f * 1.6f);
  r.camera->SetNearFar(1.0f, 8000.0f);
  r.camera->UpdatePerspective();
  r.camera->Update(r.frameTime);
  r.camera->Snap();
}

void WorldCameraDirector::initParticles() {
  r.terrainMeshes().chunkWidth = 30.0f;
  r.worldOffset = {0, 0, 0};
  if (r.shaders != nullptr) r.shaders->GetShader("shader/r.minigame/", "alpha", 0);
  if (r.frontEnd() != nullptr) r.sharedParticles = r.frontEnd()->dustParticles.get();
  if (r.dustParticles == nullptr) {
    r.dustParticles = new cParticleWorld();
    r.dustParticles->Init(100);
    if (r.textures != nullptr)
      r.dustParticles->m_textures[0] = r.textures->Get("texture/r.minigame/", "particle_dust", 0, 1, false);
    if (r.shaders != nullptr)
      r.dustParticles->m_shader = r.shaders->GetShader("shader/r.minigame/", "pointspritemini", 0);
  }
}

void WorldCameraDirector::spawnDustPuff() {
  if (r.scene() == nullptr) return;
  ecs::Entity* player = r.scene()->player.get();
  const Position* position = player != nullptr ? player->getComponent<Position>() : nullptr;
  if (position == nullptr) return;
  const float x = std::floor(position->x) - 0.5f + static_cast<float>(NextRandom() % 10000) / 10000.0f * 3.0f;
  r.spawnEffect(x, std::floor(position->y), 1.5f);
}

void WorldCameraDirector::startWreckSequence(int32_t force) {
  if (r.values.wreckStage != 0 && force == 0) return;
  r.values.wreckTimer = 1.4f;
  r.values.wreckStage = 1;
  r.spawnDustPuff();
  if (r.frontEnd() != nullptr) r.frontEnd()->worldValues().wreckTimer = 20.0f;
}

uint32_t magnetArcColour(float phase) {
  const uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(70.0f * phase)) -
                     static_cast<uint32_t>(static_cast<int32_t>(-225.0f * phase)) * 65536u -
                     static_cast<uint32_t>(static_cast<int32_t>(-130.0f * phase)) * 256u - 14778951u;
  // 0xAARRGGBB to the line batch's 0xAABBGGRR.
  return (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
}

void WorldCameraDirector::drawMagnetArcs() {
  if (!r.magnetLines) r.magnetLines = std::make_unique<cLineBatch>(r.kernel);
  if (r.shaders != nullptr) r.magnetLines->SetShader(r.shaders->Lookup("linemini"));
  if (r.eventsPart->magnetActive == 0 || r.scene() == nullptr || r.scene()->world == nullptr) return;
  ecs::ComponentRange wheeled(r.scene()->world->entities, ecs::componentTypeId<DualWheels>());
  for (ecs::Entity* entity : wheeled) {
    extramagnet* magnet = entity->getComponent<extramagnet>();
    b2Body* body = pose::mainBody(entity);
    if (magnet == nullptr || body == nullptr) continue;
    int32_t layer = 0;
    const float depth = r.worldLayerDepth(body->GetWorld(), &layer);
    const float x = body->GetPosition().x, y = body->GetPosition().y;
    magnet->update(r.frameTime);
    r.magnetLines->Clear();
    for (int32_t k = 0; k < 5; ++k) {
      const qvector<VECTOR3>& points = magnet->bolts[k];
      float& phase = magnet->phases[k];
      const uint32_t colour = magnetArcColour(phase);
      for (size_t j = 0; j + 1 < points.size(); ++j) {
        const float a[3] = {points[j].x + x, points[j].y + y, points[j].z + depth};
        const float b[3] = {points[j + 1].x + x, points[j + 1].y + y, points[j + 1].z + depth};
        r.magnetLines->AddLine(a, b, colour);
      }
      phase -= r.frameTime * 4.0f;
      if (phase < 0) phase = 1.0f;
    }
    r.magnetLines->Draw(false);
  }
}

// --- the renderer's entries ---

void jzvrender::prepareFrame() { cameraPart->prepareFrame(); }
void jzvrender::updateCamera() { cameraPart->updateCamera(); }
void jzvrender::cameraShot(VECTOR3& eye, VECTOR3& target, const VECTOR3& e1, const VECTOR3& t1, const VECTOR3& e2,
                           const VECTOR3& t2, const VECTOR3& e3, const VECTOR3& t3, float blend) {
  cameraPart->cameraShot(eye, target, e1, t1, e2, t2, e3, t3, blend);
}
void jzvrender::initParticles() { cameraPart->initParticles(); }
void jzvrender::spawnDustPuff() { cameraPart->spawnDustPuff(); }
void jzvrender::startWreckSequence(int32_t force) { cameraPart->startWreckSequence(force); }
void jzvrender::drawMagnetArcs() { cameraPart->drawMagnetArcs(); }

}  // namespace zqv
