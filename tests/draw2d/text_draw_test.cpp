// Text layout over a bitmap font whose page texels are view pixels (the
// descriptor's page is 1280 x 720, the view too), so every length below is
// in view pixels: a glyph of the fixture is 8 x 16 and advances 10, lines
// are 20 apart with a gap of 2. The queued quads' rectangles, texture
// coordinates and colours are read back from the sprite manager. Widths of
// an outline font are checked against FreeType.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "draw2d/font.h"
#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "draw2d/wide_text.h"
#include "draw2d_test_support.h"

using namespace zqv;
using namespace zqv::test2d;

namespace {

constexpr float kPx = 1.0f / 1280.0f;  // one view pixel across
constexpr float kPy = 1.0f / 720.0f;   // and down

std::string Glyph(int id, int x, int width, int advance, int height = 16, int yoffset = 0) {
  return "<char id=\"" + std::to_string(id) + "\" x=\"" + std::to_string(x) + "\" y=\"0\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" xoffset=\"0\" yoffset=\"" +
         std::to_string(yoffset) + "\" xadvance=\"" + std::to_string(advance) + "\" page=\"0\"/>";
}

std::string FixtureChars(bool replacement) {
  std::string chars;
  int x = 0;
  for (char c : std::string("ABCDabcz^0!7")) chars += Glyph(c, x += 10, 8, 10);
  chars += Glyph('5', x += 10, 8, 10);
  chars += Glyph('1', x += 10, 4, 6);
  chars += Glyph('.', x += 10, 3, 4);
  chars += Glyph(' ', x += 10, 0, 10, 0);
  if (replacement) chars += Glyph(0xFFFD, 500, 8, 10);
  return chars;
}

struct Text : testing::Test {
  KernelScope scope;
  MemoryFiles files;
  cManSprite sprites{scope.kernel};
  cFont font{MANAGER_STATIC};
  cFont bare{MANAGER_STATIC};  // without U+FFFD and '1'... '5'

  void SetUp() override {
    scope.kernel->m_manSprite = &sprites;
    files.Add("text/page.tga", MakeTGA(8, 8));
    const std::string head =
        "<font><common lineHeight=\"20\" base=\"16\" scaleW=\"1280\" scaleH=\"720\" spaceHeight=\"2\"/>"
        "<pages><page id=\"0\" file=\"page.tga\"/></pages><chars>";
    files.Add("text/full.fnt", head + FixtureChars(true) + "</chars></font>");
    files.Add("text/bare.fnt", head + Glyph('A', 0, 8, 10) + Glyph('B', 20, 8, 10) + "</chars></font>");
    ASSERT_TRUE(font.Load("text/", "full"));
    ASSERT_TRUE(bare.Load("text/", "bare"));
  }
  void TearDown() override { scope.kernel->m_manSprite = nullptr; }

  struct sQuad {
    float left, top, right, bottom;
    float u, v;
    float r, g, b, a;
  };
  // Every queued quad, in queue order within each sprite.
  std::vector<sQuad> Quads() const {
    std::vector<sQuad> out;
    for (const cSprite* sprite : sprites.GetSprites()) {
      const GFXSpriteVertexBuffer* v = sprite->GetVertices();
      for (int32_t i = 0; i + 3 < sprite->GetVertexCount(); i += 4) {
        out.push_back({(v[i].x + 1) / 2, (1 - v[i].y) / 2, (v[i + 3].x + 1) / 2, (1 - v[i + 3].y) / 2, v[i].u, v[i].v,
                       v[i].r, v[i].g, v[i].b, v[i].a});
      }
    }
    return out;
  }
  // Empties the queue (no device draws it here).
  void Clear() {
    for (cSprite* sprite : sprites.GetSprites()) sprite->Reset();
  }
  sScreenRect Draw(cFont& f, float x, float y, uint32_t flags, const std::u16string& text, float clipRight = 2.0f,
                   float clipLeft = -2.0f) {
    return f.DrawText(x, y, clipLeft, -2.0f, clipRight, 2.0f, flags, 0xFFFFFFFFu, nullptr, text);
  }
};

#define EXPECT_PX(value, pixels) EXPECT_NEAR((value) / kPx, (pixels), 1e-2)
#define EXPECT_PY(value, pixels) EXPECT_NEAR((value) / kPy, (pixels), 1e-2)

TEST_F(Text, EmptyTextAndMeasureOnly) {
  const sScreenRect empty = Draw(font, 0.10004f, 0.2f, ALIGN_LEFT, u"");
  EXPECT_PX(empty.left, 128);
  EXPECT_PX(empty.right, 128);
  EXPECT_PY(empty.top, 144);
  EXPECT_TRUE(Quads().empty());

  const sScreenRect drawn = Draw(font, 0.1f, 0.2f, ALIGN_LEFT, u"AB");
  const size_t queued = Quads().size();
  const sScreenRect measured = Draw(font, 0.1f, 0.2f, ALIGN_LEFT | 0x80, u"AB");
  EXPECT_EQ(Quads().size(), queued) << "measure only queues nothing";
  EXPECT_EQ(measured.left, drawn.left);
  EXPECT_EQ(measured.right, drawn.right);
  EXPECT_EQ(measured.bottom, drawn.bottom);
  EXPECT_PX(drawn.left, 128);
  EXPECT_PX(drawn.right, 128 + 18);
  EXPECT_PY(drawn.bottom, 144 + 16);
}

TEST_F(Text, ColourCodesLeftAndRight) {
  Draw(font, 0.1f, 0.1f, ALIGN_LEFT, u"^1A^0B");
  std::vector<sQuad> quads = Quads();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_PX(quads[0].left, 128);
  EXPECT_EQ(std::vector<float>({quads[0].r, quads[0].g, quads[0].b}), std::vector<float>({1, 0, 0})) << "A red";
  EXPECT_PX(quads[1].left, 138);
  EXPECT_EQ(std::vector<float>({quads[1].r, quads[1].g, quads[1].b}), std::vector<float>({1, 1, 1}));
  EXPECT_FLOAT_EQ(quads[0].u, 10 / 1280.0f) << "A's place on the page";

  Clear();
  const sScreenRect rect = Draw(font, 0.5f, 0.1f, ALIGN_RIGHT, u"^1A^0B");
  quads = Quads();
  ASSERT_EQ(quads.size(), 2u);
  // Laid out from the end: B's advance ends at x, A's before it.
  EXPECT_PX(quads[0].left, 640 - 10);
  EXPECT_PX(quads[1].left, 640 - 20);
  EXPECT_EQ(std::vector<float>({quads[1].r, quads[1].g, quads[1].b}), std::vector<float>({1, 0, 0})) << "A red";
  EXPECT_EQ(std::vector<float>({quads[0].r, quads[0].g, quads[0].b}), std::vector<float>({1, 1, 1}));
  EXPECT_PX(rect.right, 640 - 2);

  Clear();
  font.markup = false;
  Draw(font, 0.1f, 0.1f, ALIGN_LEFT, u"^1A^0B");
  EXPECT_EQ(Quads().size(), 6u) << "without markup every character is drawn";
  for (const sQuad& quad : Quads()) EXPECT_EQ(quad.g, 1.0f);
}

TEST_F(Text, HiddenGlyphsTakeTheirPlace) {
  const sScreenRect rect = Draw(font, 0.1f, 0.1f, ALIGN_LEFT, u"^!AB^0C");
  const std::vector<sQuad> quads = Quads();
  ASSERT_EQ(quads.size(), 1u) << "only C";
  EXPECT_PX(quads[0].left, 148);
  EXPECT_PX(rect.left, 128) << "the rectangle spans A to C";
  EXPECT_PX(rect.right, 156);
}

TEST_F(Text, TabularFiguresAdvanceAlike) {
  EXPECT_NE(font.MeasureText(u"1.5", ALIGN_LEFT), font.MeasureText(u"7.7", ALIGN_LEFT));
  EXPECT_FLOAT_EQ(font.MeasureText(u"1.5", 0x40), font.MeasureText(u"7.7", 0x40));
  EXPECT_PX(font.MeasureText(u"1.5", 0x40), 10 + 3 + 10) << "digits by the widest advance, the point by its width";
  EXPECT_PX(font.MeasureText(u"A^1B\nC", 0), 20) << "codes skipped; the line break ends it";
  // Each figure centred in its advance.
  Draw(font, 0.1f, 0.1f, ALIGN_LEFT | 0x40, u"1");
  ASSERT_EQ(Quads().size(), 1u);
  EXPECT_PX(Quads()[0].left, 128 + 3);
}

TEST_F(Text, WordWrapAtTheClipEdge) {
  // Five characters wide.
  Draw(font, 0.1f, 0.1f, ALIGN_LEFT | 0x200, u"aaa bbb", 0.1f + 50 * kPx);
  std::vector<sQuad> quads = Quads();
  ASSERT_EQ(quads.size(), 6u);
  EXPECT_PY(quads[0].top, 72);
  EXPECT_PX(quads[3].left, 128) << "bbb starts the second line";
  EXPECT_PY(quads[3].top, 72 + 22);

  Clear();
  Draw(font, 0.1f, 0.1f, ALIGN_LEFT | 0x200, u"aaaaaaaaa", 0.1f + 50 * kPx);
  quads = Quads();
  ASSERT_EQ(quads.size(), 9u);
  int32_t lines = 0;
  for (const sQuad& quad : quads)
    lines = std::max(lines, static_cast<int32_t>(std::lround((quad.top / kPy - 72) / 22)));
  EXPECT_EQ(lines, 2) << "a word wider than the clip is cut after what fits: 4, 4 and 1";

  EXPECT_EQ(font.FitCount(u"abc", -1.0f, 0), 0) << "nothing fits";
  EXPECT_EQ(font.FitCount(u"abc", 1.0f, 0), 3);
  EXPECT_EQ(font.FitCount(u"ab\nc", 1.0f, 0), 2);
}

TEST_F(Text, KeepTheEndVisible) {
  Draw(font, 0.1f, 0.1f, ALIGN_LEFT | 0x400, u"AB", 0.1f + 50 * kPx);
  ASSERT_EQ(Quads().size(), 2u);
  EXPECT_PX(Quads()[0].left, 128) << "fits: left-aligned as asked";
  Clear();
  Draw(font, 0.1f, 0.1f, ALIGN_LEFT | 0x400, u"ABCDABCD", 0.1f + 50 * kPx);
  const std::vector<sQuad> quads = Quads();
  ASSERT_EQ(quads.size(), 8u);
  float rightmost = 0.0f;
  for (const sQuad& quad : quads) rightmost = std::max(rightmost, quad.left);
  EXPECT_PX(rightmost, 128 + 50 - 10) << "right-aligned at the clip edge";
}

TEST_F(Text, BlockAlignment) {
  const sScreenRect rect = Draw(font, 0.1f, 0.5f, ALIGN_LEFT | ALIGN_BOTTOM, u"A\nB\nC");
  const std::vector<sQuad> quads = Quads();
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_PY(quads[0].top, 360 - 3 * 20 - 3 * 2) << "three lines and three gaps above y";
  EXPECT_PY(quads[2].top, 360 - 22);
  EXPECT_PY(rect.bottom, 360 - 22 + 16);
  Clear();
  Draw(font, 0.5f, 0.5f, ALIGN_HCENTER | ALIGN_VCENTER, u"AB");
  ASSERT_EQ(Quads().size(), 2u);
  EXPECT_PX(Quads()[0].left, 640 - 10);
  EXPECT_PY(Quads()[0].top, 360 - 11);
}

TEST_F(Text, MissingCharacters) {
  Draw(font, 0.1f, 0.1f, ALIGN_LEFT, u"A\u00e9B");
  std::vector<sQuad> quads = Quads();
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_FLOAT_EQ(quads[1].u, 500 / 1280.0f) << "drawn as U+FFFD";
  Clear();
  Draw(bare, 0.1f, 0.1f, ALIGN_LEFT, u"A\u00e9B");
  quads = Quads();
  ASSERT_EQ(quads.size(), 2u) << "no U+FFFD either: only the pen moves";
  EXPECT_PX(quads[1].left, 128 + 10 + 5);
  Clear();
  const sScreenRect none = Draw(bare, 0.1f, 0.1f, ALIGN_LEFT, u"\u00e9");
  EXPECT_EQ(none.left, 99.0f) << "no glyph at all";
  EXPECT_EQ(none.right, -99.0f);
}

TEST_F(Text, ClippedGlyphs) {
  // A starts 4 pixels left of the clip, B lies wholly right of it.
  Draw(font, 0.1f, 0.1f, ALIGN_LEFT, u"AB", 0.1f + 9 * kPx, 0.1f + 4 * kPx);
  const std::vector<sQuad> quads = Quads();
  ASSERT_EQ(quads.size(), 1u) << "B is not queued";
  EXPECT_PX(quads[0].left, 132) << "A is cut at the clip's left edge";
  EXPECT_NEAR(quads[0].u, (10 + 4) / 1280.0f, 1e-6) << "and so is its texture";
}

TEST_F(Text, UpperAndLowerCaseAndScale) {
  font.scale = 2.0f;
  Draw(font, 0.1f, 0.1f, ALIGN_LEFT | 0x100, u"ab");
  const std::vector<sQuad> quads = Quads();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_FLOAT_EQ(quads[0].u, 10 / 1280.0f) << "a drawn as A";
  EXPECT_PX(quads[0].right - quads[0].left, 16) << "twice the size";
  EXPECT_PX(quads[1].left, 128 + 20);

  Clear();
  Draw(font, 0.1f, 0.1f, ALIGN_LEFT | cFont::kLowerCase, u"AB");
  const std::vector<sQuad> lower = Quads();
  ASSERT_EQ(lower.size(), 2u);
  EXPECT_FLOAT_EQ(lower[0].u, 50 / 1280.0f) << "A drawn as a";
  EXPECT_FLOAT_EQ(lower[1].u, 60 / 1280.0f) << "B drawn as b";
}

TEST(WideText, ReplaceAndSplit) {
  EXPECT_EQ(WideStringReplaceAll(u"a\\nb\\n", u"\\n", u"\n"), u"a\nb\n");
  EXPECT_EQ(WideStringReplaceAll(u"aaa", u"a", u"aa"), u"aaaaaa") << "continues after each replacement";
  std::u16string text = u"x##y";
  WideStringReplaceAllInPlace(text, u"#", u"%");
  EXPECT_EQ(text, u"x%%y");
  std::vector<std::u16string> pieces;
  WideStringSplit(u"\na\n\nb\n", u"\n", pieces, true);
  EXPECT_EQ(pieces, (std::vector<std::u16string>{u"", u"a", u"", u"b"}));
  pieces.clear();
  WideStringSplit(u"\na\n\nb\n", u"\n", pieces, false);
  EXPECT_EQ(pieces, (std::vector<std::u16string>{u"a", u"b"}));
}

TEST(TextWidths, OutlineFontMeasuresFreeTypesAdvances) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  std::vector<uint8_t> sans((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (sans.empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  KernelScope scope;
  MemoryFiles files;
  files.Add("w/DejaVuSans.ttf", sans);
  files.Add("w/sans.xml", "<f><entrys><entry file=\"DejaVuSans.ttf\"/></entrys></f>");
  cFont font(MANAGER_STATIC);
  ASSERT_TRUE(font.Load("w/", "sans"));
  font.size = 26;
  font.UpdateSize();
  const std::u16string line = u"Extra Ball: 1,250,000";
  for (char16_t c : line) font.RenderGlyph(c);
  font.BuildGlyphAtlas();

  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  ASSERT_EQ(FT_New_Memory_Face(library, sans.data(), static_cast<FT_Long>(sans.size()), 0, &face), 0);
  FT_Set_Char_Size(face, 26 * 64, 26 * 64, 72, 72);
  double pixels = 0.0;
  for (char16_t c : line) {
    ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_FORCE_AUTOHINT), 0);
    pixels += static_cast<double>(face->glyph->advance.x >> 6);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  EXPECT_NEAR(font.MeasureText(line, ALIGN_LEFT), pixels / 1280.0, 1e-6);
}

}  // namespace
