// The playfield scene (playfield_scene.md) built from the game's own
// physics objects and stepped as a table steps it, beside the same scene
// stepped by the engine alone: microseconds per substep of both, and their
// ratio, for 8 and 32 balls.
//
// The game's scene: the field and the walls are static XPhysis_Mesh objects
// over meshes made in code; the four flippers are meshes of shape codes 4
// and 5 on hinges, kicked through kickFlippers in the scene's rhythm; the
// balls are XPhysis_Ball objects with ball helpers; a detector callback
// that does nothing is installed; XPhysis::update runs 1/60 s frames of six
// substeps. Run by hand; built with the tree but never run as a test.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "playfield_scene.h"
#include "tablephy/mesh_link.h"
#include "tablephy/physics_registry.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace {

using namespace zqv;
using playfield::TriangleMesh;

constexpr int kFrameSubsteps = 6;
constexpr float kFrame = 1.0f / 60.0f;

// A mesh over new buffers holding the triangles, under an entry of its own.
struct CodeMesh {
  std::unique_ptr<cObjectEntry> entry = std::make_unique<cObjectEntry>();
  cMesh* mesh = nullptr;

  CodeMesh(const TriangleMesh& source, const char* name, int32_t device, int32_t physics, const char* material) {
    mesh = new cMesh(entry.get(), 0);
    entry->SetFirstMesh(mesh);
    auto* vertices = new cVertexBuffer(GetKernel(), static_cast<int32_t>(source.vertex_count()), 2);
    auto* indices = new cIndexBuffer(GetKernel(), static_cast<int32_t>(source.indices.size()), 2);
    GFXVertexBuffer* v = vertices->LockElements(BUFFER_LOCK_WRITE);
    for (uint32_t i = 0; i < source.vertex_count(); ++i) {
      v[i] = GFXVertexBuffer{};
      v[i].x = source.vertices[3 * i];
      v[i].y = source.vertices[3 * i + 1];
      v[i].z = source.vertices[3 * i + 2];
    }
    vertices->Unlock();
    unsigned int* t = indices->LockElements(BUFFER_LOCK_WRITE);
    std::copy(source.indices.begin(), source.indices.end(), t);
    indices->Unlock();
    mesh->SetBuffers(new cDrawBuffer(GetKernel(), vertices, indices));
    mesh->ComputeBoundingBox();
    mesh->Name = name;
    mesh->l_pPhySettings.Device = device;
    mesh->l_pPhySettings.Physics = physics;
    mesh->l_pPhySettings.Material = material;
  }
};

TriangleMesh Merged(const std::vector<TriangleMesh>& parts) {
  TriangleMesh all;
  for (const TriangleMesh& part : parts) {
    const uint32_t base = all.vertex_count();
    all.vertices.insert(all.vertices.end(), part.vertices.begin(), part.vertices.end());
    for (uint32_t index : part.indices) all.indices.push_back(base + index);
  }
  return all;
}

// The flipper box with its pivot at the origin, reaching along +x or -x.
TriangleMesh FlipperFromPivot(float side) {
  TriangleMesh box = playfield::MakeFlipperBox();
  for (size_t i = 0; i < box.vertices.size(); i += 3) box.vertices[i] += 5.5f * side;
  return box;
}

class NothingDetector : public i_detector_callback_template {};

// The scene from the game's objects. Surfaces: each material's own values
// are chosen so that the engine's mixing (geometric means) gives the
// scene's pairs exactly.
struct GameScene {
  std::vector<std::unique_ptr<CodeMesh>> meshes;  // after the world: they go first
  std::unique_ptr<XPhysis> world;
  NothingDetector detector;
  std::vector<XPhysis_Ball*> balls;
  int frames = 0;

  explicit GameScene(int n) {
    RegisterTablePhysics();
    world = std::make_unique<XPhysis>();
    world->setSubsteps(kFrameSubsteps);
    world->setTimeScale(1.2);
    world->setGravity(playfield::kGravity);
    world->setDetectorConversion(1);
    world->setDetectorCallback(&detector);
    const auto material = [&](const char* name, float friction, float restitution) {
      sPhysicsMaterial& m = world->getMaterial(name);
      m.setFriction(friction);
      m.setRestitution(restitution);
    };
    // ball x ball = 0.1, 0.9; ball x field = 0.3, 0.4; wall 0.2, 0.6; flipper 0.4, 0.5.
    material("golyo", 0.1f, 0.9f);
    material("lap", 0.9f, 0.16f / 0.9f);
    material("fem", 0.4f, 0.36f / 0.9f);
    material("wood", 1.6f, 0.25f / 0.9f);
    world->refreshMaterials();

    add(std::make_unique<CodeMesh>(playfield::MakeField(), "field", 0, 0, "lap"));
    add(std::make_unique<CodeMesh>(Merged(playfield::MakeWalls()), "walls", 0, 0, "fem"));
    for (int k = 0; k < 4; ++k) {
      const float side = playfield::FlipperSide(k);
      auto flipper = std::make_unique<CodeMesh>(FlipperFromPivot(side), side > 0 ? "flipper_left" : "flipper_right",
                                                side > 0 ? 4 : 5, 1, "wood");
      sMeshSettings& s = flipper->mesh->l_pPhySettings;
      s.Mass = playfield::kFlipperMass;
      s.Limit = 1;
      s.Min = 0;
      s.Max = 57.29578f;  // one radian of sweep, as the scene's stops allow
      MATRIX4 at;
      MatrixTranslation(&at, playfield::kPivots[k][0], playfield::kPivots[k][1], playfield::kPivots[k][2]);
      flipper->mesh->SetLocalMatrix(at);
      add(std::move(flipper));
    }
    BPhysis_Registry* registry = world->getRegistry();
    for (const auto& record : registry->getLeftFlippers()) record->mode = 1;
    for (const auto& record : registry->getRightFlippers()) record->mode = 1;

    for (int k = 0; k < n; ++k) {
      const playfield::BallStart s = playfield::BallStartOf(k, n);
      auto* ball = new XPhysis_Ball(world.get(), "ball" + std::to_string(k), PHY_OBJECT_DYNAMICS);
      ball->setPosition({s.x, s.y, s.z});
      ball->setLinearVelocity({s.vx, s.vy, s.vz});
      registry->addBallHelper(ball);
      balls.push_back(ball);
    }
  }
  ~GameScene() { world.reset(); }

  void add(std::unique_ptr<CodeMesh> mesh) {
    mesh->mesh->RecreatePhysics(world.get());
    meshes.push_back(std::move(mesh));
  }

  // One frame: the flipper keys held for the first quarter of every half
  // second of simulated time, then six substeps.
  void Frame() {
    const double t = frames * kFrameSubsteps * static_cast<double>(playfield::kStep);
    if (std::fmod(t, 0.5) < 0.25) {
      world->getRegistry()->kickFlippers(0);
      world->getRegistry()->kickFlippers(1);
    }
    world->update(kFrame);
    ++frames;
  }

  int Inside() const {
    int inside = 0;
    for (XPhysis_Ball* ball : balls) {
      VECTOR3 p{0, 0, 0};
      ball->getPosition(p);
      if (p.x > 0 && p.x < playfield::kFieldX && p.z > 0 && p.z < playfield::kFieldZ && p.y > -4) ++inside;
    }
    return inside;
  }
};

// The thread's own CPU time: a busy machine's other work does not count.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Microseconds per engine step of the scene stepped by the engine alone.
double RunEngine(int n) {
  playfield::OurScene scene(n, true);
  for (int i = 0; i < playfield::kWarmUp; ++i) scene.Step(i);
  const double start = ThreadSeconds();
  for (int i = playfield::kWarmUp; i < playfield::kWarmUp + playfield::kTimed; ++i) scene.Step(i);
  return (ThreadSeconds() - start) * 1e6 / playfield::kTimed;
}

// Microseconds per substep of the game's scene, and the balls left inside.
double RunGame(int n, int& inside) {
  GameScene scene(n);
  const int warmUp = playfield::kWarmUp / kFrameSubsteps;
  const int timed = playfield::kTimed / kFrameSubsteps;
  int substeps = 0;
  for (int i = 0; i < warmUp; ++i) scene.Frame();
  const double start = ThreadSeconds();
  for (int i = 0; i < timed; ++i) {
    scene.Frame();
    substeps += scene.world->getStepsThisCall();
  }
  const double micros = (ThreadSeconds() - start) * 1e6 / substeps;
  inside = scene.Inside();
  return micros;
}

}  // namespace

int main() {
  // ZQV_BENCH_BALLS=8 (or 32) runs one count; ZQV_BENCH_ONLY=game (or
  // engine) one side, for profiling.
  const char* only = std::getenv("ZQV_BENCH_BALLS");
  const char* side = std::getenv("ZQV_BENCH_ONLY");
  const bool runEngine = side == nullptr || std::string(side) == "engine";
  const bool runGame = side == nullptr || std::string(side) == "game";
  for (int n : {8, 32}) {
    if (only != nullptr && std::atoi(only) != n) continue;
    // The best of five runs of each, alternating, against a busy machine.
    // The engine alone runs while no game world exists (that world
    // installs its contact hook).
    double engine = 1e30, game = 1e30;
    int inside = 0;
    for (int run = 0; run < 5; ++run) {
      if (runEngine) engine = std::min(engine, RunEngine(n));
      if (runGame) game = std::min(game, RunGame(n, inside));
    }
    std::printf("%2d balls: game %.2f us/substep (%d inside), engine alone %.2f us/step, ratio %.3f\n", n, game, inside,
                engine, game / engine);
  }
  return 0;
}
