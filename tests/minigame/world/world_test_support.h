// The world renderer's test kit: a model reader that makes flat quads for
// the models a test declares, a draw list that records what was drawn and
// where, and a kernel with an object manager (no GL: meshes only queue
// their draws while a draw list is set).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../minigame_scope.h"
#include "draw2d/draw2d_test_support.h"
#include "gfx/camera_manager.h"
#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "minigame/state/ant_menu.h"
#include "minigame/world/jzvrender.h"
#include "model/mesh.h"
#include "model/mesh_draw_seams.h"
#include "model/model_reader.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv::worldtest {

// A mesh of a declared model: a quad spanning x0..x1 at depth z.
struct QuadSpec {
  std::string name;
  float x0 = 0;
  float x1 = 1;
  float z = 0;
};

class QuadModelReader : public iModelReader {
 public:
  int32_t Load(cObjectEntry* entry, const std::string& folder, const std::string& name, int32_t) override {
    auto found = models.find(folder + name);
    loads.push_back(folder + name);
    if (found == models.end()) return 0;
    for (const QuadSpec& spec : found->second) entry->AddMesh(spec.name, Quad(spec));
    return 1;
  }
  static cDrawBuffer* Quad(const QuadSpec& spec) {
    cXKernel* kernel = GetKernel();
    auto* vb = new cVertexBuffer(kernel, 4, 2);
    auto* ib = new cIndexBuffer(kernel, 6, 2);
    auto* v = static_cast<GFXVertexBuffer*>(vb->Lock(BUFFER_LOCK_WRITE));
    const float xs[4] = {spec.x0, spec.x1, spec.x1, spec.x0};
    const float ys[4] = {0, 0, 1, 1};
    for (int32_t i = 0; i < 4; ++i) {
      v[i] = GFXVertexBuffer{};
      v[i].x = xs[i];
      v[i].y = ys[i];
      v[i].z = spec.z;
      v[i].ny = 1;
    }
    vb->Unlock();
    auto* idx = static_cast<uint32_t*>(ib->Lock(BUFFER_LOCK_WRITE));
    const uint32_t order[6] = {0, 1, 2, 0, 2, 3};
    for (int32_t i = 0; i < 6; ++i) idx[i] = order[i];
    ib->Unlock();
    return new cDrawBuffer(kernel, vb, ib);
  }
  void Add(const std::string& folder, const std::string& name, std::vector<QuadSpec> meshes = {{"m", 0, 100, 0}}) {
    models[folder + name] = std::move(meshes);
  }

  std::map<std::string, std::vector<QuadSpec>> models;
  std::vector<std::string> loads;
};

// Records each queued mesh draw with the x of its model matrix.
struct RecordingDrawList : iMeshDrawList {
  struct Draw {
    cMesh* mesh;
    float x;
  };
  void AddMesh(cMesh* mesh) override { draws.push_back({mesh, mesh->GetMatrixPtr()->m[12]}); }
  std::vector<float> XsOf(const std::string& name) const {
    std::vector<float> xs;
    for (const Draw& d : draws) {
      if (d.mesh->Name == name) xs.push_back(d.x);
    }
    return xs;
  }
  std::vector<Draw> draws;
};

struct WorldFixture : testing::Test {
  void SetUp() override {
    kernel = GetKernel();
    kernel->m_manObject = new cManObject();
    kernel->m_manCamera = new cManCamera(kernel);
    previousReader = GetModelReader();
    SetModelReader(&reader);
    savedMode = modeSettings();
    modeSettings().worldDetailPercent = 100;
    renderer = std::make_unique<jzvrender>();
  }
  void TearDown() override {
    renderer.reset();
    kernel->m_manObject->SetDrawQueryList(nullptr);
    delete kernel->m_manObject;
    kernel->m_manObject = nullptr;
    delete kernel->m_manCamera;
    kernel->m_manCamera = nullptr;
    SetModelReader(previousReader);
    modeSettings() = savedMode;
  }
  cManObject* Objects() const { return kernel->m_manObject; }
  // The x extent of a loaded model's first mesh.
  float WidthOf(const std::string& model) {
    cObjectEntry* entry = Objects()->Lookup(model);
    if (entry == nullptr || entry->GetFirstMesh() == nullptr) return -1;
    VECTOR3 low;
    VECTOR3 high;
    entry->GetFirstMesh()->GetMinMax(&low, &high);
    return high.x - low.x;
  }

  cXKernel* kernel = nullptr;
  QuadModelReader reader;
  iModelReader* previousReader = nullptr;
  MinigameModeSettings savedMode;
  test2d::MemoryFiles files;
  testsupport::MinigameScope scope;  // the scene a test sets is the current minigame's
  std::unique_ptr<jzvrender> renderer;
};

}  // namespace zqv::worldtest
