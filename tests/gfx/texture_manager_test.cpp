#include "gfx/texture_manager.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "gfx/render_device.h"
#include "kernel/kernel.h"
#include "recording_gl.h"
#include "support/log_capture.h"

using namespace zqv;

namespace {

TEST(TextureManagerCreate, SameSizeReusesOtherSizeReplaces) {
  LogCapture log;
  cManTexture textures;
  cTexture* first = textures.Create("lightmap", 1, 256, 128, MANAGER_STATIC);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetName(), "lightmap");
  EXPECT_EQ(first->GetFolder(), "");
  EXPECT_EQ(first->GetCreationValue(), 0);
  EXPECT_EQ(textures.Create("lightmap", 1, 256, 128, MANAGER_STATIC), first);

  first->RefAdd();
  cTexture* bigger = textures.Create("lightmap", 1, 512, 128, MANAGER_STATIC);
  EXPECT_NE(bigger, first);
  EXPECT_EQ(textures.Search("lightmap"), bigger);
  EXPECT_EQ(bigger->GetWidth(), 512);
  textures.GC();
  EXPECT_EQ(first->GetRefCount(), 1) << "the replaced texture lives while referenced";
  EXPECT_EQ(first->GetWidth(), 256);
  first->RefSub();
  textures.GC();
  EXPECT_EQ(LogCapture::Count(log.Take(), "Already loaded [lightmap], skipped..."), 1u);
}

TEST(TextureManagerCreate, DynamicTextureAskedForAsStaticIsKept) {
  cManTexture textures;
  cTexture* texture = textures.Create("shadow", 7, 64, 64, MANAGER_DYNAMIC);
  EXPECT_EQ(textures.Create("shadow", 7, 64, 64, MANAGER_STATIC), texture);
  texture->RefAdd();
  texture->RefSub();
  textures.GC();
  EXPECT_EQ(textures.Search("shadow"), texture);
}

// No image format is readable yet, so every file load takes the failure path.
TEST(TextureManagerGet, FailedLoadTriesEveryFolderAndLeavesTheKeyFree) {
  LogCapture log;
  cManTexture textures;
  textures.AddSearchFolder("object/common/shared/");
  EXPECT_EQ(textures.Get("texture/", "dust", 0, MANAGER_STATIC, false), nullptr);
  EXPECT_EQ(textures.Get("texture/", "dust", 0, MANAGER_STATIC, false), nullptr);
  textures.RemoveSearchFolder("object/common/shared/");
  EXPECT_EQ(textures.GetOrLoad("texture/", "sky", "sky_key", 0, MANAGER_STATIC, true), nullptr);
  std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, cXDebug::BuildLine(LOG_ERROR, "cTexture", "Load failed [dust]")), 4u)
      << "two folders, two requests";
  EXPECT_EQ(LogCapture::Count(text, cXDebug::BuildLine(LOG_INFO, "cManagerThreadSafe", "Failed dust")), 2u);
  EXPECT_EQ(LogCapture::Count(text, cXDebug::BuildLine(LOG_FATAL, "cTexture", "Load failed [sky]")), 1u);
  EXPECT_EQ(LogCapture::Count(text, "Failed sky_key"), 1u);
}

TEST(TextureManagerGet, TheTwoArgumentFormLoadsAStaticCube) {
  LogCapture log;
  cManTexture textures;
  EXPECT_EQ(textures.Get("texture/cube/", "cubes"), nullptr);
  const std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, cXDebug::BuildLine(LOG_FATAL, "cTexture", "Load failed [cubes]")), 1u)
      << "the cube loader's failure line\n"
      << text;
}

}  // namespace

namespace {

// The limit follows the process kernel's render device; OpenGL is asked
// only on a PC, once it has answered a size.
struct MaxTextureSize : testing::Test {
  cXKernel* kernel = GetKernel();
  cXD3D* before = kernel->m_d3d;
  cXD3D device{kernel};
  RecordingGL gl;
  cManTexture textures;

  void SetUp() override {
    device.SetGLCalls(&gl);
    kernel->m_d3d = &device;
  }
  void TearDown() override { kernel->m_d3d = before; }
};

TEST_F(MaxTextureSize, ByDeviceId) {
  const struct {
    CXD3D_DEVICEID id;
    int32_t size;
  } cases[] = {
      {CXD3D_DEVICEID_UNKNOW, 8192}, {CXD3D_DEVICEID_X360, 8192},
      {CXD3D_DEVICEID_PS3, 2048},    {CXD3D_DEVICEID_IPOD5, 2048},
      {CXD3D_DEVICEID_IPAD2, 4096},  {CXD3D_DEVICEID_IPHONE5, 4096},
      {CXD3D_DEVICEID_PSP, 512},     {CXD3D_DEVICEID_PS4, 0},
      {CXD3D_DEVICEID_ANDROID, 0},   {static_cast<CXD3D_DEVICEID>(40), 0},
  };
  for (const auto& c : cases) {
    device.SetDeviceId(c.id);
    EXPECT_EQ(textures.GetMaxTextureSize(), c.size) << c.id;
  }
  EXPECT_TRUE(gl.Take().empty()) << "only a PC asks OpenGL";
}

TEST_F(MaxTextureSize, APcAsksOpenGLUntilItAnswers) {
  device.SetDeviceId(CXD3D_DEVICEID_PC);
  gl.integers[GL_MAX_TEXTURE_SIZE] = 0;
  EXPECT_EQ(textures.GetMaxTextureSize(), 0);
  gl.integers[GL_MAX_TEXTURE_SIZE] = 16384;
  EXPECT_EQ(textures.GetMaxTextureSize(), 16384);
  gl.integers[GL_MAX_TEXTURE_SIZE] = 4096;
  EXPECT_EQ(textures.GetMaxTextureSize(), 16384) << "kept once known";
  EXPECT_EQ(gl.Take().size(), 2u);
}

}  // namespace
