// The artwork editor's live drawing: 60 polygons of the playfield group
// queued into a draw-query list with their per-draw shader values, against
// the same fill objects drawn directly with one shader and one set of
// values. Run both in one run (under xvfb-run) and compare the times; the
// live draw with a draw per border is the plain path beside the batched one,
// and the live draw of polygons that move every frame is the batch's worst
// case (its buffers are filled and sent again each frame).
#include <memory>

#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/internal/group_draw.h"
#include "effects/draw_query_list.h"
#include "gl_bench_support.h"
#include "math/matrix.h"
#include "model/device_hooks.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {
namespace {

const char* kSquare = R"(<svg><curve>
  <point value="M"/><point value="0"/><point value="0"/><point value="L"/><point value="100"/><point value="0"/>
  <point value="L"/><point value="100"/><point value="100"/><point value="L"/><point value="0"/><point value="100"/>
  <point value="Z"/></curve></svg>)";

void RegisterSource(const std::string& file) {
  std::ifstream in(std::string(ZQV_SOURCE_DIR) + "/content/" + file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  cFileMan_MemData::RegisterCopy(file, text.str());
}

struct ArtworkScene {
  bench2d::GLKernel gl{256, 256};
  std::unique_ptr<cManObject> objects;
  std::unique_ptr<cEditor2> editor;
  bool ready = false;

  ArtworkScene() {
    if (!gl.ready) return;
    cXKernel* kernel = GetKernel();
    objects = std::make_unique<cManObject>();
    kernel->m_manObject = objects.get();
    InstallObjectDeviceHooks(kernel->m_d3d);
    RegisterSource("shader/editorcommon/linecol3d.cxsh");
    cFileMan_MemData::RegisterCopy("object/artwork/txedit/shapes/square.sv", kSquare);
    kernel->m_manShader->GetShader("shader/editorcommon/", "linecol3d", 0);
    kernel->m_manTexture->Create("rtg_mask_tx", 1, 4, 4, 1);
    kernel->m_manTexture->Create("rtg_mask2_tx", 1, 4, 4, 1);
    editor = std::make_unique<cEditor2>("none", "none");
    editor->paints["shape"] = {"shapes", {"square"}};
    editor->polyGroups["0"].polys.clear();
    for (int32_t k = 0; k < 60; ++k) {
      sArtworkPoly poly = NewArtworkPoly();
      poly.position = {static_cast<float>(k % 10) * 3.0f - 15.0f, 0, static_cast<float>(k / 10) * 3.0f - 9.0f};
      poly.color = 0xFF000000u | static_cast<uint32_t>(k * 4000);
      poly.layer = k % 5;
      editor->polyGroups["0"].polys.push_back(poly);
    }
    ready = true;
  }
  ~ArtworkScene() {
    editor.reset();
    cXKernel* kernel = GetKernel();
    kernel->m_manObject = nullptr;
  }
};

// Made once and never torn down: the process-wide buffer lists its meshes
// leave go before a static scene would.
ArtworkScene& Scene() {
  static auto* scene = new ArtworkScene();
  return *scene;
}

// batched 1: each layer's borders in one draw; 0: a draw per border.
// moving: every polygon moves each frame, so no layer's border batch can be
// kept from the frame before.
void LiveGroup(benchmark::State& state, uint8_t batched, bool moving = false) {
  ArtworkScene& scene = Scene();
  if (!scene.ready) {
    state.SkipWithError("no display");
    return;
  }
  cXKernel* kernel = GetKernel();
  cDrawQueryList list(nullptr);
  scene.editor->groupDraw().setBatchLiveBorders(batched != 0);
  float step = 0.001f;
  for (auto _ : state) {
    if (moving) {
      for (sArtworkPoly& poly : scene.editor->polyGroups["0"].polys) poly.position.x += step;
      step = -step;
    }
    kernel->m_d3d->BeginScene(0);
    scene.objects->SetDrawQueryList(&list);
    scene.editor->drawGroup(1, nullptr, nullptr, "0", 0, 0);
    scene.objects->SetDrawQueryList(nullptr);
    list.Render(true);
    scene.editor->resetDrawRecords();
    glFinish();
    kernel->m_d3d->EndScene();
  }
  scene.editor->groupDraw().setBatchLiveBorders(true);
}

void BM_LiveGroupThroughDrawList(benchmark::State& state) { LiveGroup(state, 1); }
BENCHMARK(BM_LiveGroupThroughDrawList)->Unit(benchmark::kMicrosecond);

void BM_LiveGroupPolygonsMoving(benchmark::State& state) { LiveGroup(state, 1, true); }
BENCHMARK(BM_LiveGroupPolygonsMoving)->Unit(benchmark::kMicrosecond);

void BM_LiveGroupBorderPerDraw(benchmark::State& state) { LiveGroup(state, 0); }
// The same polygons without their borders: what the borders cost.
void BM_LiveGroupWithoutBorders(benchmark::State& state) {
  for (sArtworkPoly& poly : Scene().editor->polyGroups["0"].polys) poly.hasBorder = 0;
  LiveGroup(state, 1);
  for (sArtworkPoly& poly : Scene().editor->polyGroups["0"].polys) poly.hasBorder = 1;
}
BENCHMARK(BM_LiveGroupWithoutBorders)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveGroupBorderPerDraw)->Unit(benchmark::kMicrosecond);

void BM_SameFillsDrawnDirectly(benchmark::State& state) {
  ArtworkScene& scene = Scene();
  if (!scene.ready) {
    state.SkipWithError("no display");
    return;
  }
  cXKernel* kernel = GetKernel();
  // The objects the live draw built, one shader and one set of values.
  scene.editor->drawGroup(0, "linecol3d", "linecol3d", "0", 1, 0);
  cObjectEntry* fill = scene.objects->Lookup("poly0");
  cShader* shader = kernel->m_manShader->Lookup("linecol3d");
  if (fill == nullptr || shader == nullptr) {
    state.SkipWithError("no fill");
    return;
  }
  scene.editor->setDrawUniformFloat4(-1, "linecol3d", "lineColor5", VECTOR4{1, 0, 0, 1});
  fill->GetFirstMesh()->SetTexture(1, kernel->m_manTexture->Lookup("rtg_mask_tx"));
  fill->GetFirstMesh()->SetTexture(2, kernel->m_manTexture->Lookup("rtg_mask2_tx"));
  for (auto _ : state) {
    kernel->m_d3d->BeginScene(0);
    kernel->m_manShader->SetOverride(shader);
    for (const sArtworkPoly& poly : scene.editor->polyGroups["0"].polys) {
      MATRIX4 m;
      MatrixTranslation(&m, poly.position.x, 108.04f, poly.position.z);
      fill->SetMatrix(m);
      fill->Render();
    }
    kernel->m_manShader->SetOverride(nullptr);
    glFinish();
    kernel->m_d3d->EndScene();
  }
}
BENCHMARK(BM_SameFillsDrawnDirectly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zqv

BENCHMARK_MAIN();
