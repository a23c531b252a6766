// The playfield scene (shared/bench/physics-scene.md) stepped by our engine
// and, in the same program, by ODE: microseconds per step (mean, median,
// p99) for 8 and 32 balls, the balls still inside the walls and their
// kinetic energy, and our time as a ratio of ODE's.
//
// Run by hand; it is built with the tree but never run as a test.
#include <ode/ode.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "phy/dynamic_system.h"
#include "phy/geom_handler.h"
#include "phy/geom_kinds.h"
#include "phy/geom_mesh.h"
#include "phy/joint_kinds.h"
#include "phy/mesh.h"
#include "phy/simulation_context.h"

using namespace zqv;

namespace {

using namespace zqv::phy;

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

const VECTOR3 kGravity{0, static_cast<float>(-990 * std::cos(5 * kPi / 180)),
                       static_cast<float>(-990 * std::sin(5 * kPi / 180))};

struct Surface {
  float friction, restitution;
};
constexpr Surface kBallField{0.3f, 0.4f}, kBallWall{0.2f, 0.6f}, kBallFlipper{0.4f, 0.5f}, kBallBall{0.1f, 0.9f};

struct TriangleMesh {
  std::vector<float> vertices;     // x, y, z
  std::vector<uint32_t> indices;   // three per triangle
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

TriangleMesh MakeField() {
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
TriangleMesh MakeWall(const float a[2], const float b[2], const float inward[2]) {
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

std::vector<TriangleMesh> MakeWalls() {
  const float c00[2] = {0, 0}, c01[2] = {0, kFieldZ}, c10[2] = {kFieldX, 0}, c11[2] = {kFieldX, kFieldZ};
  const float px[2] = {1, 0}, nx[2] = {-1, 0}, pz[2] = {0, 1}, nz[2] = {0, -1};
  return {MakeWall(c00, c01, px), MakeWall(c10, c11, nx), MakeWall(c00, c10, pz), MakeWall(c01, c11, nz)};
}

// A closed box centred on the origin, front faces outward.
TriangleMesh MakeFlipperBox() {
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
float FlipperSide(int k) { return kPivots[k][0] < 37 ? 1.0f : -1.0f; }

// Angular velocity about +y that turns the free end toward +z (first quarter
// second of every half second) or back toward -z.
float MotorSpeed(int k, double t) {
  const bool forward = std::fmod(t, 0.5) < 0.25;
  // A positive turn about +y carries +x toward -z.
  const float toward_plus_z = -20.0f * FlipperSide(k);
  return forward ? toward_plus_z : -toward_plus_z;
}

struct BallStart {
  float x, y, z, vx, vy, vz;
};

BallStart BallStartOf(int k, int n) {
  return {8 + 58 * static_cast<float>((k * 7) % n) / n, 2.2f, 85 + 55 * static_cast<float>(k) / n,
          40 * std::sin(static_cast<float>(k)), 0, -20 - 8 * static_cast<float>(k % 5)};
}

struct BallState {
  double x, y, z, vx, vy, vz, wx, wy, wz;
};

struct Result {
  std::vector<double> micros;  // per timed step
  uint64_t checksum = 0;       // of our final ball states: a faster build must not change it
  double collide_share = -1, solve_share = -1;
  int inside = 0;
  double energy = 0;
};

void Finish(Result& r, const std::vector<BallState>& balls) {
  for (const BallState& b : balls) {
    if (b.x > 0 && b.x < kFieldX && b.z > 0 && b.z < kFieldZ && b.y > -4) ++r.inside;
    r.energy += 0.5 * kBallMass * (b.vx * b.vx + b.vy * b.vy + b.vz * b.vz) +
                0.5 * kBallInertia * (b.wx * b.wx + b.wy * b.wy + b.wz * b.wz);
  }
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// --- our engine ---

enum Material : uint32_t { kMatBall = 0, kMatField = 1, kMatWall = 2, kMatFlipper = 3 };

c_mesh* OurMesh(const TriangleMesh& m) {
  auto* mesh = new c_mesh();
  mesh->set_vertices(m.vertices.data(), m.vertex_count(), 12);
  mesh->set_triangles(m.indices.data(), m.triangle_count(), 12);
  mesh->build();
  return mesh;
}

Result RunOurs(int n) {
  c_simulation_context ctx;
  c_dynamic_system* world = ctx.create_world();
  c_geom_handler* handler = ctx.create_geom_handler();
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
  std::vector<c_joint_hinge*> hinges;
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

  std::vector<c_body*> balls;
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

  Result r;
  r.micros.reserve(kTimed);
  double collide = 0, solve = 0, all = 0;
  for (int i = 0; i < kWarmUp + kTimed; ++i) {
    const double t = i * static_cast<double>(kStep);
    const auto start = std::chrono::steady_clock::now();
    // The motor's sign: the hinge turns body 2 against body 1 about the axis.
    for (int k = 0; k < 4; ++k) hinges[k]->set_motor_velocity(-MotorSpeed(k, t));
    ctx.step_profiled();
    const auto end = std::chrono::steady_clock::now();
    if (i < kWarmUp) continue;
    r.micros.push_back(Seconds(start, end) * 1e6);
    collide += ctx.timings_ms[step_timer_update] + ctx.timings_ms[step_timer_collide] +
               ctx.timings_ms[step_timer_correction_update] + ctx.timings_ms[step_timer_correction_collide];
    solve += ctx.timings_ms[step_timer_solve] + ctx.timings_ms[step_timer_correction];
    all += ctx.timings_ms[step_timer_all];
  }
  r.collide_share = collide / all;
  r.solve_share = solve / all;
  std::vector<BallState> states;
  for (const c_body* b : balls) {
    states.push_back({b->position.x, b->position.y, b->position.z, b->linear_velocity.x, b->linear_velocity.y,
                      b->linear_velocity.z, b->angular_velocity.x, b->angular_velocity.y, b->angular_velocity.z});
  }
  uint64_t hash = 1469598103934665603ull;
  for (const c_body* b : balls) {
    for (const float f : {b->position.x, b->position.y, b->position.z, b->linear_velocity.x, b->linear_velocity.y,
                          b->linear_velocity.z, b->angular_velocity.x, b->angular_velocity.y, b->angular_velocity.z}) {
      uint32_t bits = 0;
      std::memcpy(&bits, &f, sizeof bits);
      hash = (hash ^ bits) * 1099511628211ull;
    }
  }
  r.checksum = hash;
  Finish(r, states);
  return r;
}

// --- ODE ---

struct OdeScene {
  dWorldID world = nullptr;
  dSpaceID space = nullptr;
  dJointGroupID contacts = nullptr;
  std::vector<dTriMeshDataID> mesh_data;
  std::vector<TriangleMesh> meshes;  // ODE reads them in place
  double collide_seconds = 0;
};

struct GeomInfo {
  int kind;  // 0 ball, 1 field, 2 wall, 3 flipper
};
GeomInfo g_infos[4] = {{0}, {1}, {2}, {3}};

Surface SurfaceOf(int a, int b) {
  const int other = a == 0 ? b : a;
  switch (other) {
    case 0: return kBallBall;
    case 1: return kBallField;
    case 2: return kBallWall;
    default: return kBallFlipper;
  }
}

void NearCallback(void* data, dGeomID a, dGeomID b) {
  auto* scene = static_cast<OdeScene*>(data);
  const dBodyID ba = dGeomGetBody(a), bb = dGeomGetBody(b);
  if (ba != nullptr && bb != nullptr && dAreConnected(ba, bb)) return;
  constexpr int kMax = 8;
  dContact contact[kMax];
  const int count = dCollide(a, b, kMax, &contact[0].geom, sizeof(dContact));
  if (count == 0) return;
  const Surface s = SurfaceOf(static_cast<GeomInfo*>(dGeomGetData(a))->kind,
                              static_cast<GeomInfo*>(dGeomGetData(b))->kind);
  for (int i = 0; i < count; ++i) {
    contact[i].surface.mode = dContactBounce | dContactApprox1;
    contact[i].surface.mu = s.friction;
    contact[i].surface.bounce = s.restitution;
    contact[i].surface.bounce_vel = 0.01;
    const dJointID j = dJointCreateContact(scene->world, scene->contacts, &contact[i]);
    dJointAttach(j, ba, bb);
  }
}

dGeomID OdeMesh(OdeScene& scene, const TriangleMesh& m, int kind) {
  scene.meshes.push_back(m);
  const TriangleMesh& kept = scene.meshes.back();
  dTriMeshDataID data = dGeomTriMeshDataCreate();
  dGeomTriMeshDataBuildSingle(data, kept.vertices.data(), 12, static_cast<int>(kept.vertex_count()),
                              kept.indices.data(), static_cast<int>(kept.indices.size()), 12);
  scene.mesh_data.push_back(data);
  dGeomID g = dCreateTriMesh(scene.space, data, nullptr, nullptr, nullptr);
  dGeomSetData(g, &g_infos[kind]);
  dGeomSetCategoryBits(g, 1);
  dGeomSetCollideBits(g, 2);
  return g;
}

Result RunOde(int n) {
  OdeScene scene;
  scene.meshes.reserve(16);
  scene.world = dWorldCreate();
  scene.space = dHashSpaceCreate(nullptr);
  scene.contacts = dJointGroupCreate(0);
  dWorldSetGravity(scene.world, kGravity.x, kGravity.y, kGravity.z);
  dWorldSetQuickStepNumIterations(scene.world, 10);

  OdeMesh(scene, MakeField(), 1);
  for (const TriangleMesh& wall : MakeWalls()) OdeMesh(scene, wall, 2);

  const TriangleMesh box = MakeFlipperBox();
  std::vector<dJointID> hinges;
  for (int k = 0; k < 4; ++k) {
    dBodyID anchor = dBodyCreate(scene.world);
    dBodySetKinematic(anchor);
    dBodySetPosition(anchor, kPivots[k][0], kPivots[k][1], kPivots[k][2]);
    dBodyID flipper = dBodyCreate(scene.world);
    dMass mass;
    dMassSetParameters(&mass, kFlipperMass, 0, 0, 0, kFlipperInertia, kFlipperInertia, kFlipperInertia, 0, 0, 0);
    dBodySetMass(flipper, &mass);
    dBodySetPosition(flipper, kPivots[k][0] + 5.5 * FlipperSide(k), kPivots[k][1], kPivots[k][2]);
    dGeomID g = OdeMesh(scene, box, 3);
    dGeomSetBody(g, flipper);
    dJointID hinge = dJointCreateHinge(scene.world, nullptr);
    dJointAttach(hinge, flipper, anchor);
    dJointSetHingeAnchor(hinge, kPivots[k][0], kPivots[k][1], kPivots[k][2]);
    dJointSetHingeAxis(hinge, 0, 1, 0);
    dJointSetHingeParam(hinge, dParamLoStop, -0.5);
    dJointSetHingeParam(hinge, dParamHiStop, 0.5);
    dJointSetHingeParam(hinge, dParamFMax, 5000);
    hinges.push_back(hinge);
  }

  std::vector<dBodyID> balls;
  for (int k = 0; k < n; ++k) {
    const BallStart s = BallStartOf(k, n);
    dBodyID ball = dBodyCreate(scene.world);
    dMass mass;
    dMassSetParameters(&mass, kBallMass, 0, 0, 0, kBallInertia, kBallInertia, kBallInertia, 0, 0, 0);
    dBodySetMass(ball, &mass);
    dBodySetPosition(ball, s.x, s.y, s.z);
    dBodySetLinearVel(ball, s.vx, s.vy, s.vz);
    dGeomID g = dCreateSphere(scene.space, kBallRadius);
    dGeomSetData(g, &g_infos[0]);
    dGeomSetCategoryBits(g, 2);
    dGeomSetCollideBits(g, 3);
    dGeomSetBody(g, ball);
    balls.push_back(ball);
  }

  Result r;
  r.micros.reserve(kTimed);
  double collide = 0, all = 0;
  for (int i = 0; i < kWarmUp + kTimed; ++i) {
    const double t = i * static_cast<double>(kStep);
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < 4; ++k) dJointSetHingeParam(hinges[k], dParamVel, MotorSpeed(k, t));
    dSpaceCollide(scene.space, &scene, &NearCallback);
    const auto collided = std::chrono::steady_clock::now();
    dWorldQuickStep(scene.world, kStep);
    dJointGroupEmpty(scene.contacts);
    const auto end = std::chrono::steady_clock::now();
    if (i < kWarmUp) continue;
    r.micros.push_back(Seconds(start, end) * 1e6);
    collide += Seconds(start, collided);
    all += Seconds(start, end);
  }
  r.collide_share = collide / all;
  r.solve_share = 1 - r.collide_share;
  std::vector<BallState> states;
  for (dBodyID b : balls) {
    const dReal* p = dBodyGetPosition(b);
    const dReal* v = dBodyGetLinearVel(b);
    const dReal* w = dBodyGetAngularVel(b);
    states.push_back({p[0], p[1], p[2], v[0], v[1], v[2], w[0], w[1], w[2]});
  }
  Finish(r, states);

  dJointGroupDestroy(scene.contacts);
  dSpaceDestroy(scene.space);
  dWorldDestroy(scene.world);
  for (dTriMeshDataID d : scene.mesh_data) dGeomTriMeshDataDestroy(d);
  return r;
}

// --- report ---

struct Stats {
  double mean, median, p99;
};

Stats StatsOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  const size_t p99 = std::min(v.size() - 1, static_cast<size_t>(std::ceil(0.99 * static_cast<double>(v.size()))) - 1);
  return {sum / static_cast<double>(v.size()), v[v.size() / 2], v[p99]};
}

void Report(const char* name, int n, const Result& r) {
  const Stats s = StatsOf(r.micros);
  std::printf("  %-5s %2d balls: mean %8.1f us  median %8.1f us  p99 %8.1f us  collide %3.0f%%  solve %3.0f%%  "
              "inside %2d/%d  kinetic energy %.1f\n",
              name, n, s.mean, s.median, s.p99, 100 * r.collide_share, 100 * r.solve_share, r.inside, n, r.energy);
}

}  // namespace

int main() {
  dInitODE2(0);
  std::printf("playfield scene: %d warm-up and %d timed steps of %.6f s\n", kWarmUp, kTimed,
              static_cast<double>(kStep));
  // ZQV_BENCH_BALLS=8 or 32 runs one scene; ZQV_BENCH_ONLY=ours skips ODE (for profiling).
  const char* only_balls = std::getenv("ZQV_BENCH_BALLS");
  const char* only_engine = std::getenv("ZQV_BENCH_ONLY");
  const bool ours_only = only_engine != nullptr && std::strcmp(only_engine, "ours") == 0;
  for (int n : {8, 32}) {
    if (only_balls != nullptr && std::atoi(only_balls) != n) continue;
    const Result ours = RunOurs(n);
    if (ours_only) {
      Report("ours", n, ours);
      std::printf("  (our state checksum %016llx)\n", static_cast<unsigned long long>(ours.checksum));
      continue;
    }
    const Result ode = RunOde(n);
    Report("ours", n, ours);
    Report("ode", n, ode);
    const Stats a = StatsOf(ours.micros), b = StatsOf(ode.micros);
    std::printf("  ratio ours/ode %2d balls: mean %.2fx  median %.2fx  p99 %.2fx  (our state checksum %016llx)\n", n,
                a.mean / b.mean, a.median / b.median, a.p99 / b.p99, static_cast<unsigned long long>(ours.checksum));
  }
  dCloseODE();
  return 0;
}
