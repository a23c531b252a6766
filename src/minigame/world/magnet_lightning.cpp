// The magnet power-up's lightning: five jagged arcs around the carrier,
// regenerated 15 times a second from the engine-wide random generator.
#include "kernel/random.h"
#include "minigame/components/object_components.h"
#include "minigame/world/world_helpers.h"

namespace zqv {

namespace {

constexpr int32_t kBoltPoints = 65;
constexpr int32_t kBoltMiddle = 32;

float uniformDraw() { return static_cast<float>(zqv::NextRandom() % 10000) / 10000.0f; }

void displaceBolt(zqv::qvector<zqv::VECTOR3>& bolt, const zqv::VECTOR3& from, const zqv::VECTOR3& to) {
  bolt[0] = from;
  bolt[kBoltPoints - 1] = to;
  zqv::displaceMidpoints(0, kBoltPoints - 1, 2.0f, 0.5f, bolt);
}

}  // namespace

void extramagnet::update(float dt) {
  timer += dt;
  if (!(timer > 1.0f / 15.0f)) return;
  timer = 0;
  float u[9];
  for (float& value : u) value = uniformDraw();
  // The end point's height is formed in double, as the arcs always were.
  const zqv::VECTOR3 end{(u[0] - 0.5f) * 8.0f, static_cast<float>(static_cast<double>(u[1]) * 0.7 - 0.25) * 8.0f,
                         (u[2] - 0.5f) * 8.0f};
  const zqv::VECTOR3 branchA{(u[3] - 0.5f) * 3.0f, (u[4] * 0.7f - 0.25f) * 3.0f, (u[5] - 0.5f) * 3.0f};
  const zqv::VECTOR3 branchB{(u[6] - 0.5f) * 3.0f, (u[7] * 0.7f - 0.25f) * 3.0f, (u[8] - 0.5f) * 3.0f};
  for (zqv::qvector<zqv::VECTOR3>& bolt : bolts) {
    if (bolt.empty()) bolt.assign(kBoltPoints, zqv::VECTOR3{0, 0, 0});
  }
  for (int32_t k = 0; k < 3; ++k) displaceBolt(bolts[k], {0, 0, 0}, end);
  const zqv::VECTOR3 a = bolts[0][kBoltMiddle];
  displaceBolt(bolts[3], a, {a.x + branchA.x, a.y + branchA.y, a.z + branchA.z});
  const zqv::VECTOR3 b = bolts[2][kBoltMiddle];
  displaceBolt(bolts[4], b, {b.x + branchB.x, b.y + branchB.y, b.z + branchB.z});
}

}  // namespace zqv
