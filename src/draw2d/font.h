// One font of the font manager. A bitmap font comes from a BMFont XML
// descriptor with prepared texture pages; an outline font from a font XML
// listing outline font files, whose glyphs FreeType rasterises on demand at
// the requested pixel size into a per-size glyph atlas that becomes a
// texture. Both share one glyph model, lengths in fractions of the page.
// Loading may run on any thread; sizes, rasterising and drawing belong to
// the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "draw2d/sprite_manager.h"
#include "gfx/resource_manager.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace tinyxml2 {
class XMLElement;
}  // namespace tinyxml2

namespace zqv {

class cXKernel;
class cTexture;
class cShader;
class cManSprite;

enum FONT_MEM_TYPE : int32_t {};

// A glyph as text drawing uses it: fractions of the page's width (u, x
// offset, width, advance) and height (v, y offset downward from the line's
// top, height).
struct sGlyph {
  bool valid = false;
  double u = 0.0;
  double v = 0.0;
  double xOffset = 0.0;
  double yOffset = 0.0;
  double width = 0.0;
  double height = 0.0;
  double advance = 0.0;
  uint32_t page = 0;
};

// A glyph image of one pixel size: plane 0 (width x rows bytes) the
// coverage used as alpha (the outlined shape when outlined), plane 1 the
// plain glyph (brightness when outlined, zero otherwise).
struct sRasterGlyph {
  int32_t atlasX = 0;
  int32_t atlasY = 0;
  int32_t width = 0;
  int32_t rows = 0;
  int32_t advanceX = 0;
  int32_t advanceY = 0;
  int32_t left = 0;  // bearing
  int32_t top = 0;   // size minus the bitmap's top
  std::vector<uint8_t> pixels;

  const uint8_t* Plane(int32_t plane) const { return pixels.data() + static_cast<size_t>(plane) * width * rows; }
};

using GlyphMap = std::unordered_map<int32_t, sGlyph>;

// The line metrics one glyph atlas gives (fractions of its page).
struct sFontMetrics {
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
  double lineHeight = 0.0;
  float lineGap = 0.0f;
  double maxAdvance = 0.0;
};

// One pixel size of an outline font.
struct sFontSize {
  std::unordered_map<int32_t, sRasterGlyph> glyphs;
  std::vector<uint8_t> atlasImage;  // a whole TGA file
  int32_t atlasWidth = 0;
  int32_t atlasHeight = 0;
  GlyphMap savedGlyphs;  // this size's glyph records while another size is current
  sFontMetrics metrics;  // this size's line metrics, restored with it
  bool dirty = false;    // glyphs added since the atlas was built
  bool upload = false;   // the atlas changed since it became a texture
  std::string pageName;  // the unique memory-file name of its texture
};

class cFont : public cManagerEx<FONT_MEM_TYPE, cFont> {
 public:
  static constexpr int32_t kReferenceSize = 33;  // outline text shows at 33 x scale pixels
  static constexpr char16_t kReplacement = 0xFFFD;
  // Text flags of DrawText beside the alignment bits: tabular figures,
  // measure without drawing, upper- or lower-cased, word wrap, and the
  // text's end kept visible when it overflows.
  static constexpr uint32_t kTabular = 0x40;
  static constexpr uint32_t kMeasureOnly = 0x80;
  static constexpr uint32_t kUpperCase = 0x100;
  static constexpr uint32_t kWordWrap = 0x200;
  static constexpr uint32_t kKeepEnd = 0x400;
  static constexpr uint32_t kLowerCase = 0x800;

  explicit cFont(int32_t kind);
  ~cFont() override;

  // A BMFont descriptor name + ".fnt", else the font XML name + ".xml" with
  // its outline font files; "./" is no folder. True when usable.
  bool Load(const std::string& folder, const std::string& name);
  bool LoadBMFont(const std::string& folder, const std::string& name);
  // The descriptor's pages by id; false when one cannot be loaded.
  bool LoadBMFontPages(const tinyxml2::XMLElement* root, const std::string& folder,
                       std::unordered_map<int32_t, cTexture*>& loadedPages);
  bool LoadFace(const std::string& folder, const std::string& file);
  // Outline fonts: switches to the requested size, keeping the other sizes'
  // glyphs, atlases and textures.
  void UpdateSize();
  // Outline fonts: rasterises one glyph at the current size; true when one
  // was added (false when it was there or no face has it).
  bool RenderGlyph(int32_t code);
  void BuildGlyphAtlas();
  // Main thread: a changed atlas image becomes the current size's page.
  void UploadGlyphAtlas();
  sFontSize& GetSizeCache();

  // --- text drawing (text_draw.cpp) ---
  // Lays the text out at x, y and queues its glyph quads in the sprite
  // manager's current layer; returns the rectangle it covers.
  sScreenRect DrawText(float x, float y, float clipLeft, float clipTop, float clipRight, float clipBottom,
                       uint32_t flags, uint32_t colour, cShader* shader, const std::u16string& text);
  // Unscaled width of one line in screen units.
  float MeasureText(const std::u16string& line, uint32_t flags);
  // How many characters of the line fit in the width.
  int32_t FitCount(const std::u16string& line, float width, uint32_t flags);

  // --- settings callers change before drawing ---
  int32_t size = 33;
  float scale = 1.0f;
  int32_t drawOrder = 0;
  bool markup = true;

  bool IsOutline() const { return !m_faces.empty(); }
  bool IsOutlined() const { return m_outlined; }
  int32_t GetCurrentSize() const { return m_currentSize; }
  const GlyphMap& GetGlyphs() const { return m_glyphs; }
  const sGlyph* FindGlyph(int32_t code) const;
  // The glyph a character is drawn with: its own, else U+FFFD, else null.
  const sGlyph* ResolveGlyph(int32_t code) const;
  // The page texture of a glyph's page, or null.
  cTexture* GetPage(uint32_t page) const;
  size_t GetFaceCount() const { return m_faces.size(); }
  FT_FaceRec_* GetFace(size_t index) const { return m_faces[index].face; }
  FT_FaceRec_* GetDefaultFace() const { return m_defaultFace; }
  const sFontMetrics& GetMetrics() const { return m_metrics; }
  int32_t GetOutlineWidth() const { return m_outlineWidth; }
  float GetLineGapFactor() const { return m_lineGapFactor; }

 private:
  struct sFace {
    FT_FaceRec_* face = nullptr;
    std::vector<uint8_t> bytes;  // lives as long as the face
  };
  void ApplySizeMetrics(sFontSize& entry);
  void ReleasePage(int32_t pageKey, sFontSize* entry);
  // The width of a character for layout (before the scale factor), from
  // the glyph ResolveGlyph gives (null: an empty glyph).
  float CharWidth(char16_t c, const sGlyph* glyph, uint32_t flags, float unitW) const;
  // The glyph map changed: the lookup table of the first characters follows.
  void RefreshGlyphTable();
  // DrawText's steps (text_draw.cpp): the text prepared, the lines wrapped
  // to the room, the walk set up, then line by line, code by code, glyph by
  // glyph.
  struct sTextWalk;
  std::u16string PrepareText(const std::u16string& text, uint32_t flags);
  void WrapLines(std::vector<std::u16string>& lines, uint32_t flags, float room);
  void StartWalk(sTextWalk& walk, size_t lineCount) const;
  const std::u16string& Reversed(const std::u16string& original, std::u16string& line) const;
  void DrawLine(sTextWalk& walk, const std::u16string& line);
  void ApplyCode(sTextWalk& walk, char16_t code) const;
  void DrawGlyph(sTextWalk& walk, char16_t c);

  cXKernel* m_kernel = nullptr;
  cManSprite* m_sprites = nullptr;
  FT_LibraryRec_* m_library = nullptr;
  std::unordered_map<int32_t, cTexture*> m_pages;
  GlyphMap m_glyphs;
  // Text is mostly made of the first 128 characters: their glyphs (or null)
  // without a hash lookup each. Pointers into m_glyphs, refreshed whenever
  // it changes.
  static constexpr int32_t kTableSize = 128;
  const sGlyph* m_glyphTable[kTableSize] = {};
  const sGlyph* m_replacementGlyph = nullptr;
  sFontMetrics m_metrics;
  float m_lineGapFactor = 0.0f;
  int32_t m_outlineWidth = 0;
  bool m_outlined = false;
  std::vector<sFace> m_faces;
  FT_FaceRec_* m_defaultFace = nullptr;
  std::unordered_map<int32_t, sFontSize> m_sizes;
  int32_t m_currentSize = 0;
};

}  // namespace zqv
