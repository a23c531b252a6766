// Batches drawn on a real OpenGL context (a hidden window; Xvfb with Mesa
// on test machines) with the game's own "standard" shader from the content
// package: a dynamics batch placed by its member arrays, read back from a
// render target.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../gfx/kernel_gl_support.h"
#include "batch_fixture.h"
#include "fs/archive.h"
#include "fs/file_man.h"
#include "gfx/image/image_record.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "kernel/debug.h"
#include "model/device_hooks.h"

using namespace zqv;
using namespace model_test;

namespace {

constexpr int32_t kTargetSize = 64;

struct BatchDrawGL : KernelGLFixture {
  BatchWorld world;
  std::unique_ptr<cManRenderTarget> targets;
  cRenderTarget* target = nullptr;
  cTexture* white = nullptr;
  std::string oldBase = GetBaseFolder();

  void SetUp() override {
    KernelGLFixture::SetUp();
    // Counts the draw calls; logs warnings and worse.
    kernel->m_debug = new cXDebug(kernel);
    kernel->m_debug->SetLogLevel(LOG_WARNING);
    world.Start();
    targets = std::make_unique<cManRenderTarget>(world.textures.get());
    kernel->m_manRenderTarget = targets.get();
    InstallObjectDeviceHooks(device.get());
  }
  void TearDown() override {
    // The targets first: they give their textures back to the manager.
    kernel->m_manRenderTarget = nullptr;
    targets.reset();
    world.Stop();
    GetBaseFolder() = oldBase;
    cXDebug::WaitLogWritten();
    delete kernel->m_debug;
    kernel->m_debug = nullptr;
    KernelGLFixture::TearDown();
  }
  // The context, "standard" from the content package and a white texture.
  // The package stays reachable: variants are compiled from its description.
  bool Start() {
    if (!KernelGLFixture::Start("batch draw test")) return false;
    const std::filesystem::path package(ZQV_CONTENT_PACKAGE);
    GetBaseFolder() = package.parent_path().string() + "/";
    SetArchiveOpener(&cFileMan_Zip::Open);
    cFileMan_Zip::ScanArchive("~" + package.filename().string(), "");
    cShader* standard = shaders->GetShader("shader/", "standard", 1);
    EXPECT_NE(standard, nullptr) << "shader/standard from " << package;
    white = world.textures->Create("white", TEXTURE_FORMAT_IMAGE, 1, 1, MANAGER_STATIC);
    uint8_t* texel = white->Lock(2);
    texel[0] = texel[1] = texel[2] = 255;
    white->Unlock();
    return standard != nullptr;
  }

  // A quad 0.3 wide whose lower left corner is at (x, y), alone in its entry.
  cMesh* Quad(const std::string& name, float x, float y) {
    cMesh* mesh = world.Quad(name, Scaling(0.3f, 0.3f, 1) * Translation(x, y, 0.5f));
    mesh->SetTexture(0, white);
    sMeshRenderState::Write(mesh->RenderState->Culling, 0);
    return mesh;
  }

  void Draw(cObjectOptimization& batcher) {
    if (target == nullptr) target = targets->Add("batches", kTargetSize, kTargetSize, 0x2);
    device->BeginScene(0);
    device->SetRenderTarget(target);
    device->Clear(3, 0.0f, 0.0f, 0.0f, 1.0f);
    IdentityCamera();
    batcher.render();
    device->RestoreOriginalRenderTarget();
    device->EndScene();
  }
  // Lit (red above half) at a point of clip space; the target's rows run
  // from the top.
  bool Lit(float x, float y) {
    const uint32_t colour = target->GetPixel(2, (x + 1.0f) * kTargetSize / 2, (1.0f - y) * kTargetSize / 2, false);
    return (colour & 0xFF) > 0x80;
  }
  // Every pixel's red channel, rows from the top.
  std::vector<uint8_t> Picture() {
    std::vector<uint8_t> out;
    for (int32_t row = 0; row < kTargetSize; ++row) {
      for (int32_t column = 0; column < kTargetSize; ++column) {
        out.push_back(
            static_cast<uint8_t>(target->GetPixel(2, static_cast<float>(column), static_cast<float>(row), false)));
      }
    }
    return out;
  }
  // With ZQV_BATCH_DUMP set to a folder, the target as a PPM picture there.
  void Dump(const std::string& name) {
    const char* folder = std::getenv("ZQV_BATCH_DUMP");
    if (folder == nullptr) return;
    std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << kTargetSize << " " << kTargetSize << "\n255\n";
    for (int32_t row = 0; row < kTargetSize; ++row) {
      for (int32_t column = 0; column < kTargetSize; ++column) {
        const uint32_t c = target->GetPixel(2, static_cast<float>(column), static_cast<float>(row), false);
        out.put(static_cast<char>(c & 0xFF))
            .put(static_cast<char>((c >> 8) & 0xFF))
            .put(static_cast<char>((c >> 16) & 0xFF));
      }
    }
  }
};

#define REQUIRE_CONTEXT() \
  if (!Start()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)"

TEST_F(BatchDrawGL, ADynamicsBatchFollowsItsMembers) {
  REQUIRE_CONTEXT();
  cObjectOptimization batcher(-1);
  batcher.dynamics = 1;
  batcher.maxMembers = 64;
  cMesh* left = Quad("left", -0.8f, -0.15f);
  cMesh* middle = Quad("middle", -0.15f, -0.15f);
  cMesh* right = Quad("right", 0.5f, -0.15f);
  for (cMesh* mesh : {left, middle, right}) batcher.addMesh(mesh);
  batcher.generate();
  batcher.update(false);
  ASSERT_EQ(batcher.groups.size(), 1u);
  cMesh* batch = batcher.groups[0].mesh;
  ASSERT_NE(batch->GetShader(), nullptr);
  EXPECT_EQ(batch->GetShader()->GetName(), "dynamicsstruct_standard");
  EXPECT_EQ(batch->Next->GetShader(), batch->GetShader()) << "the trailing mesh's own standard, as a variant";

  const int32_t before = kernel->GetDebug()->drawCalls;
  Draw(batcher);
  EXPECT_EQ(kernel->GetDebug()->drawCalls, before + 1) << "three quads, one draw";
  Dump("batch_before");
  for (float x : {-0.65f, 0.0f, 0.65f}) EXPECT_TRUE(Lit(x, 0.0f)) << "a quad at " << x;
  EXPECT_FALSE(Lit(0.0f, 0.5f));
  EXPECT_FALSE(Lit(-0.3f, 0.0f)) << "between the quads the clear colour";

  // The middle member's object moves up; the batch is not rebuilt.
  middle->GetParent()->SetMatrix(Scaling(0.3f, 0.3f, 1) * Translation(-0.15f, 0.35f, 0.5f));
  batcher.update(true);
  Draw(batcher);
  Dump("batch_after");
  EXPECT_TRUE(Lit(0.0f, 0.5f)) << "the moved quad at its new place";
  EXPECT_FALSE(Lit(0.0f, 0.0f)) << "nothing left at its old place";
  for (float x : {-0.65f, 0.65f}) EXPECT_TRUE(Lit(x, 0.0f)) << "the quad at " << x << " stays";
}

TEST_F(BatchDrawGL, DynamicsPlacementDrawsWhatBakingDraws) {
  REQUIRE_CONTEXT();
  // Turned, stretched unevenly and moved: the variant rebuilds each matrix
  // from its rotation, position and axis lengths.
  const MATRIX4 placements[] = {
      Scaling(0.2f, 0.4f, 1) * RotationZ(0.5f) * Translation(-0.5f, -0.6f, 0.5f),
      Scaling(0.5f, 0.15f, 1) * RotationZ(-1.2f) * Translation(0.1f, 0.7f, 0.5f),
      Scaling(0.3f, 0.3f, 1) * RotationZ(3.0f) * Translation(0.8f, 0.1f, 0.5f),
  };
  std::vector<uint8_t> pictures[2];
  for (uint8_t dynamics : {0, 1}) {
    cObjectOptimization batcher(-1);
    batcher.dynamics = dynamics;
    int i = 0;
    for (const MATRIX4& placement : placements) {
      cMesh* mesh = world.Quad("m" + std::to_string(i++), placement);
      mesh->SetTexture(0, white);
      sMeshRenderState::Write(mesh->RenderState->Culling, 0);
      batcher.addMesh(mesh);
    }
    batcher.generate();
    batcher.update(false);
    Draw(batcher);
    Dump(dynamics ? "placed_dynamics" : "placed_baked");
    pictures[dynamics] = Picture();
  }
  size_t lit = 0;
  size_t differing = 0;
  for (size_t p = 0; p < pictures[0].size(); ++p) {
    lit += pictures[0][p] > 0x80 ? 1 : 0;
    differing += (pictures[0][p] > 0x80) != (pictures[1][p] > 0x80) ? 1 : 0;
  }
  EXPECT_GT(lit, 200u) << "the three quads cover a fair part of the target";
  EXPECT_LE(differing, 6u) << "at most a few edge pixels apart";
}

TEST_F(BatchDrawGL, ABakedBatchDrawsItsMembersInPlace) {
  REQUIRE_CONTEXT();
  cObjectOptimization batcher(-1);
  for (float x : {-0.8f, 0.5f}) batcher.addMesh(Quad(std::to_string(x), x, -0.15f));
  batcher.addMesh(Quad("up", -0.15f, 0.35f));
  batcher.generate();
  ASSERT_EQ(batcher.groups.size(), 1u);
  EXPECT_EQ(batcher.groups[0].mesh->GetShader()->GetName(), "standard");
  Draw(batcher);
  Dump("batch_baked");
  for (float x : {-0.65f, 0.65f}) EXPECT_TRUE(Lit(x, 0.0f)) << "a quad at " << x;
  EXPECT_TRUE(Lit(0.0f, 0.5f));
  EXPECT_FALSE(Lit(0.0f, 0.0f));
}

}  // namespace
