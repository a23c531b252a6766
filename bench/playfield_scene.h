// The playfield benchmark scene (playfield_scene.md beside this file):
// its geometry, engine-neutral, and the scene built in our engine. Shared
// by bench_phy_scene and the physics tests' golden-checksum run.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/joint_kinds.h"
#include "phy/mesh.h"
#include "phy/simulation_context.h"

namespace playfield {

using namespace zqv::phy;
using zqv::VECTOR3;

// --- the scene, engine-neutral ---

constexpr double kPi = 3.14159265358979323846;
constexpr float kStep = 1.2f / 360.0f;
constexpr int kWarmUp = 2000;
constexpr int kTimed = 10000;
constexpr int kGrid = 256;
constexpr float kFieldX = 74, kFieldZ = 148;
constexpr float kBallRadius = 1, kBallMass = 0.07f, kBallInertia = 0.028f;
constexpr float kFlipperMass = 0.5f, kFlipperInertia = 5.0f;
constexpr float kFlipperHalf[3] = {5.5f, 1.0f, 0.6f};
constexpr float kPivots[4][3] = {{15, 1.2f, 11}, {59, 1.2f, 11}, {15, 1.2f, 45}, {59, 1.2f, 45}};

inline const VECTOR3 kGravity{0, static_cast<float>(-990 * std::cos(5 * kPi / 180)),
                              static_cast<float>(-990 * std::sin(5 * kPi / 180))};

struct Surface {
  float friction, restitution;
};
constexpr Surface kBallField{0.3f, 0.4f}, kBallWall{0.2f, 0.6f}, kBallFlipper{0.4f, 0.5f}, kBallBall{0.1f, 0.9f};

struct TriangleMesh {
  std::vector<float> vertices;    // x, y, z
  std::vector<uint32_t> indices;  // three per triangle
  void add_vertex(float x, float y, float z) {
    vertices.push_back(x);
    vertices.push_back(y);
    vertices.push_back(z);
  }
  void add_triangle(uint32_t a, uint32_t b, uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
  }
  uint32_t vertex_count() const { return static_cast<uint32_t>(vertices.size() / 3); }
  uint32_t triangle_count() const { return static_cast<uint32_t>(indices.size() / 3); }
};

inline TriangleMesh MakeField() {
  TriangleMesh m;
  for (int i = 0; i <= kGrid; ++i) {
    for (int j = 0; j <= kGrid; ++j) {
      const float x = kFieldX * static_cast<float>(i) / kGrid;
      const float z = kFieldZ * static_cast<float>(j) / kGrid;
      m.add_vertex(x, 0.185f * std::sin(0.19f * x) * std::cos(0.135f * z), z);
    }
  }
  const auto v = [](int i, int j) { return static_cast<uint32_t>(i * (kGrid + 1) + j); };
  for (int i = 0; i < kGrid; ++i) {
    for (int j = 0; j < kGrid; ++j) {
      m.add_triangle(v(i, j), v(i, j + 1), v(i + 1, j + 1));
      m.add_triangle(v(i, j), v(i + 1, j + 1), v(i + 1, j));
    }
  }
  return m;
}

// A vertical rectangle from y = -4 to 8 along a to b; its front faces the
// side "inward" points to.
inline TriangleMesh MakeWall(const float a[2], const float b[2], const float inward[2]) {
  TriangleMesh m;
  m.add_vertex(a[0], -4, a[1]);
  m.add_vertex(b[0], -4, b[1]);
  m.add_vertex(b[0], 8, b[1]);
  m.add_vertex(a[0], 8, a[1]);
  // (b - a) x up points to one side; flip the winding to face inward.
  const float ex = b[0] - a[0], ez = b[1] - a[1];
  const float side_x = -ez * 12, side_z = ex * 12;  // (ex, 0, ez) x (0, 12, 0)
  if (side_x * inward[0] + side_z * inward[1] > 0) {
    m.add_triangle(0, 1, 2);
    m.add_triangle(0, 2, 3);
  } else {
    m.add_triangle(0, 2, 1);
    m.add_triangle(0, 3, 2);
  }
  return m;
}

inline std::vector<TriangleMesh> MakeWalls() {
  const float c00[2] = {0, 0}, c01[2] = {0, kFieldZ}, c10[2] = {kFieldX, 0}, c11[2] = {kFieldX, kFieldZ};
  const float px[2] = {1, 0}, nx[2] = {-1, 0}, pz[2] = {0, 1}, nz[2] = {0, -1};
  return {MakeWall(c00, c01, px), MakeWall(c10, c11, nx), MakeWall(c00, c10, pz), MakeWall(c01, c11, nz)};
}

// A closed box centred on the origin, front faces outward.
inline TriangleMesh MakeFlipperBox() {
  TriangleMesh m;
  for (int k = 0; k < 8; ++k) {
    m.add_vertex((k & 1) ? kFlipperHalf[0] : -kFlipperHalf[0], (k & 2) ? kFlipperHalf[1] : -kFlipperHalf[1],
                 (k & 4) ? kFlipperHalf[2] : -kFlipperHalf[2]);
  }
  // Each face as two triangles, wound counter-clockwise seen from outside.
  const uint32_t faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  for (const auto& f : faces) {
    m.add_triangle(f[0], f[1], f[2]);
    m.add_triangle(f[0], f[2], f[3]);
  }
  return m;
}

// Rest pose: the pivot-x = 15 flippers extend along +x, the others along -x.
inline float FlipperSide(int k) { return kPivots[k][0] < 37 ? 1.0f : -1.0f; }

// Angular velocity about +y that turns the free end toward +z (first quarter
// second of every half second) or back toward -z.
inline float MotorSpeed(int k, double t) {
  const bool forward = std::fmod(t, 0.5) < 0.25;
  // A positive turn about +y carries +x toward -z.
  const float toward_plus_z = -20.0f * FlipperSide(k);
  return forward ? toward_plus_z : -toward_plus_z;
}

struct BallStart {
  float x, y, z, vx, vy, vz;
};

inline BallStart BallStartOf(int k, int n) {
  return {8 + 58 * static_cast<float>((k * 7) % n) / n, 2.2f, 85 + 55 * static_cast<float>(k) / n,
          40 * std::sin(static_cast<float>(k)),         0,    -20 - 8 * static_cast<float>(k % 5)};
}

// --- our engine ---

enum Material : uint32_t { kMatBall = 0, kMatField = 1, kMatWall = 2, kMatFlipper = 3 };

inline c_mesh* OurMesh(const TriangleMesh& m) {
  auto* mesh = new c_mesh();
  mesh->set_vertices(m.vertices.data(), m.vertex_count(), 12);
  mesh->set_triangles(m.indices.data(), m.triangle_count(), 12);
  mesh->build();
  return mesh;
}

// The scene with n balls in a context of its own, on the fast path or the
// reference one.
struct OurScene {
  c_simulation_context ctx;
  c_dynamic_system* world = nullptr;
  c_geom_handler* handler = nullptr;
  std::vector<c_joint_hinge*> hinges;
  std::vector<c_body*> balls;

  OurScene(int n, bool fast_path) {
    ctx.set_fast_path(fast_path);
    world = ctx.create_world();
    handler = ctx.create_geom_handler();
    ctx.set_correction_pass(1);
    ctx.set_step_iterations(1);
    world->set_auto_sleep(0);
    world->set_gravity(kGravity);
    world->set_time_step(kStep);
    world->set_iterations(10, 6);
    const auto pair = [&](uint32_t a, uint32_t b, Surface s) {
      handler->set_surface_pair(a, b, {1, s.friction, 1.0f, s.restitution});
    };
    pair(kMatBall, kMatField, kBallField);
    pair(kMatBall, kMatWall, kBallWall);
    pair(kMatBall, kMatFlipper, kBallFlipper);
    pair(kMatBall, kMatBall, kBallBall);

    c_body* table = world->create_body();
    const auto add_static = [&](const TriangleMesh& m, uint32_t material) {
      c_geom_mesh* g = handler->create_mesh(zqv::util::smartPtr<c_mesh>(OurMesh(m)), 1, material);
      g->collide_mask = 2;
      g->set_body(table);
    };
    add_static(MakeField(), kMatField);
    for (const TriangleMesh& wall : MakeWalls()) add_static(wall, kMatWall);

    const zqv::util::smartPtr<c_mesh> box(OurMesh(MakeFlipperBox()));
    for (int k = 0; k < 4; ++k) {
      const VECTOR3 pivot{kPivots[k][0], kPivots[k][1], kPivots[k][2]};
      c_body* anchor = world->create_body();
      anchor->position = pivot;
      anchor->moved();
      c_body* flipper = world->create_dynamic_body();
      flipper->mass = kFlipperMass;
      flipper->inverse_mass = 1 / kFlipperMass;
      flipper->inertia = kFlipperInertia;
      flipper->position = {pivot.x + 5.5f * FlipperSide(k), pivot.y, pivot.z};
      flipper->moved();
      c_geom_mesh* g = handler->create_mesh(box, 1, kMatFlipper);
      g->collide_mask = 2;
      g->set_body(flipper);
      c_joint_hinge* hinge = world->create_joint_hinge(flipper, anchor);
      hinge->set_anchor(pivot);
      hinge->set_axis({0, 1, 0});
      hinge->set_lo_limit(-0.5f);
      hinge->set_hi_limit(0.5f);
      hinge->set_limits_enabled(1);
      hinge->set_motor_enabled(1);
      hinge->set_motor_max_force(5000);
      hinges.push_back(hinge);
    }

    for (int k = 0; k < n; ++k) {
      const BallStart s = BallStartOf(k, n);
      c_body* ball = world->create_dynamic_body();
      ball->mass = kBallMass;
      ball->inverse_mass = 1 / kBallMass;
      ball->inertia = kBallInertia;
      ball->position = {s.x, s.y, s.z};
      ball->linear_velocity = {s.vx, s.vy, s.vz};
      ball->moved();
      c_geom_sphere* g = handler->create_sphere(kBallRadius, 2, kMatBall);
      g->collide_mask = 3;
      g->set_body(ball);
      balls.push_back(ball);
    }
  }

  // Step i of the run: the flippers' motors for its time, then the step.
  void Step(int i) {
    const double t = i * static_cast<double>(kStep);
    // The motor's sign: the hinge turns body 2 against body 1 about the axis.
    for (int k = 0; k < 4; ++k) hinges[k]->set_motor_velocity(-MotorSpeed(k, t));
    ctx.step_profiled();
  }

  // FNV-1a over the bits of every ball's position and velocities.
  uint64_t Checksum() const {
    uint64_t hash = 1469598103934665603ull;
    for (const c_body* b : balls) {
      for (const float f :
           {b->position.x, b->position.y, b->position.z, b->linear_velocity.x, b->linear_velocity.y,
            b->linear_velocity.z, b->angular_velocity.x, b->angular_velocity.y, b->angular_velocity.z}) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        hash = (hash ^ bits) * 1099511628211ull;
      }
    }
    return hash;
  }
};

}  // namespace playfield
