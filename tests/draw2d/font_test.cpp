// Fonts: BMFont descriptors (refusals, page names, glyph numbers), outline
// fonts checked against FreeType itself (plain and outlined glyphs, sizes,
// missing codes, the default face), and the font manager (loading once,
// folders, searches).
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "draw2d/font.h"
#include "draw2d/font_manager.h"
#include "draw2d_test_support.h"
#include "gfx/texture.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace zqv::test2d;

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/";

std::vector<uint8_t> ReadDisk(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A descriptor over one 64 x 32 page "fonts/page_0.tga".
std::string Descriptor(const std::string& info, const std::string& common, const std::string& pages,
                       const std::string& chars) {
  return "<?xml version=\"1.0\"?><font>" + info + common + pages + "<chars>" + chars + "</chars></font>";
}

const std::string kCommon = "<common lineHeight=\"16\" base=\"12\" scaleW=\"64\" scaleH=\"32\" spaceHeight=\"2\"/>";
const std::string kPages = "<pages><page id=\"0\" file=\"page_0.tga\"/></pages>";

struct BitmapFonts : testing::Test {
  KernelScope scope;
  MemoryFiles files;
  void SetUp() override { files.Add("fonts/page_0.tga", MakeTGA(64, 32)); }
};

TEST_F(BitmapFonts, GlyphsAndMetricsInPageUnits) {
  files.Add("fonts/bm.fnt",
            Descriptor("<info outline=\"1\" spacing=\"2,3\"/>", kCommon, kPages,
                       "<char id=\"65\" x=\"8\" y=\"4\" xoffset=\"1\" yoffset=\"2\" width=\"6\" height=\"10\" "
                       "xadvance=\"7\" page=\"0\"/>"
                       "<char id=\"66\" x=\"16\" y=\"0\" width=\"6\" height=\"10\" xadvance=\"1+2*4\" page=\"0\"/>"
                       "<char id=\"65\" x=\"24\" y=\"4\" xoffset=\"1\" yoffset=\"2\" width=\"6\" height=\"10\" "
                       "xadvance=\"7.9\" page=\"0\"/>"
                       "<char x=\"0\"/><glyph id=\"67\"/>"));
  cFont font(MANAGER_STATIC);
  ASSERT_TRUE(font.Load("fonts/", "bm"));
  EXPECT_FALSE(font.IsOutline());
  EXPECT_EQ(font.GetGlyphs().size(), 2u) << "a repeated id overwrites; entries without an id are skipped";
  const sGlyph* a = font.FindGlyph('A');
  ASSERT_NE(a, nullptr);
  EXPECT_DOUBLE_EQ(a->u, 24 / 64.0) << "the later A";
  EXPECT_DOUBLE_EQ(a->v, 4 / 32.0);
  EXPECT_DOUBLE_EQ(a->xOffset, 1 / 64.0);
  EXPECT_DOUBLE_EQ(a->yOffset, 2 / 32.0);
  EXPECT_DOUBLE_EQ(a->width, 6 / 64.0);
  EXPECT_DOUBLE_EQ(a->height, 10 / 32.0);
  EXPECT_DOUBLE_EQ(a->advance, (7 + 1 + 2) / 64.0) << "advance, outline and spacing; numbers truncated";
  EXPECT_DOUBLE_EQ(font.FindGlyph('B')->advance, (9 + 1 + 2) / 64.0) << "numbers are expressions";
  EXPECT_DOUBLE_EQ(font.GetMetrics().lineHeight, 16 / 32.0);
  EXPECT_FLOAT_EQ(font.GetMetrics().lineGap, (2 + 3) / 32.0f);
  EXPECT_DOUBLE_EQ(font.GetMetrics().maxAdvance, 12 / 64.0);
  EXPECT_EQ(font.GetMetrics().pageWidth, 64);
  EXPECT_EQ(font.GetOutlineWidth(), 1);
  ASSERT_NE(font.GetPage(0), nullptr);
  EXPECT_EQ(scope.kernel->m_manTexture->Search("page_0"), font.GetPage(0)) << "page_0.tga asked as page_0";
}

TEST_F(BitmapFonts, DescriptorRules) {
  files.Add("fonts/noinfo.fnt", Descriptor("", kCommon, kPages, "<char id=\"65\" xadvance=\"5\"/>"));
  files.Add("fonts/nooutline.fnt", Descriptor("<info spacing=\"1,1\"/>", kCommon, kPages, ""));
  files.Add("fonts/nocommon.fnt", Descriptor("", "", kPages, ""));
  files.Add("fonts/nopage.fnt", Descriptor("", kCommon, "<pages><page id=\"0\" file=\"missing.tga\"/></pages>", ""));
  files.Add("fonts/empty.fnt", "<?xml version=\"1.0\"?><!-- nothing -->");
  files.Add("fonts/font.jpeg.tga", MakeTGA(8, 8));
  files.Add("fonts/jpeg.fnt", Descriptor("", kCommon, "<pages><page id=\"0\" file=\"font.jpeg\"/></pages>", ""));
  LogCapture capture(LOG_NONE);

  cFont noInfo(MANAGER_STATIC);
  ASSERT_TRUE(noInfo.Load("fonts/", "noinfo"));
  EXPECT_DOUBLE_EQ(noInfo.FindGlyph('A')->advance, 5 / 64.0) << "no outline, no spacing";
  EXPECT_FLOAT_EQ(noInfo.GetMetrics().lineGap, 2 / 32.0f);

  for (const char* refused : {"nooutline", "nocommon", "nopage"}) {
    cFont font(MANAGER_STATIC);
    EXPECT_FALSE(font.LoadBMFont("fonts/", refused)) << refused;
    EXPECT_FALSE(font.Load("fonts/", refused)) << refused << ": and no font XML either";
  }
  for (const char* missing : {"lineHeight", "base", "scaleW", "scaleH"}) {
    std::string common = kCommon;
    const size_t at = common.find(missing);
    common.erase(at, common.find('"', common.find('"', at) + 1) + 1 - at);
    files.Add(std::string("fonts/missing_") + missing + ".fnt", Descriptor("", common, kPages, ""));
    cFont font(MANAGER_STATIC);
    EXPECT_FALSE(font.LoadBMFont("fonts/", std::string("missing_") + missing)) << missing;
  }
  cFont empty(MANAGER_STATIC);
  EXPECT_TRUE(empty.LoadBMFont("fonts/", "empty")) << "no root element: a font without glyphs";
  EXPECT_TRUE(empty.GetGlyphs().empty());

  cFont jpeg(MANAGER_STATIC);
  ASSERT_TRUE(jpeg.Load("fonts/", "jpeg"));
  EXPECT_NE(scope.kernel->m_manTexture->Search("font.jpeg"), nullptr) << "five-letter extensions stay";
}

// Glyph numbers out of range, and glyphs on pages the descriptor did not
// declare, are skipped with a log line; the font's other glyphs load.
TEST_F(BitmapFonts, GlyphsWithNumbersOutOfRangeOrUndeclaredPagesAreSkipped) {
  const struct {
    const char* attributes;
    const char* line;
  } cases[] = {
      {"width=\"19444444444\"", "Glyph 66 has a number out of range"},
      {"x=\"-3000000000\"", "Glyph 66 has a number out of range"},
      {"xoffset=\"65537\"", "Glyph 66 has a number out of range"},
      {"yoffset=\"-1000000000000000000000000000000\"", "Glyph 66 has a number out of range"},
      {"height=\"-65537\"", "Glyph 66 has a number out of range"},
      {"xadvance=\"2147483648\"", "Glyph 66 has a number out of range"},
      {"y=\"70000*70000\"", "Glyph 66 has a number out of range"},
      {"page=\"4294967295\"", "Glyph 66 has a number out of range"},
      {"page=\"1\"", "Glyph 66 is on undeclared page 1"},
      {"page=\"-1\"", "Glyph 66 is on undeclared page -1"},
      {"page=\"65536\"", "Glyph 66 is on undeclared page 65536"},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    const std::string name = "range" + std::to_string(index++);
    files.Add("fonts/" + name + ".fnt", Descriptor("", kCommon, kPages,
                                                   "<char id=\"65\" x=\"8\" width=\"6\" xadvance=\"7\" page=\"0\"/>"
                                                   "<char id=\"66\" " +
                                                       std::string(c.attributes) + "/>"));
    LogCapture log(LOG_WARNING);
    cFont font(MANAGER_STATIC);
    const bool loaded = font.LoadBMFont("fonts/", name);
    const std::string text = log.Take();
    ASSERT_TRUE(loaded) << text;
    EXPECT_NE(font.FindGlyph('A'), nullptr);
    EXPECT_EQ(font.FindGlyph('B'), nullptr);
    EXPECT_NE(text.find("cFont]" + std::string(c.line) + " [fonts/" + name + ".fnt]"), std::string::npos) << text;
  }

  // The edges of the range still load.
  files.Add("fonts/edges.fnt",
            Descriptor("", kCommon, kPages,
                       "<char id=\"66\" x=\"65536\" xoffset=\"-65536\" xadvance=\"65535.9\" page=\"0\"/>"));
  cFont font(MANAGER_STATIC);
  ASSERT_TRUE(font.LoadBMFont("fonts/", "edges"));
  ASSERT_NE(font.FindGlyph('B'), nullptr);
  EXPECT_DOUBLE_EQ(font.FindGlyph('B')->u, 65536 / 64.0);
  EXPECT_DOUBLE_EQ(font.FindGlyph('B')->advance, 65535 / 64.0);
}

// Outline fonts over DejaVu from the installed package (memory files), with
// a FreeType face of our own to compare with.
struct OutlineFonts : testing::Test {
  KernelScope scope;
  MemoryFiles files;
  std::vector<uint8_t> sans;
  std::vector<uint8_t> mono;
  FT_Library library = nullptr;

  void SetUp() override {
    sans = ReadDisk(std::string(kDejaVu) + "DejaVuSans.ttf");
    mono = ReadDisk(std::string(kDejaVu) + "DejaVuSansMono.ttf");
    if (sans.empty() || mono.empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    files.Add("fonts/DejaVuSans.ttf", sans);
    files.Add("fonts/DejaVuSansMono.ttf", mono);
    files.Add("fonts/sans.xml",
              "<font><entrys spaceHeight=\"0.25\"><entry file=\"DejaVuSans.ttf\" default=\"true\"/></entrys></font>");
    files.Add("fonts/outlined.xml", "<font><entrys outline=\"true\"><entry file=\"DejaVuSans.ttf\"/></entrys></font>");
    files.Add("fonts/pair.xml",
              "<x><entrys><entry file=\"DejaVuSansMono.ttf\"/><entry file=\"missing.ttf\"/>"
              "<entry file=\"DejaVuSans.ttf\"/></entrys></x>");
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
  }
  void TearDown() override {
    if (library != nullptr) FT_Done_FreeType(library);
  }
  // The glyph as FreeType renders it directly.
  std::vector<uint8_t> Reference(const std::vector<uint8_t>& file, int32_t size, char16_t code, int32_t* width,
                                 int32_t* rows, int32_t* left, int32_t* top) {
    FT_Face face = nullptr;
    EXPECT_EQ(FT_New_Memory_Face(library, file.data(), static_cast<FT_Long>(file.size()), 0, &face), 0);
    FT_Set_Char_Size(face, size * 64, size * 64, 72, 72);
    EXPECT_EQ(FT_Load_Char(face, code, FT_LOAD_FORCE_AUTOHINT), 0);
    EXPECT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    *width = static_cast<int32_t>(bitmap.width);
    *rows = static_cast<int32_t>(bitmap.rows);
    *left = face->glyph->bitmap_left;
    *top = face->glyph->bitmap_top;
    std::vector<uint8_t> out;
    for (unsigned int y = 0; y < bitmap.rows; ++y) {
      out.insert(out.end(), bitmap.buffer + y * bitmap.pitch, bitmap.buffer + y * bitmap.pitch + bitmap.width);
    }
    FT_Done_Face(face);
    return out;
  }
};

TEST_F(OutlineFonts, PlainGlyphsAreFreeTypesOwn) {
  cFont font(MANAGER_STATIC);
  ASSERT_TRUE(font.Load("fonts/", "sans"));
  ASSERT_TRUE(font.IsOutline());
  font.size = 20;
  font.UpdateSize();
  EXPECT_EQ(font.GetCurrentSize(), 20);
  EXPECT_NE(font.FindGlyph(0xFFFD), nullptr) << "every size has the replacement character";
  for (char16_t code : std::u16string(u"Ag%.j\u00e9")) {
    SCOPED_TRACE(static_cast<int>(code));
    EXPECT_TRUE(font.RenderGlyph(code));
    EXPECT_FALSE(font.RenderGlyph(code)) << "once per size";
    const sRasterGlyph& glyph = font.GetSizeCache().glyphs.at(code);
    int32_t width = 0, rows = 0, left = 0, top = 0;
    const std::vector<uint8_t> reference = Reference(sans, 20, code, &width, &rows, &left, &top);
    ASSERT_EQ(glyph.width, width);
    ASSERT_EQ(glyph.rows, rows);
    EXPECT_EQ(glyph.left, left);
    EXPECT_EQ(glyph.top, 20 - top);
    EXPECT_EQ(std::vector<uint8_t>(glyph.Plane(0), glyph.Plane(0) + width * rows), reference);
    EXPECT_EQ(std::vector<uint8_t>(glyph.Plane(1), glyph.Plane(1) + width * rows),
              std::vector<uint8_t>(static_cast<size_t>(width) * rows, 0));
  }
  EXPECT_FALSE(font.RenderGlyph(0xFFFF)) << "no face has it";
  EXPECT_EQ(font.GetSizeCache().glyphs.count(0xFFFF), 0u);

  font.BuildGlyphAtlas();
  const sFontSize& entry = font.GetSizeCache();
  EXPECT_FALSE(entry.dirty);
  EXPECT_TRUE(entry.upload);
  ASSERT_GE(entry.atlasWidth, 32);
  EXPECT_EQ(entry.atlasImage.size(), 18u + static_cast<size_t>(entry.atlasWidth) * entry.atlasHeight * 4);
  EXPECT_EQ(entry.atlasImage[2], 2);
  EXPECT_EQ(entry.atlasImage[16], 32);
  EXPECT_EQ(entry.atlasImage[17], 0x20);
  const sGlyph* a = font.FindGlyph('A');
  ASSERT_NE(a, nullptr);
  const sRasterGlyph& raster = entry.glyphs.at('A');
  EXPECT_EQ(a->page, 20u);
  EXPECT_DOUBLE_EQ(a->width, static_cast<double>(raster.width) / entry.atlasWidth);
  EXPECT_DOUBLE_EQ(a->advance, static_cast<double>(raster.advanceX) / entry.atlasWidth);
  // The glyph's coverage is the alpha of its atlas pixels; the colour white.
  const int32_t x = static_cast<int32_t>(std::lround(a->u * entry.atlasWidth));
  const int32_t y = static_cast<int32_t>(std::lround(a->v * entry.atlasHeight));
  for (int32_t row = 0; row < raster.rows; ++row) {
    for (int32_t column = 0; column < raster.width; ++column) {
      const uint8_t* pixel = &entry.atlasImage[18 + (static_cast<size_t>(y + row) * entry.atlasWidth + x + column) * 4];
      ASSERT_EQ(pixel[3], raster.Plane(0)[row * raster.width + column]);
      ASSERT_EQ(pixel[0], 255);
    }
  }
  // Line metrics from the default face.
  FT_Face face = font.GetDefaultFace();
  EXPECT_DOUBLE_EQ(font.GetMetrics().lineHeight,
                   std::floor(face->height / static_cast<double>(face->units_per_EM) * 20) / entry.atlasHeight);
  EXPECT_FLOAT_EQ(font.GetMetrics().lineGap, std::floor(0.25f * 20) / entry.atlasHeight);
}

TEST_F(OutlineFonts, OutlinedGlyphsGrowByOnePixelAroundThePlainShape) {
  cFont plain(MANAGER_STATIC);
  cFont outlined(MANAGER_STATIC);
  ASSERT_TRUE(plain.Load("fonts/", "sans"));
  ASSERT_TRUE(outlined.Load("fonts/", "outlined"));
  EXPECT_TRUE(outlined.IsOutlined());
  for (cFont* font : {&plain, &outlined}) {
    font->size = 24;
    font->UpdateSize();
  }
  for (char16_t code : std::u16string(u"HoW")) {
    SCOPED_TRACE(static_cast<int>(code));
    plain.RenderGlyph(code);
    outlined.RenderGlyph(code);
    const sRasterGlyph& inner = plain.GetSizeCache().glyphs.at(code);
    const sRasterGlyph& outer = outlined.GetSizeCache().glyphs.at(code);
    EXPECT_EQ(outer.width, inner.width + 2);
    EXPECT_EQ(outer.rows, inner.rows + 2);
    EXPECT_EQ(outer.left, inner.left - 1);
    EXPECT_EQ(outer.advanceX, inner.advanceX);
    // The plain glyph sits in plane 1 one pixel in from the left and top.
    for (int32_t y = 0; y < inner.rows; ++y) {
      for (int32_t x = 0; x < inner.width; ++x) {
        ASSERT_EQ(outer.Plane(1)[(y + 1) * outer.width + x + 1], inner.Plane(0)[y * inner.width + x]) << x << "," << y;
      }
    }
    int32_t border = 0;
    for (int32_t x = 0; x < outer.width; ++x) border += outer.Plane(1)[x];
    EXPECT_EQ(border, 0) << "nothing of the plain glyph on the outline's first row";
  }
  outlined.BuildGlyphAtlas();
  const sFontSize& entry = outlined.GetSizeCache();
  const sGlyph* h = outlined.FindGlyph('H');
  const sRasterGlyph& raster = entry.glyphs.at('H');
  const int32_t x = static_cast<int32_t>(std::lround(h->u * entry.atlasWidth));
  const int32_t y = static_cast<int32_t>(std::lround(h->v * entry.atlasHeight));
  const size_t centre = 18 + (static_cast<size_t>(y + raster.rows / 2) * entry.atlasWidth + x + 2) * 4;
  EXPECT_EQ(entry.atlasImage[centre], raster.Plane(1)[(raster.rows / 2) * raster.width + 2])
      << "outlined: the plain glyph is the brightness";
}

TEST_F(OutlineFonts, SizesKeepTheirGlyphsAndMetrics) {
  cFont font(MANAGER_STATIC);
  ASSERT_TRUE(font.Load("fonts/", "sans"));
  const std::u16string text = u"Size 20";
  std::vector<size_t> counts;
  std::vector<int32_t> pages;
  std::vector<double> lines;
  for (int32_t size : {20, 40, 20}) {
    font.size = size;
    font.UpdateSize();
    int32_t added = 0;
    for (char16_t c : text) added += font.RenderGlyph(c) ? 1 : 0;
    font.BuildGlyphAtlas();
    counts.push_back(static_cast<size_t>(added));
    pages.push_back(font.GetMetrics().pageWidth);
    lines.push_back(font.GetMetrics().lineHeight * font.GetMetrics().pageHeight);  // in pixels
  }
  EXPECT_EQ(counts[0], 7u) << "S, i, z, e, space, 2 and 0";
  EXPECT_EQ(counts[1], 7u);
  EXPECT_EQ(counts[2], 0u) << "back at 20 nothing is rasterised";
  EXPECT_EQ(pages[2], pages[0]) << "and the metrics are 20's again";
  EXPECT_DOUBLE_EQ(lines[2], lines[0]);
  EXPECT_GT(lines[1], lines[0]);
  EXPECT_NE(font.FindGlyph('z'), nullptr);
  EXPECT_EQ(font.FindGlyph('z')->page, 20u);
}

TEST_F(OutlineFonts, WithoutADefaultTheFirstFaceSetsTheMetrics) {
  cFont font(MANAGER_STATIC);
  ASSERT_TRUE(font.Load("fonts/", "pair"));
  ASSERT_EQ(font.GetFaceCount(), 2u) << "a file that does not open is skipped";
  EXPECT_EQ(font.GetDefaultFace(), font.GetFace(0));
  EXPECT_EQ(std::string(font.GetDefaultFace()->family_name), "DejaVu Sans Mono");
  font.size = 30;
  font.UpdateSize();
  FT_Face mono = font.GetFace(0);
  EXPECT_DOUBLE_EQ(
      font.GetMetrics().maxAdvance,
      std::floor(mono->max_advance_width / static_cast<double>(mono->units_per_EM) * 30) / font.GetMetrics().pageWidth);
  // A code only the second face has comes from it.
  EXPECT_TRUE(font.RenderGlyph(0x2665));
}

// --- the font manager --------------------------------------------------------

struct FontManager : testing::Test {
  KernelScope scope;
  MemoryFiles files;
  cManFont manager;
  void SetUp() override {
    files.Add("first/page_0.tga", MakeTGA(64, 32));
    files.Add("second/page_0.tga", MakeTGA(64, 32));
    files.Add("first/both.fnt", Descriptor("", kCommon, kPages, "<char id=\"65\" xadvance=\"1\"/>"));
    files.Add("second/both.fnt", Descriptor("", kCommon, kPages, "<char id=\"65\" xadvance=\"2\"/>"));
    files.Add("second/late.fnt", Descriptor("", kCommon, kPages, "<char id=\"65\" xadvance=\"3\"/>"));
    manager.AddSearchFolder("first/");
  }
};

TEST_F(FontManager, SearchFoldersComeBeforeTheGivenFolder) {
  cFont* both = manager.CreateFont("second/", "both");
  ASSERT_NE(both, nullptr);
  EXPECT_DOUBLE_EQ(both->FindGlyph('A')->advance, 1 / 64.0) << "found in the search folder first";
  cFont* late = manager.CreateFont("second/", "late");
  ASSERT_NE(late, nullptr);
  EXPECT_DOUBLE_EQ(late->FindGlyph('A')->advance, 3 / 64.0) << "then the given folder";
  EXPECT_TRUE(late->IsStatic());
  EXPECT_EQ(manager.Search("late"), late);
}

TEST_F(FontManager, AnExistingFontReadsNoFile) {
  LogCapture capture(LOG_INFO);
  cFont* font = manager.CreateFont("second/", "late");
  ASSERT_NE(font, nullptr);
  cFileMan_MemData::Unregister("second/late.fnt");
  EXPECT_EQ(manager.CreateFont("second/", "late"), font);
  EXPECT_EQ(LogCapture::Count(capture.Take(), "Already loaded [late], skipped..."), 1u);
}

TEST_F(FontManager, TwoThreadsLoadOnce) {
  LogCapture capture(LOG_INFO);
  cFont* results[2] = {};
  std::thread other([&] { results[1] = manager.CreateFont("second/", "both"); });
  results[0] = manager.CreateFont("second/", "both");
  other.join();
  ASSERT_NE(results[0], nullptr);
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(LogCapture::Count(capture.Take(), "Already loaded [both], skipped..."), 1u);
}

TEST_F(FontManager, MissesFailAndWarnOnce) {
  LogCapture capture(LOG_INFO);
  EXPECT_EQ(manager.CreateFont("second/", "nothing"), nullptr);
  EXPECT_EQ(manager.Search("nothing"), nullptr);
  EXPECT_EQ(manager.Search("nothing"), nullptr);
  EXPECT_EQ(manager.GetFirstFont(), nullptr);
  const std::string log = capture.Take();
  EXPECT_EQ(LogCapture::Count(log, "Failed nothing"), 1u) << log;
  EXPECT_EQ(LogCapture::Count(log, "Search failed [nothing]"), 1u) << log;
  ASSERT_NE(manager.CreateFont("second/", "late"), nullptr);
  EXPECT_EQ(manager.GetFirstFont(), manager.Search("late"));
}

}  // namespace
