// Textures on a real OpenGL context (a hidden GLFW window; Xvfb with Mesa on
// test machines): the load order, uploads by format, mipmaps, the deferred
// parameters, locks and pixel reads, reload and the memory report.
#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/camera_feed.h"
#include "gfx/image/image_formats.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "gl_test_support.h"
#include "image_test_support.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace imagetest;

namespace {

GLint TexParameter(GLenum target, GLuint name, GLenum parameter) {
  GLint value = -1;
  glBindTexture(target, name);
  glGetTexParameteriv(target, parameter, &value);
  glBindTexture(target, 0);
  return value;
}

GLint LevelParameter(GLuint name, GLint level, GLenum parameter) {
  GLint value = -1;
  glBindTexture(GL_TEXTURE_2D, name);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, parameter, &value);
  glBindTexture(GL_TEXTURE_2D, 0);
  return value;
}

template <class T>
std::vector<T> ReadBack(GLuint name, GLenum format, GLenum type, size_t count) {
  std::vector<T> out(count);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, format, type, out.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return out;
}

TEST(TextureLoad, KindsAreTriedInTheOrderDdsPngTgaHdr) {
  LogCapture log(LOG_ERROR);
  MemFiles files;
  files.Add("tex/both.dds", Fixture("dds_dxt1_64.dds"));
  files.Add("tex/both.png", Fixture("png_rgb8.png"));
  files.Add("tex/dds.dds", Fixture("dds_dxt5_64.dds"));
  files.Add("tex/png.png", Fixture("png_rgba8.png"));
  files.Add("tex/tga.tga", Fixture("tga_rgb24.tga"));
  files.Add("tex/hdr.hdr", Fixture("hdr_flat4.hdr"));
  struct sCase {
    const char* name;
    int32_t fileKind;
    int32_t width;
  };
  for (const sCase& c :
       {sCase{"both", TEXTURE_FILE_DDS, 64}, sCase{"dds", TEXTURE_FILE_DDS, 64}, sCase{"png", TEXTURE_FILE_PNG, 13},
        sCase{"tga", TEXTURE_FILE_TGA, 13}, sCase{"hdr", TEXTURE_FILE_HDR, 4}}) {
    SCOPED_TRACE(c.name);
    cTexture texture;
    EXPECT_EQ(texture.GetKind(), TEXTURE_FORMAT_NONE);
    ASSERT_EQ(texture.LoadFile("tex/", c.name, TEXTURE_MEM_FREE), 1);
    EXPECT_EQ(texture.GetKind(), TEXTURE_FORMAT_IMAGE);
    EXPECT_EQ(texture.GetTextureGL()->GetFileKind(), c.fileKind);
    EXPECT_EQ(texture.GetWidth(), c.width);
    EXPECT_EQ(texture.GetGLName(), 0u) << "loading never makes a GL texture";
  }
  // The folder "./" stands for none.
  cTexture plain;
  EXPECT_EQ(plain.LoadFile("./", "tex/png", TEXTURE_MEM_FREE), 1);

  cTexture missing;
  EXPECT_EQ(missing.LoadFile("tex/", "missing", TEXTURE_MEM_FREE), 0);
  EXPECT_EQ(missing.GetKind(), TEXTURE_FORMAT_NONE);
  EXPECT_EQ(missing.GetWidth(), 0);
  const std::string text = log.Take();
  EXPECT_EQ(LogCapture::Count(text, "Load failed"), 1u) << text;
  EXPECT_EQ(LogCapture::Count(text, cXDebug::BuildLine(LOG_ERROR, "cTexture", "Load failed [missing]")), 1u);
}

TEST(TextureLoad, ACubeStopsAtItsFirstMissingFaceAndKeepsTheOthers) {
  LogCapture log(LOG_FATAL);
  MemFiles files;
  for (const char* face : {"_c00", "_c01", "_c02"})
    files.Add(std::string("tex/sky") + face + ".png", Fixture("png_rgb8.png"));
  cTextureGL gl(GetKernel(), "sky", TEXTURE_MEM_FREE);
  EXPECT_EQ(gl.LoadCube("tex/", "sky", TEXTURE_FILE_PNG), 0);
  ASSERT_EQ(gl.GetFaceCount(), 6);
  for (int face = 0; face < 3; ++face) EXPECT_NE(gl.GetFace(face), nullptr) << face;
  for (int face = 3; face < 6; ++face) EXPECT_EQ(gl.GetFace(face), nullptr) << face;

  cTexture cube;
  EXPECT_EQ(cube.LoadCube("tex/", "sky", TEXTURE_MEM_FREE), 0);
  EXPECT_EQ(LogCapture::Count(log.Take(), cXDebug::BuildLine(LOG_FATAL, "cTexture", "Load failed [sky]")), 1u);

  files.Add("tex/sky_c03.png", Fixture("png_rgb8.png"));
  files.Add("tex/sky_c04.png", Fixture("png_rgb8.png"));
  files.Add("tex/sky_c05.png", Fixture("png_rgb8.png"));
  cTexture whole;
  ASSERT_EQ(whole.LoadCube("tex/", "sky", TEXTURE_MEM_FREE), 1);
  EXPECT_EQ(whole.GetKind(), TEXTURE_FORMAT_CUBE_FILES);
  EXPECT_TRUE(whole.IsCube());
}

struct TextureGL : testing::Test {
  GLWindows windows;
  MemFiles files;
};

#define REQUIRE_WINDOW() REQUIRE_GL(windows)

TEST_F(TextureGL, UploadsByChannelsAndFormat) {
  REQUIRE_WINDOW();
  files.Add("tex/rgba.png", Fixture("png_rgba8.png"));
  files.Add("tex/rgb.png", Fixture("png_rgb8.png"));
  files.Add("tex/hdr.hdr", Fixture("hdr_rle16.hdr"));

  cTexture rgba;
  ASSERT_EQ(rgba.LoadFile("tex/", "rgba", TEXTURE_MEM_KEEP), 1);
  rgba.Update();
  ASSERT_NE(rgba.GetGLName(), 0u);
  EXPECT_EQ(LevelParameter(rgba.GetGLName(), 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
  const Bytes rgbaPixels = Level0(*rgba.GetTextureGL()->GetFace(0));
  EXPECT_EQ(ReadBack<uint8_t>(rgba.GetGLName(), GL_RGBA, GL_UNSIGNED_BYTE, rgbaPixels.size()), rgbaPixels);

  cTexture rgb;
  ASSERT_EQ(rgb.LoadFile("tex/", "rgb", TEXTURE_MEM_KEEP), 1);
  rgb.Update();
  EXPECT_EQ(LevelParameter(rgb.GetGLName(), 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB8);
  const Bytes rgbPixels = Level0(*rgb.GetTextureGL()->GetFace(0));
  EXPECT_EQ(ReadBack<uint8_t>(rgb.GetGLName(), GL_RGB, GL_UNSIGNED_BYTE, rgbPixels.size()), rgbPixels)
      << "odd rows need the unpack alignment of 1";

  cTexture hdr;
  ASSERT_EQ(hdr.LoadFile("tex/", "hdr", TEXTURE_MEM_KEEP), 1);
  hdr.Update();
  EXPECT_EQ(LevelParameter(hdr.GetGLName(), 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA32F);
  const auto* floats = reinterpret_cast<const float*>(hdr.GetTextureGL()->GetFace(0)->GetPixels(0));
  const std::vector<float> expected(floats, floats + 16 * 4 * 4);
  EXPECT_EQ(ReadBack<float>(hdr.GetGLName(), GL_RGBA, GL_FLOAT, expected.size()), expected);

  cTexture grey;
  grey.Create(TEXTURE_FORMAT_LUMINANCE, 3, 2, "grey");
  uint8_t* bytes = grey.Lock(2);
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 6; ++i) bytes[i] = static_cast<uint8_t>(40 * i + 5);
  grey.Unlock();
  grey.Update();
  const GLint greyFormat = LevelParameter(grey.GetGLName(), 0, GL_TEXTURE_INTERNAL_FORMAT);
  EXPECT_TRUE(greyFormat == GL_LUMINANCE || greyFormat == GL_LUMINANCE8) << std::hex << greyFormat;
  EXPECT_EQ(ReadBack<uint8_t>(grey.GetGLName(), GL_LUMINANCE, GL_UNSIGNED_BYTE, 6),
            (std::vector<uint8_t>{5, 45, 85, 125, 165, 205}));

  // Storage without pixels, by the created format.
  struct sStorage {
    int32_t format;
    GLint internal;
  };
  for (const sStorage& s :
       {sStorage{TEXTURE_FORMAT_RGBA8, GL_RGBA8}, sStorage{TEXTURE_FORMAT_RGBA16F, GL_RGBA16F},
        sStorage{TEXTURE_FORMAT_RGBA32F, GL_RGBA32F}, sStorage{TEXTURE_FORMAT_RGB565, GL_RGB},
        sStorage{TEXTURE_FORMAT_DEPTH16, GL_DEPTH_COMPONENT16}, sStorage{TEXTURE_FORMAT_DEPTH24, GL_DEPTH_COMPONENT24},
        sStorage{TEXTURE_FORMAT_DEPTH24_STENCIL8, GL_DEPTH24_STENCIL8}}) {
    SCOPED_TRACE(s.format);
    cTexture made;
    made.Create(s.format, 16, 8, "made");
    made.Update();
    ASSERT_NE(made.GetGLName(), 0u);
    const GLint internal = LevelParameter(made.GetGLName(), 0, GL_TEXTURE_INTERNAL_FORMAT);
    if (s.format == TEXTURE_FORMAT_RGB565) {
      EXPECT_TRUE(internal == GL_RGB || internal == GL_RGB565 || internal == GL_RGB8) << std::hex << internal;
      EXPECT_LE(LevelParameter(made.GetGLName(), 0, GL_TEXTURE_RED_SIZE), 8);
    } else {
      EXPECT_EQ(internal, s.internal);
    }
    EXPECT_EQ(LevelParameter(made.GetGLName(), 0, GL_TEXTURE_WIDTH), 16);
  }
  std::string error;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The driver's decoding of DXT1 blocks against ImageMagick's of the same file.
TEST_F(TextureGL, CompressedLevelsAreUploadedAsTheyAre) {
  REQUIRE_WINDOW();
  if (!GLEW_EXT_texture_compression_s3tc) GTEST_SKIP() << "no S3TC on this driver";
  files.Add("tex/dxt1.dds", Fixture("dds_dxt1_64.dds"));
  cTexture dxt;
  ASSERT_EQ(dxt.LoadFile("tex/", "dxt1", TEXTURE_MEM_FREE), 1);
  dxt.Update();
  ASSERT_NE(dxt.GetGLName(), 0u);
  EXPECT_EQ(LevelParameter(dxt.GetGLName(), 0, GL_TEXTURE_INTERNAL_FORMAT), GL_COMPRESSED_RGB_S3TC_DXT1_EXT);
  EXPECT_EQ(LevelParameter(dxt.GetGLName(), 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE), 2048);
  const std::vector<uint8_t> decoded = ReadBack<uint8_t>(dxt.GetGLName(), GL_RGBA, GL_UNSIGNED_BYTE, 64 * 64 * 4);
  const Bytes reference = Fixture("dds_dxt1_64.rgba");
  ASSERT_EQ(decoded.size(), reference.size());
  int worst = 0;
  for (size_t i = 0; i < decoded.size(); ++i) {
    if (i % 4 == 3) continue;  // the opaque format's alpha
    worst = std::max(worst, std::abs(decoded[i] - reference[i]));
  }
  EXPECT_LE(worst, 4) << "decoders round the interpolated colours differently";
  EXPECT_EQ(dxt.Lock(1), nullptr) << "memory type 0 frees the CPU copy after the upload";
  dxt.Unlock();
}

TEST_F(TextureGL, MipmapsByPowerOfTwoSizeAndFormat) {
  REQUIRE_WINDOW();
  files.Add("tex/levels.dds", Fixture("dds_dxt5_64_mips.dds"));
  files.Add("tex/single.dds", Fixture("dds_dxt5_64.dds"));
  files.Add("tex/hdr.hdr", Fixture("hdr_rle16.hdr"));
  struct sCase {
    const char* what;
    int32_t format;  // -1: load "name" instead
    const char* name;
    int32_t width;
    int32_t height;
    int32_t maxLevel;
  };
  const sCase cases[] = {
      {"256 x 64 image", TEXTURE_FORMAT_IMAGE, nullptr, 256, 64, 8},
      {"64 x 256 image", TEXTURE_FORMAT_IMAGE, nullptr, 64, 256, 6},
      {"100 x 64 image", TEXTURE_FORMAT_IMAGE, nullptr, 100, 64, 0},
      {"render-target colour", TEXTURE_FORMAT_RGBA8, nullptr, 256, 256, 0},
      {"DDS with its levels", -1, "levels", 0, 0, 6},
      {"compressed single level", -1, "single", 0, 0, 0},
      {"HDR", -1, "hdr", 0, 0, 4},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    cTexture texture;
    if (c.format >= 0) {
      texture.Create(c.format, c.width, c.height, c.what);
    } else {
      ASSERT_EQ(texture.LoadFile("tex/", c.name, TEXTURE_MEM_FREE), 1);
    }
    texture.Update();
    ASSERT_NE(texture.GetGLName(), 0u);
    EXPECT_EQ(texture.GetTextureGL()->GetMaxLevel(), c.maxLevel);
    EXPECT_EQ(texture.GetMaxLevel(),
              c.maxLevel == 0 ? texture.GetTextureGL()->GetFace(0)->GetLevelCount() - 1 : c.maxLevel - 1);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, texture.GetGLName(), GL_TEXTURE_MAX_LEVEL), c.maxLevel);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, texture.GetGLName(), GL_TEXTURE_MIN_FILTER),
              c.maxLevel != 0 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  }
}

TEST_F(TextureGL, SamplingSettersWaitForTheUpdateAndApplyOnce) {
  REQUIRE_WINDOW();
  cTexture texture;
  texture.Create(TEXTURE_FORMAT_IMAGE, 8, 8, "sampled");
  texture.Update();
  const GLuint name = texture.GetGLName();
  ASSERT_NE(name, 0u);
  EXPECT_EQ(TexParameter(GL_TEXTURE_2D, name, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(TexParameter(GL_TEXTURE_2D, name, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);

  texture.SetFilter(1, 1);
  texture.SetWrap(2);
  texture.SetBaseLevel(5);
  EXPECT_EQ(TexParameter(GL_TEXTURE_2D, name, GL_TEXTURE_MAG_FILTER), GL_LINEAR) << "nothing before the update";
  EXPECT_TRUE(texture.GetTextureGL()->IsParametersDirty());
  texture.Update();
  EXPECT_FALSE(texture.GetTextureGL()->IsParametersDirty());
  EXPECT_EQ(texture.GetGLName(), name) << "parameters alone do not upload again";
  EXPECT_EQ(TexParameter(GL_TEXTURE_2D, name, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  EXPECT_EQ(TexParameter(GL_TEXTURE_2D, name, GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
  EXPECT_EQ(TexParameter(GL_TEXTURE_2D, name, GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);
  EXPECT_EQ(TexParameter(GL_TEXTURE_2D, name, GL_TEXTURE_BASE_LEVEL), 3) << "clamped to the maximum level of 8 x 8";
  EXPECT_EQ(texture.GetTextureGL()->GetBaseLevel(), 3);

  // Modes without a GL value are kept but change nothing.
  texture.SetFilter(7, 7);
  texture.SetWrap(9);
  texture.Update();
  EXPECT_EQ(texture.GetTextureGL()->GetMagFilter(), 7);
  EXPECT_EQ(TexParameter(GL_TEXTURE_2D, name, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  EXPECT_EQ(TexParameter(GL_TEXTURE_2D, name, GL_TEXTURE_WRAP_S), GL_MIRRORED_REPEAT);

  // An applied setter reaches GL at once and leaves the texture's binding alone.
  glActiveTexture(GL_TEXTURE3);
  GLuint other = 0;
  glGenTextures(1, &other);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, other);
  glActiveTexture(GL_TEXTURE3);
  texture.GetTextureGL()->SetWrap(3, true);
  GLint unit = 0;
  GLint bound = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(unit, GL_TEXTURE3);
  EXPECT_EQ(static_cast<GLuint>(bound), other);
  EXPECT_EQ(TexParameter(GL_TEXTURE_2D, name, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_BORDER);
  glDeleteTextures(1, &other);
}

TEST_F(TextureGL, LocksAndMemoryTypes) {
  REQUIRE_WINDOW();
  files.Add("tex/image.png", Fixture("png_rgb8.png"));

  cTexture freed;
  ASSERT_EQ(freed.LoadFile("tex/", "image", TEXTURE_MEM_FREE), 1);
  freed.Update();
  EXPECT_NE(freed.GetGLName(), 0u);
  EXPECT_EQ(freed.Lock(1), nullptr) << "memory type 0 frees the CPU copy after the upload";
  EXPECT_EQ(freed.Unlock(), 1);

  cTexture cpuOnly;
  ASSERT_EQ(cpuOnly.LoadFile("tex/", "image", TEXTURE_MEM_CPU), 1);
  cpuOnly.Update();
  EXPECT_EQ(cpuOnly.GetGLName(), 0u) << "memory type 1 is never uploaded";
  EXPECT_NE(cpuOnly.Lock(1), nullptr);
  cpuOnly.Unlock();

  cTexture kept;
  ASSERT_EQ(kept.LoadFile("tex/", "image", TEXTURE_MEM_KEEP), 1);
  kept.Update();
  cTextureGL* gl = kept.GetTextureGL();
  ASSERT_NE(kept.Lock(1), nullptr);
  EXPECT_EQ(kept.Lock(2), nullptr) << "a locked texture is not locked again";
  EXPECT_EQ(kept.Unlock(), 1);
  EXPECT_FALSE(gl->IsPixelsDirty()) << "a read lock uploads nothing";
  uint8_t* pixels = kept.Lock(2);
  ASSERT_NE(pixels, nullptr);
  pixels[0] = 201;
  EXPECT_EQ(kept.Unlock(), 2);
  EXPECT_TRUE(gl->IsPixelsDirty()) << "a write lock uploads again";
  kept.Update();
  EXPECT_FALSE(gl->IsPixelsDirty());
  EXPECT_EQ(ReadBack<uint8_t>(kept.GetGLName(), GL_RGB, GL_UNSIGNED_BYTE, 13 * 9 * 3)[0], 201);

  // Formats 1 to 4 are read back from the GL texture into a CPU copy.
  cTexture target;
  target.Create(TEXTURE_FORMAT_RGBA8, 2, 2, "target");
  target.Update();
  const uint8_t quad[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  glBindTexture(GL_TEXTURE_2D, target.GetGLName());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, quad);
  glBindTexture(GL_TEXTURE_2D, 0);
  const uint8_t* read = target.Lock(1);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Bytes(read, read + 16), Bytes(quad, quad + 16));
  target.Unlock();
  // What is drawn afterwards shows in the next read lock: the copy is read again.
  const uint8_t later[16] = {90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105};
  glBindTexture(GL_TEXTURE_2D, target.GetGLName());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, later);
  glBindTexture(GL_TEXTURE_2D, 0);
  read = target.Lock(1);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Bytes(read, read + 16), Bytes(later, later + 16));
  target.Unlock();
}

TEST_F(TextureGL, PixelsAreReadByTheImagesOwnChannels) {
  REQUIRE_WINDOW();
  cTexture rgb;
  rgb.Create(TEXTURE_FORMAT_IMAGE, 64, 32, "rgb");
  uint8_t* pixels = rgb.Lock(2);
  ASSERT_NE(pixels, nullptr);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = pixels + (y * 64 + x) * 3;
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = 7;
    }
  }
  rgb.Unlock();
  EXPECT_EQ(rgb.GetPixel(0.5f, 0.5f, true), 0xFF070000u | 16u << 8 | 32u) << "pixel (32, 16)";
  EXPECT_EQ(rgb.GetPixel(64.0f, 32.0f, false), 0xFF071F3Fu) << "(width, height) reads the last pixel";
  EXPECT_EQ(rgb.GetPixel(-3.0f, 0.0f, false), 0xFF070000u) << "clamped to the first";

  // An 8-bit TGA is a 1-channel image of format 0.
  files.Add("tex/grey.tga", Fixture("tga_grey8_topleft.tga"));
  cTexture grey;
  ASSERT_EQ(grey.LoadFile("tex/", "grey", TEXTURE_MEM_FREE), 1);
  const Bytes greyBytes = Fixture("tga_grey8.gray");
  EXPECT_EQ(grey.GetPixel(2.0f, 1.0f, false), 0xFF000000u | greyBytes[13 + 2])
      << "missing colour channels 0, alpha 255";
  // A read while someone else holds the lock reads nothing and keeps their lock.
  ASSERT_NE(grey.Lock(3), nullptr);
  EXPECT_EQ(grey.GetPixel(1.0f, 0.0f, false), 0u);
  EXPECT_EQ(grey.GetTextureGL()->GetLockMode(), 3);
  grey.Unlock();
  cTexture luminance;
  luminance.Create(TEXTURE_FORMAT_LUMINANCE, 2, 1, "luminance");
  EXPECT_EQ(luminance.GetPixel(0.0f, 0.0f, false), 0u) << "created formats other than 0 to 3 read 0";

  files.Add("tex/rgba.png", Fixture("png_rgba8.png"));
  cTexture rgba;
  ASSERT_EQ(rgba.LoadFile("tex/", "rgba", TEXTURE_MEM_KEEP), 1);
  const uint8_t* p = rgba.GetTextureGL()->GetFace(0)->GetPixels(0) + (13 + 1) * 4;
  EXPECT_EQ(rgba.GetPixel(1.0f, 1.0f, false), static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24));
}

TEST_F(TextureGL, ReloadKeepsFiltersAndWrapAndMemoryIsReported) {
  REQUIRE_WINDOW();
  LogCapture log(LOG_FATAL);  // gives the kernel its debug service
  files.Add("tex/image.png", Fixture("png_rgb8.png"));
  cXDebug* debug = GetKernel()->GetDebug();
  const uint32_t before = debug->GetMemoryTotal();
  {
    cTexture texture;
    ASSERT_EQ(texture.LoadFile("tex/", "image", TEXTURE_MEM_FREE), 1);
    texture.Update();
    EXPECT_EQ(debug->GetMemoryTotal(), before + 13 * 9 * 3);
    EXPECT_EQ(debug->GetMemory("image"), 13 * 9 * 3);
    texture.SetFilter(1, 0);
    texture.SetWrap(0);
    ASSERT_EQ(texture.Reload("tex/", "image", TEXTURE_MEM_FREE), 1);
    EXPECT_EQ(debug->GetMemoryTotal(), before) << "the old GL texture went with its memory";
    EXPECT_EQ(texture.GetTextureGL()->GetMagFilter(), 1);
    EXPECT_EQ(texture.GetTextureGL()->GetWrap(), 0);
    texture.Update();
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, texture.GetGLName(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, texture.GetGLName(), GL_TEXTURE_WRAP_S), GL_REPEAT);

    cTexture cube;
    cube.Create(TEXTURE_FORMAT_CUBE_RGBA8, 4, 4, "cube");
    cube.Update();
    EXPECT_EQ(debug->GetMemoryTotal(), before + 13 * 9 * 3 + 6 * 4 * 4 * 4);
    EXPECT_EQ(cube.ReloadFromSource(), 0);
    EXPECT_EQ(cube.GetKind(), TEXTURE_FORMAT_CUBE_RGBA8) << "a created texture has no source";
  }
  EXPECT_EQ(debug->GetMemoryTotal(), before);
}

// A reload that cannot read its file (gone, or no longer an image) logs and
// keeps the texture as it was: same record, same GL texture, same pixels.
TEST_F(TextureGL, AFailedReloadKeepsTheOldPicture) {
  REQUIRE_WINDOW();
  const Bytes png = Fixture("png_rgb8.png");
  for (const char* what : {"removed", "broken"}) {
    SCOPED_TRACE(what);
    const std::string file = std::string("tex/") + what + ".png";
    cFileMan_MemData::RegisterCopy(file, png);
    cTexture texture;
    ASSERT_EQ(texture.LoadFile("tex/", what, TEXTURE_MEM_KEEP), 1);
    texture.Update();
    const cTextureGL* record = texture.GetTextureGL();
    const uint32_t name = texture.GetGLName();
    const uint32_t pixel = texture.GetPixel(3.0f, 2.0f, false);
    cFileMan_MemData::Unregister(file);
    if (std::string(what) == "broken") cFileMan_MemData::RegisterCopy(file, Bytes(40, 0x5A));

    LogCapture log(LOG_ERROR);
    EXPECT_EQ(texture.Reload("tex/", what, TEXTURE_MEM_KEEP), 0);
    EXPECT_NE(log.Take().find("Reload failed [" + std::string(what) + "]"), std::string::npos);
    EXPECT_EQ(texture.GetTextureGL(), record);
    EXPECT_EQ(texture.GetGLName(), name);
    EXPECT_EQ(texture.GetWidth(), 13);
    EXPECT_EQ(texture.GetPixel(3.0f, 2.0f, false), pixel);
    EXPECT_EQ(texture.GetKind(), TEXTURE_FORMAT_IMAGE);
    cFileMan_MemData::Unregister(file);
  }
}

// Without a current context nothing reaches GL and the upload waits.
TEST_F(TextureGL, UploadWaitsForAContext) {
  REQUIRE_WINDOW();
  files.Add("tex/image.png", Fixture("png_rgb8.png"));
  cTexture texture;
  ASSERT_EQ(texture.LoadFile("tex/", "image", TEXTURE_MEM_FREE), 1);
  glfwMakeContextCurrent(nullptr);
  texture.Update();
  EXPECT_EQ(texture.GetGLName(), 0u);
  EXPECT_TRUE(texture.GetTextureGL()->IsPixelsDirty());
  windows.Use(windows.First());
  texture.Update();
  EXPECT_NE(texture.GetGLName(), 0u);
}

// The camera feed's textures are 0 x 0: an update never makes a GL texture.
TEST_F(TextureGL, CameraFeedTexturesAreNeverUploaded) {
  REQUIRE_WINDOW();
  cXKernel* kernel = GetKernel();
  cManTexture textures;
  kernel->m_manTexture = &textures;
  {
    cXCameraFeed feed(kernel);
    ASSERT_NE(feed.GetCameraTexture(), nullptr);
    for (cTexture* texture : {feed.GetCameraTexture(), feed.GetPhotoTexture()}) {
      texture->Update();
      EXPECT_EQ(texture->GetGLName(), 0u);
      EXPECT_FALSE(texture->GetTextureGL()->IsPixelsDirty());
    }
  }
  kernel->m_manTexture = nullptr;
}

}  // namespace
