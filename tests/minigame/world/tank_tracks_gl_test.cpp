// The tank track under Xvfb: twenty tagged link copies placed by their
// matrices, and the game's minigame shader set compiling.
#include <memory>
#include <set>
#include <vector>

#include "draw2d/draw2d_gl_support.h"  // first: brings in GLEW
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/vertex_buffer.h"
#include "minigame/world/car_models.h"
#include "minigame/world/minigame_shaders.h"
#include "minigame/world/tank_tracks.h"
#include "minigame/world/world_helpers.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {
namespace {

// Each link coloured by its matrix index, placed straight in clip space.
constexpr const char* kLinkColourShader = R"(<?xml version="1.0" encoding="utf-8"?>
<shader>
  <options>
    <vertex precisionInteger="high" precisionFloat="high" precisionMatrix="high"/>
    <pixel precisionInteger="medium" precisionFloat="medium" precisionMatrix="medium"/>
  </options>
  <uniforms>
    <mat4 name="tankchainmats" size="20"/>
  </uniforms>
  <varyings>
    <vec4 name="color" precision="medium"/>
  </varyings>
  <vertex>
    float k = floor(get_texture2.x * 256.0 + 0.5);
    vec4 p = mul(tankchainmats[int(k)], vec4(get_position, 1.0));
    gl_Position = vec4(p.x * 0.4, p.y * 0.4, 0.0, 1.0);
    color = vec4(k / 19.0, 1.0 - k / 19.0, mod(k, 2.0), 1.0);
  </vertex>
  <pixel>
    gl_FragColor = color;
  </pixel>
</shader>
)";

struct TankTrackGL : test2d::Draw2DGL {
  void SetUp() override {
    Draw2DGL::SetUp();
    files.Add("shader/minigame/linkcolour.cxsh", kLinkColourShader);
    for (const char* name : kMinigameShaders) {
      files.Add(std::string("shader/minigame/") + name + ".cxsh",
                test2d::ReadSourceFile(std::string("content/shader/minigame/") + name + ".cxsh"));
    }
    kernel->m_manObject = objects.get();
  }
  void TearDown() override {
    kernel->m_manObject = nullptr;
    objects.reset();
    Draw2DGL::TearDown();
  }
  std::unique_ptr<cManObject> objects = std::make_unique<cManObject>();
};

TEST_F(TankTrackGL, TwentyLinksShowTwentyDistinctColoursAroundTheWheels) {
  REQUIRE_CONTEXT();
  // One small quad as the link, made twenty.
  std::vector<GFXVertexBuffer> vertices(4);
  const float corners[4][2] = {{-0.08f, -0.08f}, {0.08f, -0.08f}, {0.08f, 0.08f}, {-0.08f, 0.08f}};
  for (int32_t i = 0; i < 4; ++i) {
    vertices[i] = GFXVertexBuffer{};
    vertices[i].x = 0;
    vertices[i].y = corners[i][1];
    vertices[i].z = corners[i][0];
  }
  std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3};
  ASSERT_TRUE(buildTrackLinkData(vertices, indices));
  cObjectEntry* model = objects->Create("tankchain", 0);
  cMesh* mesh = model->AddMesh("link", makeDrawBuffer(vertices, indices));
  cShader* shader = shaders->GetShader("shader/minigame/", "linkcolour", 0);
  ASSERT_NE(shader, nullptr);
  mesh->SetShader(shader);
  sMeshRenderState::Write(mesh->RenderState->Culling, 0);

  const float wx[4] = {1.5f, 0.5f, -0.5f, -1.5f}, wy[4] = {-0.1f, -0.1f, -0.1f, -0.1f};
  std::vector<VECTOR3> path;
  buildTrackPath(path, wx, wy);
  MATRIX4 links[20];
  trackLinkMatrices(links, path, 628.3185482025146f, 2, VECTOR3{0, 0, 1.5f});
  ASSERT_TRUE(shader->findVariable("tankchainmats")->setMatrix(links, 20));

  BeginFrame();
  cRenderTarget* target = kernel->m_manRenderTarget->Add("track", 128, 128, TYPE_RT_COLOR_TEXTURE);
  ASSERT_NE(target, nullptr);
  Device()->SetRenderTarget(target);
  Device()->Clear(3, 0.0f, 0.0f, 0.0f, 1.0f);
  IdentityCamera();
  model->Render();
  const std::vector<uint8_t> pixels = Pixels(128, 128);
  Device()->SetRenderTarget(dynamic_cast<cRenderTarget*>(Device()->GetOriginalRenderTarget()));
  EndFrame();

  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const uint32_t c = pixels[i] | (pixels[i + 1] << 8) | (pixels[i + 2] << 16);
    if (c != 0) colours.insert(c);
  }
  EXPECT_GE(colours.size(), 20u);
}

TEST_F(TankTrackGL, EveryShaderOfTheSetCompiles) {
  REQUIRE_CONTEXT();
  for (const char* name : kMinigameShaders) {
    cShader* shader = shaders->GetShader("shader/minigame/", name, 0);
    ASSERT_NE(shader, nullptr) << name;
    shader->prepare(kGFXVertexFormat);
    EXPECT_NE(shader->getProgram(), 0u) << name;
  }
}

}  // namespace
}  // namespace zqv
