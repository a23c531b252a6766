// The demo table drawn with the table's own shaders as the material pass
// dresses it: the playfield lit through the lamp lightmap in stage 1 and
// the flippers lit by the light array, on a real OpenGL context (a hidden
// window; Xvfb with Mesa on test machines), read back from a render target.
// With ZQV_TABLE_DUMP set to a file name the target is also written there as
// a TGA image, to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "../model/object_gl_fixture.h"
#include "gfx/image/image_record.h"
#include "gfx/render_target.h"
#include "gfx/shader.h"
#include "gfx/texture.h"
#include "model/dat_object.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "support/package_mount.h"
#include "table/table.h"

namespace demo_draw_cases {

using namespace zqv;

constexpr int32_t kSize = 128;

struct DemoDrawGL : ObjectGLFixture {
  void SetUp() override {
    ObjectGLFixture::SetUp();
    SetModelReader(GetDATModelReader());
  }
  void TearDown() override {
    table.reset();
    SetModelReader(nullptr);
    ObjectGLFixture::TearDown();
  }
  std::unique_ptr<cRivovidTable> table;
};

TEST_F(DemoDrawGL, PlayfieldLampLightAndFlippersDrawWithTheTablesShaders) {
  if (!Start("demo draw test")) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  testsupport::PackageMount package(ZQV_CONTENT_PACKAGE);
  ASSERT_TRUE(package.present) << ZQV_CONTENT_PACKAGE;
  for (const char* name : {"standard", "lightmap", "kar"}) ASSERT_NE(shaders->GetShader("shader/", name, 1), nullptr);
  cObjectEntry* demo = objects->Load("object/demo/", "demo", "demo", 0, 0);
  cObjectEntry* flippers = objects->Load("object/demo/", "flipper", "flipper", 0, 0);
  ASSERT_NE(demo, nullptr);
  ASSERT_NE(flippers, nullptr);

  // The lamp lightmap as its renderer would leave it: dark on the left
  // half of the playfield, a lit lamp on the right.
  cTexture* lightmap = textures->Create("test_lightmap", TEXTURE_FORMAT_IMAGE, 2, 1, MANAGER_STATIC);
  uint8_t* texels = lightmap->Lock(2);
  ASSERT_NE(texels, nullptr);
  const int32_t stride = lightmap->GetBitsPerPixel() / 8;
  ASSERT_GE(stride, 3);
  const uint8_t lit[4] = {255, 230, 160, 255};
  for (int32_t i = 0; i < stride; ++i) {
    texels[i] = i == 3 ? 255 : 0;
    texels[stride + i] = lit[i];
  }
  lightmap->Unlock();
  cMesh* playfield = demo->GetMesh("playfield");
  ASSERT_NE(playfield, nullptr);
  playfield->SetTexture(1, lightmap);

  // The bats' property file gives them "shader/kar".
  for (cMesh* mesh = flippers->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    mesh->SetShader(shaders->Search("kar"));
  }

  // Dressed by the pass, as at the end of a load.
  table = std::make_unique<cRivovidTable>(kernel);
  table->content.objects = {demo, flippers};
  for (cObjectEntry* object : table->content.objects) {
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (mesh->GetShader() != nullptr) mesh->ShaderName = mesh->GetShader()->GetName();
    }
  }
  table->settings.reflectionDirty = 1;
  table->settings.usedTableDirty = 1;
  table->settings.dynamicShaderDirty = 1;
  table->applyMaterialChanges();
  EXPECT_EQ(playfield->GetShader(), shaders->Search("lightmap"));
  EXPECT_NE(playfield->GetTexture(3), nullptr) << "the used texture from the package";
  EXPECT_EQ(flippers->GetMesh("kar01")->GetShader(), shaders->Search("kar"));

  // Looking down at the playfield: x / 20 across, (z + 31) / 10 up, the
  // flippers' row in the middle.
  cRenderTarget* target = targets->Add("demo", kSize, kSize, 0x2);
  device->BeginScene(0);
  device->SetRenderTarget(target);
  device->Clear(3, 0.0f, 0.0f, 0.0f, 1.0f);
  IdentityCamera();
  const float view[16] = {1.0f / 20, 0, 0, 0, 0, 0, -1.0f / 50, 0, 0, 1.0f / 10, 0, 0, 0, 3.1f, 108.0f / 50, 1};
  camera->SetMatrix(cManCamera::MATRIX_VIEW, view);
  demo->Render();
  flippers->Render();
  auto at = [&](float x, float y) {
    return target->GetPixel(2, (x + 1.0f) * kSize / 2, (y + 1.0f) * kSize / 2, false) & 0xFFFFFF;
  };
  auto channel = [](uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); };
  // The playfield rows away from the flippers, where both row orders agree.
  for (float y : {0.5f, -0.5f}) {
    const uint32_t dark = at(-0.7f, y);
    const uint32_t lit = at(0.7f, y);
    EXPECT_NE(dark, 0u) << "the playfield draws";
    EXPECT_GT(channel(dark, 16), channel(dark, 0)) << "blue cloth";
    EXPECT_GT(channel(lit, 0), channel(dark, 0) + 40) << "the lamp's light from stage 1";
  }
  // The left flipper (x -7.5 to -1.5 about z -31): a warm grey, not the cloth.
  const uint32_t bat = at(-0.2f, 0.0f);
  EXPECT_GT(channel(bat, 0), channel(bat, 16)) << std::hex << bat;
  EXPECT_GT(channel(bat, 0), 100) << std::hex << bat;
  if (const char* dump = std::getenv("ZQV_TABLE_DUMP")) {
    std::ofstream out(dump, std::ios::binary);
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kSize, 0, kSize, 0, 32, 8};
    out.write(reinterpret_cast<const char*>(header), sizeof(header));
    for (int32_t y = 0; y < kSize; ++y) {
      for (int32_t x = 0; x < kSize; ++x) {
        const uint32_t c = target->GetPixel(2, static_cast<float>(x), static_cast<float>(y), false);
        const char bgra[4] = {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c), '\xff'};
        out.write(bgra, 4);
      }
    }
  }
  device->RestoreOriginalRenderTarget();
  device->EndScene();
}

}  // namespace demo_draw_cases
