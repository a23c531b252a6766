// A world frame under Xvfb: a small prepared level (a sky backdrop, a road
// mesh of the shown slot's projector and a car) drawn through the blurred
// background and the draw query list, with the camera's matrices the
// identity so that positions are clip coordinates.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "draw2d/draw2d_gl_support.h"  // first: brings in GLEW
#include "effects/effect_chain.h"
#include "gfx/vertex_buffer.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/render/ray_shadow.h"
#include "minigame/world/jzvrender.h"
#include "minigame/world/world_helpers.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {
namespace {

// The vertex colour, placed by the camera's matrices.
constexpr const char* kFlatShader = R"(<?xml version="1.0" encoding="utf-8"?>
<shader>
  <options>
    <vertex precisionInteger="high" precisionFloat="high" precisionMatrix="high"/>
    <pixel precisionInteger="medium" precisionFloat="medium" precisionMatrix="medium"/>
  </options>
  <varyings>
    <vec4 name="color" precision="medium"/>
  </varyings>
  <vertex>
    gl_Position = mul(ModelViewProjectionMatrix, vec4(get_position, 1.0));
    color = get_color;
  </vertex>
  <pixel>
    gl_FragColor = color;
  </pixel>
</shader>
)";

struct Colour {
  uint8_t r, g, b;
};
constexpr Colour kSky{90, 160, 230};
constexpr Colour kRoad{150, 110, 60};
constexpr Colour kCar{220, 30, 30};

struct WorldPictureGL : test2d::Draw2DGL {
  void SetUp() override {
    Draw2DGL::SetUp();
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(std::string(ZQV_SOURCE_DIR) + "/content/shader/posteffect")) {
      const std::string name = entry.path().filename().string();
      files.Add("shader/posteffect/" + name, test2d::ReadSourceFile("content/shader/posteffect/" + name));
    }
    files.Add("shader/minigame/flat.cxsh", kFlatShader);
    kernel->m_manObject = objects.get();
  }
  void TearDown() override {
    // The renderer's blur chain goes with it, within this test's GL context.
    if (renderer != nullptr) {
      renderer->rayShadows[0].clear();
      renderer.reset();
    }
    projector.reset();
    kernel->m_manObject = nullptr;
    objects.reset();
    Draw2DGL::TearDown();
  }
  // A flat-coloured quad from (x0, y0) to (x1, y1) at depth z, in the
  // model's space, wound to face the camera when the near road step turns
  // culling on.
  cMesh* Quad(cObjectEntry* model, const char* name, float x0, float y0, float x1, float y1, float z, Colour c) {
    std::vector<GFXVertexBuffer> vertices(4);
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {y0, y0, y1, y1};
    for (size_t i = 0; i < 4; ++i) {
      vertices[i] = GFXVertexBuffer{};
      vertices[i].x = xs[i];
      vertices[i].y = ys[i];
      vertices[i].z = z;
      vertices[i].nz = -1;
      vertices[i].r = c.r / 255.0f;
      vertices[i].g = c.g / 255.0f;
      vertices[i].b = c.b / 255.0f;
      vertices[i].a = 1;
    }
    cMesh* mesh = model->AddMesh(name, makeDrawBuffer(vertices, {0, 2, 1, 0, 3, 2}));
    mesh->SetShader(shaders->GetShader("shader/minigame/", "flat", 0));
    sMeshRenderState::Write(mesh->RenderState->Culling, 0);
    return mesh;
  }
  // The level: the sky of "env2" over the upper half (the backdrop pass
  // hangs it 15 above the camera's target), the road along the bottom, the
  // car in the middle; the shown slot 0 holds the road's projector.
  void Level() {
    const VECTOR3 target = camera->GetTarget();
    Quad(objects->Create("env2", 0), "sky", -1 - target.x, 0 - 15, 1 - target.x, 1 - 15, 0.9f, kSky);
    projector = std::make_unique<cRayShadow>(1);
    projector->object = objects->Create("road", 0);
    Quad(projector->object, "road", -1, -1, 1, -0.4f, 0.5f, kRoad);
    Quad(objects->Create("car", 0), "body", -0.2f, -0.5f, 0.2f, -0.1f, 0.2f, kCar);

    renderer = std::make_unique<jzvrender>();
    renderer->values.environmentName = "env2";
    renderer->assignBackdropLayers();
    renderer->values.shownSlot = 0;
    renderer->rayShadows[0].push_back(projector.get());
    WorldObjectDesc car;
    car.modelName = "car";
    renderer->vehicles.push_back(car);
    renderer->frameSteps.updateSegments = [this] { ++segmentSteps; };
  }
  static void ExpectNear(const std::vector<uint8_t>& pixel, Colour c, const char* what) {
    EXPECT_NEAR(pixel[0], c.r, 12) << what;
    EXPECT_NEAR(pixel[1], c.g, 12) << what;
    EXPECT_NEAR(pixel[2], c.b, 12) << what;
  }

  std::unique_ptr<cManObject> objects = std::make_unique<cManObject>();
  std::unique_ptr<cRayShadow> projector;
  std::unique_ptr<jzvrender> renderer;
  int32_t segmentSteps = 0;
};

TEST_F(WorldPictureGL, ReadinessFiveDrawsNoWorldAndSevenShowsTheSkyTheRoadAndTheCar) {
  if (!Start()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  // The blur chain turns the screen rotation to 0 and back; the identity
  // projection must survive that.
  camera->SetAutoPerspective(0);
  IdentityCamera();
  Level();

  BeginFrame();
  IdentityCamera();
  renderer->readiness = 5;
  renderer->drawWorld();
  EXPECT_EQ(segmentSteps, 1) << "the segments run while the world is prepared";
  ExpectNear(Pixel(kWidth / 2, 20), Colour{0, 0, 0}, "readiness 5 draws nothing of the world");
  ExpectNear(Pixel(kWidth / 2, kHeight / 2 + 30), Colour{0, 0, 0}, "no car at readiness 5");
  EndFrame();

  BeginFrame();
  IdentityCamera();
  renderer->readiness = 7;
  renderer->drawWorld();
  EXPECT_EQ(segmentSteps, 2);
  ExpectNear(Pixel(kWidth / 2, 20), kSky, "the sky at the top");
  ExpectNear(Pixel(20, kHeight - 10), kRoad, "the road along the ground");
  ExpectNear(Pixel(kWidth - 20, kHeight - 10), kRoad, "the road along the ground");
  ExpectNear(Pixel(kWidth / 2, kHeight / 2 + 30), kCar, "the car's body");
  EndFrame();
}

}  // namespace
}  // namespace zqv
