#include <gtest/gtest.h>

#include <string>

#include "gfx/texture_manager.h"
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
      << "the cube loader's failure line\n" << text;
}

}  // namespace
