// The set-up passes on the loaded demo under a real OpenGL context (a hidden
// window; Xvfb with Mesa on test machines): the six faces of the ball cube
// map drawn around the ball, and one dynamic light pass whose ball lights
// the playfield's lamp lightmap around it and whose light array reaches the
// flipper shaders. With ZQV_TABLE_DUMP set to a folder the lightmaps of the
// pass are written there as TGA images, to look at.
#include <GL/glew.h>  // first: before anything brings in gl.h
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "demo_gl_support.h"
#include "draw2d/atlas_map.h"
#include "draw2d/sprite_manager.h"
#include "effects/lamp_lightmap.h"
#include "gfx/image/image_record.h"
#include "gfx/kernel_gl_support.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "load_test_support.h"
#include "model/dat_object.h"
#include "model/device_hooks.h"
#include "model/mesh.h"
#include "model/model_reader.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "script/script_links.h"
#include "support/package_mount.h"
#include "table/table.h"
#include "table/table_links.h"
#include "tablephy/mesh_link.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

using namespace zqv;
using namespace zqv::tabletest;

namespace {

struct SetupPassesGL : DemoGLFixture {
  bool LoadDemo() {
    if (!Start("set-up passes")) return false;
    kernel->m_manSprite = new cManSprite(kernel);
    table = std::make_unique<cRivovidTable>(kernel);
    RunLoadOnWorker([&] { table->load("demo"); });
    camera->SetNearFar(0.1f, 1000.0f);
    return true;
  }
  void PlaceBall(float x, float y, float z) {
    table->balls[0]->setMatrix(MATRIX4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}});
    table->world->storeTransforms();
  }
  // The target's pixels, bottom row first.
  std::vector<uint8_t> Pixels(cRenderTarget* target) {
    std::vector<uint8_t> rgba(static_cast<size_t>(target->GetWidth()) * target->GetHeight() * 4);
    device->SetRenderTarget(target);
    glReadPixels(0, 0, target->GetWidth(), target->GetHeight(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    device->RestorePreviousRenderTarget();
    return rgba;
  }
  static void Dump(const std::string& file, const std::vector<uint8_t>& rgba, int32_t width, int32_t height) {
    const char* folder = std::getenv("ZQV_TABLE_DUMP");
    if (folder == nullptr) return;
    std::ofstream out(std::string(folder) + "/" + file, std::ios::binary);
    const uint8_t header[18] = {0,
                                0,
                                2,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                static_cast<uint8_t>(width & 0xFF),
                                static_cast<uint8_t>(width >> 8),
                                static_cast<uint8_t>(height & 0xFF),
                                static_cast<uint8_t>(height >> 8),
                                32,
                                8};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (size_t i = 0; i < rgba.size(); i += 4) {
      const char bgra[4] = {static_cast<char>(rgba[i + 2]), static_cast<char>(rgba[i + 1]), static_cast<char>(rgba[i]),
                            static_cast<char>(255)};
      out.write(bgra, 4);
    }
  }
};

#define REQUIRE_DEMO()                                                         \
  ASSERT_TRUE(package->present) << ZQV_CONTENT_PACKAGE;                        \
  if (!LoadDemo()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"; \
  ASSERT_EQ(table->balls.size(), 1u)

TEST_F(SetupPassesGL, CubeMapDrawsItsSixFacesAroundTheBallAndGivesTheStateBack) {
  REQUIRE_DEMO();
  kernel->m_variableTable->GetCopy("ball_usage[0]")->SetInt(0);
  PlaceBall(0.0f, 109.0f, -10.0f);
  table->settings.dynamicReflection = 1;
  cRenderTarget* cube = kernel->m_manRenderTarget->Search("render");
  ASSERT_NE(cube, nullptr);

  device->BeginScene(0);
  for (int32_t face = 0; face < 6; ++face) {
    cube->SetCubeFace(face);
    device->SetRenderTarget(cube);
    device->Clear(3, 1.0f, 0.0f, 1.0f, 1.0f);  // magenta: not drawn
    device->RestorePreviousRenderTarget();
  }
  iRenderTarget* target = device->GetRenderTarget();
  const int32_t level = camera->GetLevel();
  const int32_t layer = kernel->m_manSprite->GetLayer();
  const VECTOR3 eye = camera->GetViewPosition();
  table->renderBallCubeMap();
  EXPECT_EQ(device->GetRenderTarget(), target);
  EXPECT_EQ(camera->GetLevel(), level);
  EXPECT_EQ(kernel->m_manSprite->GetLayer(), layer);
  EXPECT_FLOAT_EQ(camera->GetViewPosition().y, eye.y);

  int32_t playfieldFaces = 0;
  for (int32_t face = 0; face < 6; ++face) {
    cube->SetCubeFace(face);
    const std::vector<uint8_t> pixels = Pixels(cube);
    int32_t magenta = 0, lit = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
      if (pixels[i] == 255 && pixels[i + 1] == 0 && pixels[i + 2] == 255) ++magenta;
      if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 30) ++lit;
    }
    EXPECT_EQ(magenta, 0) << "face " << face << " was not drawn";
    if (lit > 0) ++playfieldFaces;
    Dump("cube_face" + std::to_string(face) + ".tga", pixels, cube->GetWidth(), cube->GetHeight());
  }
  device->EndScene();
  // Down (face 3) and the four sides see the table; up sees the empty room.
  EXPECT_GE(playfieldFaces, 3);
}

TEST_F(SetupPassesGL, OnePassLightsThePlayfieldAroundTheBallAndFeedsTheFlipperShaders) {
  REQUIRE_DEMO();
  iTableLampLightmap* main = table->lampLightmaps[0];
  ASSERT_NE(main, nullptr);
  cLampLightmap* renderer = main->GetRenderer();
  ASSERT_NE(renderer, nullptr);
  cRenderTarget* lightmap = renderer->GetTarget(0);
  ASSERT_NE(lightmap, nullptr);
  cShader* flipperShader = shaders->Search("kar_dynamics");
  ASSERT_NE(flipperShader, nullptr);

  const VECTOR3 at{8.0f, 109.0f, -20.0f};
  PlaceBall(at.x, at.y, at.z);
  table->settings.ballKind[0] = 1;  // the ball throws its light
  table->settings.raytraceMode = 5;
  auto pass = [&](int32_t usage) {
    kernel->m_variableTable->GetCopy("ball_usage[0]")->SetInt(usage);
    table->settings.lightmapRequest = 1;
    device->BeginScene(0);
    table->generateLightMap();
    std::vector<uint8_t> pixels = Pixels(lightmap);
    device->EndScene();
    return pixels;
  };
  const std::vector<uint8_t> parked = pass(1);
  EXPECT_EQ(renderer->m_ballCount, 0);
  const std::vector<uint8_t> inPlay = pass(0);
  EXPECT_EQ(table->settings.lightmapRequest, 0);
  ASSERT_EQ(renderer->m_ballCount, 1);
  ASSERT_EQ(renderer->m_flipperCount, 2);
  EXPECT_NEAR(renderer->m_flipperPos[0].x, -4.5f, 0.1f) << "the left bat's middle";
  EXPECT_NEAR(renderer->m_flipperPos[1].x, 4.5f, 0.1f) << "the right bat's middle";

  int32_t lightCount = -1;
  flipperShader->findVariable("lightArrayNum")->getInt(&lightCount, 0);
  EXPECT_EQ(lightCount, renderer->m_lightCount);

  // Where the lightmap got brighter: around the ball's place on the playfield.
  const int32_t size = lightmap->GetWidth();
  float u = 0.0f, v = 0.0f, aspect = 1.0f;
  int32_t height = 0;
  const float point[3] = {renderer->m_ballPos[0].x, renderer->m_ballPos[0].y, renderer->m_ballPos[0].z};
  renderer->PlayfieldSpot(point, &u, &v, &height, &aspect);
  double gain = 0.0, sumX = 0.0, sumY = 0.0;
  for (int32_t y = 0; y < lightmap->GetHeight(); ++y) {
    for (int32_t x = 0; x < size; ++x) {
      const size_t i = (static_cast<size_t>(y) * size + x) * 4;
      const int32_t more = (inPlay[i] + inPlay[i + 1] + inPlay[i + 2]) - (parked[i] + parked[i + 1] + parked[i + 2]);
      if (more <= 0) continue;
      gain += more;
      sumX += static_cast<double>(more) * (x + 0.5) / size;
      sumY += static_cast<double>(more) * (y + 0.5) / lightmap->GetHeight();
    }
  }
  ASSERT_GT(gain, 1000.0) << "the ball adds light";
  EXPECT_NEAR(sumX / gain, u, 0.08) << "across";
  // Off-screen targets keep the first row of the picture (the far end of
  // the playfield, v = 0) in the texture's first row.
  EXPECT_NEAR(sumY / gain, v, 0.08) << "along";
  Dump("lightmap_parked.tga", parked, size, lightmap->GetHeight());
  Dump("lightmap_in_play.tga", inPlay, size, lightmap->GetHeight());

  // The table seen from above with that lightmap (x / 20 across, z / 40
  // up): warm light where the ball is, none across or at the other end.
  cObjectEntry* demo = kernel->m_manObject->Search("demo");
  cObjectEntry* flippers = kernel->m_manObject->Search("flipper");
  ASSERT_NE(demo, nullptr);
  ASSERT_NE(flippers, nullptr);
  constexpr int32_t kShot = 512;  // the lightmap about one texel a pixel: no minified levels
  cRenderTarget* shot = kernel->m_manRenderTarget->Add("setup_shot", kShot, kShot, 0x2);
  device->BeginScene(0);
  device->SetRenderTarget(shot);
  device->Clear(3, 0.0f, 0.0f, 0.0f, 1.0f);
  IdentityCamera();
  const float view[16] = {1.0f / 20, 0, 0, 0, 0, 0, -1.0f / 50, 0, 0, 1.0f / 40, 0, 0, 0, 0.0f, 108.0f / 50, 1};
  camera->SetMatrix(cManCamera::MATRIX_VIEW, view);
  demo->Render();
  flippers->Render();
  // Moving parts such as the bats are drawn by their batch.
  for (int32_t batch = 0; batch < cRivovidTable::kBatchers; ++batch) table->renderOptimized(batch);
  device->RestorePreviousRenderTarget();
  const std::vector<uint8_t> picture = Pixels(shot);
  device->EndScene();
  Dump("table_from_above.tga", picture, kShot, kShot);
  auto red = [&](float x, float z) {
    const int32_t px = static_cast<int32_t>((x / 20.0f + 1.0f) * kShot / 2);
    // Top row first, as every off-screen target keeps its picture.
    const int32_t py = static_cast<int32_t>((1.0f - z / 40.0f) * kShot / 2);
    return static_cast<int32_t>(picture[(static_cast<size_t>(py) * kShot + px) * 4]);
  };
  const int32_t byBall = red(at.x, at.z);
  EXPECT_GT(byBall, red(-at.x, at.z) + 40) << "across the table: dark";
  EXPECT_GT(byBall, red(at.x, -at.z) + 40) << "at the other end: dark";
}

}  // namespace
