// Ray-shadow bakes with the game's "shrender" and "shrender2" under Xvfb.
#include <memory>
#include <vector>

#include "draw2d/draw2d_gl_support.h"  // first: brings in GLEW
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture_manager.h"
#include "minigame/render/ray_shadow.h"
#include "model/mesh.h"
#include "model/mesh_draw_seams.h"
#include "model/object_manager.h"

namespace zqv {
namespace ray_shadow_gl {

void placeVertex(GFXVertexBuffer* v, float w, float d, const VECTOR3& p, const VECTOR3& s) {
  v->x = p.x * s.x;
  v->y = p.y * s.y;
  v->z = p.z * s.z;
  v->u = p.x / (w - 1);
  v->v = p.z / (d - 1);
}

// A wall in the plane x = 0: 4 high, 30 deep.
void wallVertex(GFXVertexBuffer* v, float, float, const VECTOR3& p, const VECTOR3&) {
  v->x = 0.0f;
  v->y = p.z * 4.0f;
  v->z = p.x * 30.0f;
}

// Counts the meshes the bake asks to draw instead of drawing them.
struct DrawCounter : iMeshDrawList {
  void AddMesh(cMesh*) override { ++draws; }
  int draws = 0;
};

struct RayShadowGL : test2d::Draw2DGL {
  void SetUp() override {
    Draw2DGL::SetUp();
    for (const char* name : {"shrender", "shrender2"})
      files.Add(std::string("shader/") + name + ".cxsh",
                test2d::ReadSourceFile(std::string("content/shader/") + name + ".cxsh"));
    kernel->m_manObject = objects.get();
  }
  void TearDown() override {
    kernel->m_manObject = nullptr;
    objects.reset();
    Draw2DGL::TearDown();
  }

  // 30 x 30 samples, flat with a low ridge along row 5, in three segments.
  std::unique_ptr<cRayShadow> Terrain() {
    std::vector<float> heights(900, 0.0f);
    for (int32_t c = 0; c < 30; ++c) heights[static_cast<size_t>(5 * 30 + c)] = 0.3f;
    auto ray = std::make_unique<cRayShadow>(1);
    ray->lazyTargets = 1;
    ray->spacing = {0.5f, 1.0f, 1.0f};
    ray->build(heights.data(), 30.0f, 30.0f, 10, placeVertex);
    return ray;
  }
  cMesh* Wall() {
    cObjectEntry* model = objects->Create("wall", 0);
    const float h[4] = {0, 0, 0, 0};
    return model->AddTerrainGrid(h, 2.0f, 2.0f, VECTOR3{1, 1, 1}, wallVertex);
  }
  std::vector<uint8_t> ReadSegment(cRayShadow& ray, int32_t n) {
    Device()->SetRenderTarget(ray.segmentTargets[static_cast<size_t>(n)]);
    std::vector<uint8_t> pixels = Pixels(64, 64);
    Device()->SetRenderTarget(dynamic_cast<cRenderTarget*>(Device()->GetOriginalRenderTarget()));
    return pixels;
  }

  std::unique_ptr<cManObject> objects = std::make_unique<cManObject>();
};

#define START() \
  if (!Start()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST_F(RayShadowGL, AWallCastsADarkPatchAndTheRestStaysLit) {
  START();
  BeginFrame();
  std::unique_ptr<cRayShadow> ray = Terrain();
  MATRIX4 at;
  MatrixTranslation(&at, 4.0f, 0.0f, 0.0f);
  ray->addCaster(Wall(), at);
  iRenderTarget* before = Device()->GetRenderTarget();
  for (int32_t n = 0; n < 3; ++n) {
    ray->requestBake(static_cast<float>(n), static_cast<float>(n), 0.0f, 1.0f);
    ASSERT_NE(ray->segmentTextures[static_cast<size_t>(n)], nullptr) << n;
    EXPECT_EQ(ray->segmentMeshes[static_cast<size_t>(n)]->GetTexture(2), ray->segmentTextures[static_cast<size_t>(n)]);
    EXPECT_EQ(Device()->GetRenderTarget(), before) << "the bake restores the target";
  }
  const std::vector<uint8_t> pixels = ReadSegment(*ray, 0);
  EndFrame();
  // Texture u runs over the segment's x 0 .. 5, v over z 0 .. 29 (any row
  // order): the wall at x 4 shades x 2 .. 4 for most of z, x 1 and 4.5 stay
  // lit.
  auto shade = [&](float x, float z) {
    const auto px = static_cast<size_t>(x / 5.0f * 63.0f + 0.5f);
    const auto py = static_cast<size_t>(z / 29.0f * 63.0f + 0.5f);
    const size_t upper = (py * 64 + px) * 4, lower = ((63 - py) * 64 + px) * 4;
    return std::min(pixels[upper], pixels[lower]);
  };
  EXPECT_LT(shade(3.0f, 12.0f), 160);
  EXPECT_LT(shade(2.6f, 18.0f), 160);
  EXPECT_EQ(shade(1.0f, 12.0f), 255);
  EXPECT_EQ(shade(4.6f, 12.0f), 255);
  EXPECT_EQ(shade(1.0f, 25.0f), 255);

  // The destructor releases its textures and targets by name.
  std::vector<std::string> names = ray->targetNames;
  ray.reset();
  kernel->m_manRenderTarget->GC();
  kernel->m_manTexture->GC();
  for (const std::string& name : names) {
    EXPECT_EQ(kernel->m_manRenderTarget->Lookup(name), nullptr) << name;
    EXPECT_EQ(kernel->m_manTexture->Lookup(name.substr(0, name.size() - 4)), nullptr) << name;
  }
}

TEST_F(RayShadowGL, CastersWithinSixtyTwoOfTheLightTargetAreDrawn) {
  START();
  BeginFrame();
  std::unique_ptr<cRayShadow> ray = Terrain();
  cMesh* wall = Wall();
  MATRIX4 at;
  MatrixTranslation(&at, 7.5f + 62.0f, 0.0f, 0.0f);  // segment 0: the light target's x is 7.5
  ray->addCaster(wall, at);
  MatrixTranslation(&at, 7.5f + 62.01f, 0.0f, 0.0f);
  ray->addCaster(wall, at);
  DrawCounter counter;
  objects->SetDrawQueryList(&counter);
  ray->requestBake(0.0f, 0.0f, 1.0f, 1.0f);
  objects->SetDrawQueryList(nullptr);
  // Segments 0 and 1 and the near caster into the light view, then segment 0.
  EXPECT_EQ(counter.draws, 4);
  counter.draws = 0;
  objects->SetDrawQueryList(&counter);
  // The last: itself, one neighbour, both casters (x 17.5 there), itself.
  ray->requestBake(2.0f, 2.0f, 3.0f, 1.0f);
  ray->requestBake(3.0f, 3.0f, 4.0f, 1.0f);  // past the last: nothing
  objects->SetDrawQueryList(nullptr);
  EXPECT_EQ(counter.draws, 5);
  EndFrame();
}

}  // namespace ray_shadow_gl
}  // namespace zqv
