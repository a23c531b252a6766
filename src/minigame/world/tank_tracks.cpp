// The tank tracks: a closed path around the four wheels, twenty link
// matrices sampled along it for the track shader, and the two draws.
#include "minigame/world/tank_tracks.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstring>

#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/world/car_models.h"
#include "minigame/world/internal/tank_tracks.h"
#include "minigame/world/jzvrender.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kBlockMatrices = 128;

struct Point2 {
  float x, y;
};

void appendRun(std::vector<VECTOR3>& path, Point2& current, float dx, float dy, float length) {
  // A run shorter than one step appends nothing; a zero length none at all.
  if (!(length > 0)) return;
  const int32_t steps = static_cast<int32_t>(length / 0.1f);
  const float sx = dx / length * 0.1f, sy = dy / length * 0.1f;
  for (int32_t n = 0; n < steps; ++n) {
    current.x += sx;
    current.y += sy;
    path.push_back({current.x, current.y, 0});
  }
}

void runTowards(std::vector<VECTOR3>& path, Point2& current, const Point2& goal) {
  const float dx = goal.x - current.x, dy = goal.y - current.y;
  appendRun(path, current, dx, dy, std::sqrt(dx * dx + dy * dy));
}

}  // namespace

void buildTrackPath(std::vector<VECTOR3>& path, const float wx[4], const float wy[4]) {
  path.clear();
  const double a = std::atan2(static_cast<double>(wy[0] - wy[3]), static_cast<double>(wx[0] - wx[3]));
  const float dxLen = wx[0] - wx[3], dyLen = wy[0] - wy[3];
  const float len = std::sqrt(dxLen * dxLen + dyLen * dyLen);
  // Arc around wheel 3.
  for (int32_t n = 0; n < 15; ++n) {
    const double t = n * kPi / 15.0 + kPi - a;
    path.push_back({static_cast<float>(std::sin(t) * 0.5 + wx[3]), static_cast<float>(std::cos(t) * 0.5 + wy[3]), 0});
  }
  const Point2 first{path[0].x, path[0].y};
  // Lower run towards wheel 0, sagging in the middle.
  if (len > 0) {
    const float dirX = dxLen / len, dirY = dyLen / len;
    const int32_t steps = static_cast<int32_t>(len / 0.1f);
    Point2 base{path.back().x, path.back().y};
    for (int32_t n = 0; n < steps; ++n) {
      base.x += dirX * 0.1f;
      base.y += dirY * 0.1f;
      const float sag = static_cast<float>((0.5 - std::cos(2.0 * kPi * n / steps) * 0.5) * 0.14);
      path.push_back({base.x + sag * dirY, base.y + sag * -dirX, 0});
    }
  }
  // Arc around wheel 0.
  for (int32_t n = 0; n < 15; ++n) {
    const double t = n * kPi / 15.0 - a;
    path.push_back({static_cast<float>(std::sin(t) * 0.5 + wx[0]), static_cast<float>(std::cos(t) * 0.5 + wy[0]), 0});
  }
  Point2 current{path.back().x, path.back().y};
  const Point2 aim{static_cast<float>(wx[1] - std::sin(-a) * 0.3), static_cast<float>(wy[1] - std::cos(-a) * 0.3)};
  runTowards(path, current, aim);
  const float ux = wx[2] - wx[1], uy = wy[2] - wy[1];
  appendRun(path, current, ux, uy, std::sqrt(ux * ux + uy * uy));
  runTowards(path, current, first);
}

void trackLinkMatrices(MATRIX4 out[20], const std::vector<VECTOR3>& path, float wheelAngle, int32_t carIndex,
                       const VECTOR3& centre) {
  // Base = Rz(pi) x Ry(-pi/2), sines and cosines taken in double.
  const float ca = static_cast<float>(std::cos(-1.5707963705062866)),
              sa = static_cast<float>(std::sin(-1.5707963705062866));
  const float cb = static_cast<float>(std::cos(3.1415927410125732)),
              sb = static_cast<float>(std::sin(3.1415927410125732));
  const MATRIX4 ry{{ca, 0, -sa, 0, 0, 1, 0, 0, sa, 0, ca, 0, 0, 0, 0, 1}};
  const MATRIX4 rz{{cb, sb, 0, 0, -sb, cb, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  const MATRIX4 base = rz * ry;
  const int32_t n = static_cast<int32_t>(path.size());
  const float p = static_cast<float>(static_cast<double>(wheelAngle) - 628.3185482025146) * -4.58f;
  const float f = static_cast<float>(std::fmod(static_cast<double>(p), 1.0));
  const int32_t q = static_cast<int32_t>(p);
  float lastX = 1, lastY = 0;
  for (int32_t k = 0; k < kTrackLinkCount; ++k) {
    MATRIX4 link;
    MatrixIdentity(&link);
    if (n > 0) {
      int32_t j0 = (k * n / kTrackLinkCount + q) % n;
      if (j0 < 0) j0 += n;
      const int32_t j1 = (j0 + 1) % n, j2 = (j1 + 1) % n;
      const VECTOR3 &p0 = path[static_cast<size_t>(j0)], &p1 = path[static_cast<size_t>(j1)],
                    &p2 = path[static_cast<size_t>(j2)];
      const float sx = p1.x - p0.x, sy = p1.y - p0.y, wx = p2.x - p1.x, wy = p2.y - p1.y;
      const float ls = std::sqrt(sx * sx + sy * sy), lw = std::sqrt(wx * wx + wy * wy);
      // A step of length 0 keeps the previous direction.
      const float u1x = ls > 0 ? sx / ls : lastX, u1y = ls > 0 ? sy / ls : lastY;
      const float u2x = lw > 0 ? wx / lw : u1x, u2y = lw > 0 ? wy / lw : u1y;
      const float ux = u1x + (u2x - u1x) * f, uy = u1y + (u2y - u1y) * f;
      lastX = u1x;
      lastY = u1y;
      const float px = p0.x + sx * f, py = p0.y + sy * f;
      link.m[0] = carIndex == 1 ? -ux : ux;
      link.m[1] = carIndex == 1 ? -uy : uy;
      link.m[4] = uy;
      link.m[5] = -ux;
      link.m[10] = carIndex == 0 ? -1.0f : 1.0f;
      link.m[12] = px;
      link.m[13] = py;
    }
    MATRIX4 m = base * link;
    m.m[12] -= centre.x;
    m.m[13] -= centre.y;
    m.m[14] -= 1.5f;
    out[k] = m;
  }
}

VECTOR3 WorldTankTracks::updateTankChain(int32_t carIndex) {
  const WorldObjectDesc& record = r.vehicles[carIndex];
  ecs::Entity* entity = record.entity.get();
  const DualWheels* wheels = entity != nullptr ? entity->getComponent<DualWheels>() : nullptr;
  // The four wheels in the component's order: both sets' wheels in use.
  b2Body* bodies[4] = {};
  int32_t count = 0;
  if (wheels != nullptr) {
    for (const WheelSet& set : wheels->sets) {
      for (int32_t i = 0; i < set.count && i < WheelSet::kSlots; ++i) {
        if (count < 4) bodies[count] = set.bodies[i];
        ++count;
      }
    }
  }
  if (count != 4) return {0, 0, 0};
  for (b2Body* body : bodies) {
    if (body == nullptr) return {0, 0, 0};
  }
  float wx[4], wy[4];
  float sumX = 0, sumY = 0;
  for (int32_t k = 0; k < 4; ++k) {
    wx[k] = bodies[k]->GetPosition().x;
    wy[k] = bodies[k]->GetPosition().y;
    sumX += wx[k];
    sumY += wy[k];
  }
  const VECTOR3 centre{static_cast<float>(sumX * 0.25), static_cast<float>(sumY * 0.25), 1.5f};
  for (float& y : wy) y = static_cast<float>(static_cast<double>(y) - 0.1);
  buildTrackPath(trackPath, wx, wy);
  MATRIX4 links[kTrackLinkCount];
  trackLinkMatrices(links, trackPath, bodies[0]->GetAngle(), carIndex, centre);
  // Car indices 0 to 7 own a block of the store; another index draws no track.
  if (carIndex < 0 || carIndex >= 8) return centre;
  auto* block = reinterpret_cast<MATRIX4*>(r.trackMatrices.data()) + static_cast<size_t>(carIndex) * kBlockMatrices;
  std::memcpy(block, links, sizeof links);
  const char* shaderName = carIndex == 0 ? "light_texshinewhl" : "light_texshinewhl2";
  if (cShader* shader = r.shaders != nullptr ? r.shaders->Lookup(shaderName) : nullptr) {
    if (cShaderVariable* variable = shader->findVariable("tankchainmats")) variable->setMatrix(block, kTrackLinkCount);
  }
  return centre;
}

void WorldTankTracks::placeTankChain(int32_t carIndex) {
  const VECTOR3 c = r.updateTankChain(carIndex);
  if (carIndex < 0 || carIndex >= 8) return;
  cObjectEntry* model = r.objects != nullptr ? r.objects->Lookup(carIndex == 0 ? "tankchain" : "tankchain2") : nullptr;
  if (model == nullptr || model->GetFirstMesh() == nullptr) return;
  MATRIX4 turn;
  MatrixIdentity(&turn);
  const VehicleValues& v = r.values.vehicle;
  if (v.viewRotationOn != 0) {
    const float angle = v.viewRotationAngle * 0.0174532924f;
    const float cs = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float sn = static_cast<float>(std::sin(static_cast<double>(angle)));
    turn = MATRIX4{{cs, 0, -sn, 0, 0, 1, 0, 0, sn, 0, cs, 0, 0, 0, 0, 1}};
  }
  const double zc = static_cast<double>(c.z + 2.04f);
  for (double side : {-1.0199999809265137, 1.0199999809265137}) {
    MATRIX4 t;
    MatrixTranslation(&t, c.x, c.y + 0.1f, static_cast<float>(zc + side));
    model->GetFirstMesh()->SetMatrix(turn * t);
    model->Render();
  }
}

// --- the renderer's entries ---

VECTOR3 jzvrender::updateTankChain(int32_t carIndex) { return tankTracksPart->updateTankChain(carIndex); }
void jzvrender::placeTankChain(int32_t carIndex) { tankTracksPart->placeTankChain(carIndex); }

}  // namespace zqv
