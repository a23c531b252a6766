// The playfield scene (playfield_scene.md) stepped by our engine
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
#include "playfield_scene.h"

using namespace zqv;

namespace {

using namespace zqv::phy;

using namespace playfield;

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

Result RunOurs(int n, bool fast_path) {
  playfield::OurScene scene(n, fast_path);
  c_simulation_context& ctx = scene.ctx;
  Result r;
  r.micros.reserve(kTimed);
  double collide = 0, solve = 0, all = 0;
  for (int i = 0; i < kWarmUp + kTimed; ++i) {
    const auto start = std::chrono::steady_clock::now();
    scene.Step(i);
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
  for (const c_body* b : scene.balls) {
    states.push_back({b->position.x, b->position.y, b->position.z, b->linear_velocity.x, b->linear_velocity.y,
                      b->linear_velocity.z, b->angular_velocity.x, b->angular_velocity.y, b->angular_velocity.z});
  }
  r.checksum = scene.Checksum();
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
  const Surface s =
      SurfaceOf(static_cast<GeomInfo*>(dGeomGetData(a))->kind, static_cast<GeomInfo*>(dGeomGetData(b))->kind);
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
  std::printf(
      "  %-5s %2d balls: mean %8.1f us  median %8.1f us  p99 %8.1f us  collide %3.0f%%  solve %3.0f%%  "
      "inside %2d/%d  kinetic energy %.1f\n",
      name, n, s.mean, s.median, s.p99, 100 * r.collide_share, 100 * r.solve_share, r.inside, n, r.energy);
}

}  // namespace

int main() {
  dInitODE2(0);
  std::printf("playfield scene: %d warm-up and %d timed steps of %.6f s\n", kWarmUp, kTimed,
              static_cast<double>(kStep));
  // ZQV_BENCH_BALLS=8 or 32 runs one scene; ZQV_BENCH_ONLY=ours skips ODE (for profiling);
  // ZQV_BENCH_PATH=reference steps our engine on its reference path.
  const char* only_balls = std::getenv("ZQV_BENCH_BALLS");
  const char* only_engine = std::getenv("ZQV_BENCH_ONLY");
  const char* path = std::getenv("ZQV_BENCH_PATH");
  const bool ours_only = only_engine != nullptr && std::strcmp(only_engine, "ours") == 0;
  const bool fast_path = kFastPathBuilt && !(path != nullptr && std::strcmp(path, "reference") == 0);
  std::printf("our engine on its %s path\n", fast_path ? "fast" : "reference");
  for (int n : {8, 32}) {
    if (only_balls != nullptr && std::atoi(only_balls) != n) continue;
    const Result ours = RunOurs(n, fast_path);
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
