// A generated model loaded through the object manager from the built package
// and drawn with the "standard" shader on a real OpenGL context (a hidden
// window; Xvfb with Mesa on test machines), read back from a render target.
// With ZQV_MODEL_DUMP set to a file name the target is also written there as
// a TGA image, to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "dat_fixture.h"
#include "gfx/image/image_record.h"
#include "gfx/render_target.h"
#include "gfx/shader.h"
#include "gfx/texture.h"
#include "object_gl_fixture.h"

namespace dat_model_gl_cases {

using namespace dat_test;

constexpr int32_t kSize = 64;

struct DatModelGL : ObjectGLFixture {
  void SetUp() override {
    ObjectGLFixture::SetUp();
    SetModelReader(GetDATModelReader());
  }
  void TearDown() override {
    SetModelReader(nullptr);
    ObjectGLFixture::TearDown();
  }
};

// Writes the target's pixels (0xAABBGGRR) as a 32-bit TGA, rows as read.
void DumpTarget(cRenderTarget* target, const char* path) {
  std::ofstream out(path, std::ios::binary);
  const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kSize, 0, kSize, 0, 32, 8};
  out.write(reinterpret_cast<const char*>(header), sizeof(header));
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      const uint32_t c = target->GetPixel(2, static_cast<float>(x), static_cast<float>(y), false);
      const char bgra[4] = {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c),
                            static_cast<char>(c >> 24)};
      out.write(bgra, 4);
    }
  }
}

TEST_F(DatModelGL, TheGeneratedCubeDrawsWithTheStandardShader) {
  if (!Start("dat model test")) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  PackageMount package(ZQV_CONTENT_PACKAGE);
  ASSERT_TRUE(package.present) << ZQV_CONTENT_PACKAGE;
  cShader* standard = shaders->GetShader("shader/", "standard", 1);
  ASSERT_NE(standard, nullptr);
  // Made first, so the material's texture name finds this one.
  cTexture* diffuse = textures->Create("cube_diffuse", TEXTURE_FORMAT_IMAGE, 1, 1, MANAGER_STATIC);
  uint8_t* texel = diffuse->Lock(2);
  ASSERT_NE(texel, nullptr);
  // Format 0 holds three bytes a texel.
  texel[0] = 255;
  texel[1] = 128;
  texel[2] = 0;
  diffuse->Unlock();

  cObjectEntry* cube = objects->Load("object/test/", "cube", "", 0, 0);
  ASSERT_NE(cube, nullptr);
  cMesh* mesh = cube->GetMesh("cube");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetShader(), standard);
  EXPECT_EQ(mesh->GetTexture(0), diffuse);

  cRenderTarget* target = targets->Add("cube", kSize, kSize, 0x2);
  device->BeginScene(0);
  device->SetRenderTarget(target);
  device->Clear(3, 0.0f, 0.0f, 0.0f, 1.0f);
  IdentityCamera();
  const int32_t before = kernel->GetDebug()->drawCalls;
  cube->Render();
  EXPECT_EQ(kernel->GetDebug()->drawCalls, before + 1);

  // The cube (0.6 wide, turned 30 degrees about Y, moved by 0.1, 0.1) covers
  // x -0.31 to 0.51 and y -0.2 to 0.4 of the view; rows are tested where both
  // row orders agree.
  auto at = [&](float x, float y) {
    return target->GetPixel(2, (x + 1.0f) * kSize / 2, (y + 1.0f) * kSize / 2, false) & 0xFFFFFF;
  };
  for (const auto& [x, y] : {std::pair{0.1f, 0.0f}, {-0.25f, 0.0f}, {0.47f, 0.0f}, {0.1f, 0.15f}, {0.1f, -0.15f}}) {
    const uint32_t colour = at(x, y);
    EXPECT_NEAR(static_cast<int>(colour & 0xFF), 0xFF, 2) << x << ", " << y;
    EXPECT_NEAR(static_cast<int>((colour >> 8) & 0xFF), 0x80, 2) << x << ", " << y;
    EXPECT_NEAR(static_cast<int>(colour >> 16), 0x00, 2) << x << ", " << y;
  }
  for (const auto& [x, y] : {std::pair{-0.37f, 0.0f}, {0.56f, 0.0f}, {0.1f, 0.45f}, {0.1f, -0.45f}, {-0.9f, -0.9f}}) {
    EXPECT_EQ(at(x, y), 0u) << "clear colour at " << x << ", " << y;
  }
  if (const char* dump = std::getenv("ZQV_MODEL_DUMP")) DumpTarget(target, dump);
  device->RestoreOriginalRenderTarget();
  device->EndScene();
  const std::string text = log->Take();
  EXPECT_EQ(LogCapture::Count(text, "cDATObject]"), 0u) << text;
}

}  // namespace dat_model_gl_cases
