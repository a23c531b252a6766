#include "draw2d/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "draw2d/atlas_gen.h"
#include "fs/file_interface.h"
#include "fs/file_man.h"
#include "fs/mem_file.h"
#include "fs/xml_helpers.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"

namespace zqv {

namespace {

constexpr int32_t kTGAHeader = 18;

// "./" is no folder; any other folder carries its own separator.
std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder == "./" ? name : folder + name;
}

bool ReadInt(const tinyxml2::XMLElement* element, const char* name, int32_t* out) {
  return element->QueryIntAttribute(name, out) == tinyxml2::XML_SUCCESS;
}

// Glyph numbers are pixels on a page (or a page id): anything beyond this
// is not a font, and a float past the int range has no truncation.
constexpr float kMaxGlyphNumber = 65536.0f;

// A glyph number truncated to a whole one; false when it is out of range or
// not a number.
bool ReadWhole(const tinyxml2::XMLElement* element, const char* name, int32_t* out) {
  const float value = XMLReadFloat(element, name);
  if (!(std::fabs(value) <= kMaxGlyphNumber)) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

// Copies a FreeType bitmap row by row by its pitch into a tightly packed
// plane, clipped to the plane; (x, y) is where its top-left lands.
void CopyBitmap(const FT_Bitmap& bitmap, uint8_t* plane, int32_t planeWidth, int32_t planeRows, int32_t x, int32_t y) {
  const int32_t width = static_cast<int32_t>(bitmap.width);
  const int32_t rows = static_cast<int32_t>(bitmap.rows);
  for (int32_t row = 0; row < rows; ++row) {
    const int32_t to = y + row;
    if (to < 0 || to >= planeRows) continue;
    const uint8_t* from = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    const int32_t first = std::max(0, -x);
    const int32_t last = std::min(width, planeWidth - x);
    if (last > first) std::memcpy(plane + static_cast<size_t>(to) * planeWidth + x + first, from + first, last - first);
  }
}

// The page layout a descriptor's glyphs are measured against.
struct sBMFontLayout {
  int32_t outline = 0;
  float spacingX = 0.0f;
  float spacingY = 0.0f;
  int32_t scaleW = 0;
  int32_t scaleH = 0;
};

// One "char" element as a glyph in page units; false (with a warning) for
// a number out of range or an undeclared page.
bool ReadBMGlyph(const tinyxml2::XMLElement* entry, int32_t id, const sBMFontLayout& layout,
                 const std::unordered_map<int32_t, cTexture*>& loadedPages, const std::string& path, sGlyph& glyph) {
  int32_t x = 0, y = 0, xOffset = 0, yOffset = 0, width = 0, height = 0, advance = 0, page = 0;
  if (!ReadWhole(entry, "x", &x) || !ReadWhole(entry, "y", &y) || !ReadWhole(entry, "xoffset", &xOffset) ||
      !ReadWhole(entry, "yoffset", &yOffset) || !ReadWhole(entry, "width", &width) ||
      !ReadWhole(entry, "height", &height) || !ReadWhole(entry, "xadvance", &advance) ||
      !ReadWhole(entry, "page", &page)) {
    XLog(LOG_WARNING, "cFont", "Glyph %d has a number out of range [%s.fnt]", id, path.c_str());
    return false;
  }
  if (loadedPages.count(page) == 0) {
    XLog(LOG_WARNING, "cFont", "Glyph %d is on undeclared page %d [%s.fnt]", id, page, path.c_str());
    return false;
  }
  const int32_t scaleW = layout.scaleW;
  const int32_t scaleH = layout.scaleH;
  glyph.valid = true;
  glyph.u = static_cast<double>(x) / scaleW;
  glyph.v = static_cast<double>(y) / scaleH;
  glyph.xOffset = static_cast<double>(xOffset) / scaleW;
  glyph.yOffset = static_cast<double>(yOffset) / scaleH;
  glyph.width = static_cast<double>(width) / scaleW;
  glyph.height = static_cast<double>(height) / scaleH;
  glyph.advance = (static_cast<double>(advance) + layout.outline + static_cast<double>(layout.spacingX)) / scaleW;
  glyph.page = static_cast<uint32_t>(page);
  return true;
}

}  // namespace

cFont::cFont(int32_t kind) : cManagerEx<FONT_MEM_TYPE, cFont>(kind), m_kernel(GetKernel()) {
  m_sprites = m_kernel->m_manSprite;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) == 0) m_library = library;
  UpdateSize();
}

cFont::~cFont() {
  for (auto& [key, texture] : m_pages) {
    auto entry = m_sizes.find(key);
    if (entry != m_sizes.end() && !entry->second.pageName.empty()) {
      cFileMan_MemData::ReleaseUniqueName(entry->second.pageName);
    }
    if (m_kernel->m_manTexture != nullptr) m_kernel->m_manTexture->ClearUp(texture);
  }
  m_pages.clear();
  for (sFace& face : m_faces) FT_Done_Face(face.face);
  m_faces.clear();
  if (m_library != nullptr) FT_Done_FreeType(m_library);
}

const sGlyph* cFont::FindGlyph(int32_t code) const {
  if (code >= 0 && code < kTableSize) return m_glyphTable[code];
  auto found = m_glyphs.find(code);
  return found != m_glyphs.end() ? &found->second : nullptr;
}

const sGlyph* cFont::ResolveGlyph(int32_t code) const {
  const sGlyph* glyph = FindGlyph(code);
  return glyph != nullptr ? glyph : m_replacementGlyph;
}

void cFont::RefreshGlyphTable() {
  for (int32_t code = 0; code < kTableSize; ++code) {
    auto found = m_glyphs.find(code);
    m_glyphTable[code] = found != m_glyphs.end() ? &found->second : nullptr;
  }
  auto replacement = m_glyphs.find(kReplacement);
  m_replacementGlyph = replacement != m_glyphs.end() ? &replacement->second : nullptr;
}

cTexture* cFont::GetPage(uint32_t page) const {
  auto found = m_pages.find(static_cast<int32_t>(page));
  return found != m_pages.end() ? found->second : nullptr;
}

bool cFont::Load(const std::string& folder, const std::string& name) {
  if (LoadBMFont(folder, name)) return true;
  std::unique_ptr<tinyxml2::XMLDocument> document(loadXMLDoc(JoinPath(folder, name) + ".xml", nullptr, false));
  if (document == nullptr) {
    m_defaultFace = nullptr;
    return false;
  }
  const tinyxml2::XMLElement* root = document->FirstChildElement();
  const tinyxml2::XMLElement* entries = root != nullptr ? root->FirstChildElement("entrys") : nullptr;
  if (entries != nullptr) {
    m_lineGapFactor = entries->FloatAttribute("spaceHeight", 0.0f);
    m_outlined = entries->BoolAttribute("outline", m_outlined);
    for (const tinyxml2::XMLElement* entry = entries->FirstChildElement("entry"); entry != nullptr;
         entry = entry->NextSiblingElement("entry")) {
      const char* file = entry->Attribute("file");
      if (file == nullptr || !LoadFace(folder, file)) continue;
      if (entry->BoolAttribute("default", false)) m_defaultFace = m_faces.back().face;
    }
  }
  if (m_defaultFace == nullptr && !m_faces.empty()) m_defaultFace = m_faces.front().face;
  UpdateSize();
  return !m_faces.empty();
}

bool cFont::LoadBMFont(const std::string& folder, const std::string& name) {
  m_glyphs.clear();
  RefreshGlyphTable();
  std::unique_ptr<tinyxml2::XMLDocument> document(loadXMLDoc(JoinPath(folder, name), ".fnt", false));
  if (document == nullptr) return false;
  const tinyxml2::XMLElement* root = document->FirstChildElement();
  if (root == nullptr) return true;  // a descriptor without glyphs

  sBMFontLayout layout;
  if (const tinyxml2::XMLElement* info = root->FirstChildElement("info")) {
    if (!ReadInt(info, "outline", &layout.outline)) return false;
    const VECTOR4 spacing = XMLReadVector(info, "spacing");
    layout.spacingX = spacing.x;
    layout.spacingY = spacing.y;
  }
  const tinyxml2::XMLElement* common = root->FirstChildElement("common");
  int32_t lineHeight = 0;
  int32_t base = 0;
  if (common == nullptr || !ReadInt(common, "lineHeight", &lineHeight) || !ReadInt(common, "base", &base) ||
      !ReadInt(common, "scaleW", &layout.scaleW) || !ReadInt(common, "scaleH", &layout.scaleH)) {
    return false;
  }
  const float spaceHeight = common->FloatAttribute("spaceHeight", 0.0f);
  // A page of size 0 would turn every length into an infinity.
  if (layout.scaleW <= 0 || layout.scaleH <= 0) return false;

  std::unordered_map<int32_t, cTexture*> loadedPages;  // kept only when the descriptor loads
  if (!LoadBMFontPages(root, folder, loadedPages)) return false;
  for (const auto& [id, texture] : loadedPages) m_pages[id] = texture;

  m_outlineWidth = layout.outline;
  m_metrics.pageWidth = layout.scaleW;
  m_metrics.pageHeight = layout.scaleH;
  m_metrics.lineHeight = static_cast<double>(lineHeight) / layout.scaleH;
  m_metrics.lineGap = (spaceHeight + layout.spacingY) / static_cast<float>(layout.scaleH);
  m_metrics.maxAdvance = 0.0;
  if (const tinyxml2::XMLElement* chars = root->FirstChildElement("chars")) {
    const std::string path = JoinPath(folder, name);
    for (const tinyxml2::XMLElement* entry = chars->FirstChildElement("char"); entry != nullptr;
         entry = entry->NextSiblingElement("char")) {
      int32_t id = 0;
      if (!ReadInt(entry, "id", &id)) continue;
      sGlyph glyph;
      if (!ReadBMGlyph(entry, id, layout, loadedPages, path, glyph)) continue;
      m_metrics.maxAdvance = std::max(m_metrics.maxAdvance, glyph.advance);
      m_glyphs[id] = glyph;
    }
  }
  RefreshGlyphTable();
  return true;
}

bool cFont::LoadBMFontPages(const tinyxml2::XMLElement* root, const std::string& folder,
                            std::unordered_map<int32_t, cTexture*>& loadedPages) {
  const tinyxml2::XMLElement* pages = root->FirstChildElement("pages");
  if (pages == nullptr) return true;
  cManTexture* textures = m_kernel->m_manTexture;
  for (const tinyxml2::XMLElement* page = pages->FirstChildElement("page"); page != nullptr;
       page = page->NextSiblingElement("page")) {
    int32_t id = 0;
    const char* fileAttribute = page->Attribute("file");
    if (!ReadInt(page, "id", &id) || fileAttribute == nullptr) continue;
    std::string file = fileAttribute;
    if (file.size() >= 4 && file[file.size() - 4] == '.') file.erase(file.size() - 4);
    cTexture* texture = textures != nullptr ? textures->Get(folder, file, 0, MANAGER_STATIC, false) : nullptr;
    if (texture == nullptr) return false;
    const char* filter = page->Attribute("filter");
    if (filter != nullptr && std::strcmp(filter, "nearest") == 0) texture->SetFilter(1, 1);
    loadedPages[id] = texture;
  }
  return true;
}

bool cFont::LoadFace(const std::string& folder, const std::string& file) {
  if (m_library == nullptr) return false;
  cFileMan handle(JoinPath(folder, file), FILEMAN_READ | FILEMAN_BINARY);
  if (!handle.IsOpen()) return false;
  const int32_t size = handle.GetInterface()->GetSize();
  if (size <= 0) return false;
  sFace face;
  face.bytes.resize(static_cast<size_t>(size));
  if (handle.Read(face.bytes.data(), static_cast<uint32_t>(size)) != size) return false;
  FT_Face loaded = nullptr;
  if (FT_New_Memory_Face(m_library, face.bytes.data(), size, 0, &loaded) != 0) return false;
  face.face = loaded;
  m_faces.push_back(std::move(face));
  return true;
}

sFontSize& cFont::GetSizeCache() { return m_sizes[m_currentSize]; }

void cFont::UpdateSize() {
  if (m_faces.empty() || size == m_currentSize) return;
  if (m_currentSize != 0) GetSizeCache().savedGlyphs = std::move(m_glyphs);
  m_currentSize = size;
  sFontSize& entry = GetSizeCache();
  m_glyphs = std::move(entry.savedGlyphs);
  entry.savedGlyphs.clear();
  RefreshGlyphTable();
  for (sFace& face : m_faces) FT_Set_Char_Size(face.face, size * 64, size * 64, 72, 72);
  const bool built = entry.atlasWidth > 0;
  RenderGlyph(kReplacement);
  BuildGlyphAtlas();
  // A size met before keeps its atlas: its metrics come back with it.
  if (built) ApplySizeMetrics(entry);
}

bool cFont::RenderGlyph(int32_t code) {
  if (m_faces.empty()) return false;
  sFontSize& entry = GetSizeCache();
  if (entry.glyphs.count(code) != 0) return false;

  FT_Face face = nullptr;
  for (sFace& candidate : m_faces) {
    const FT_UInt index = FT_Get_Char_Index(candidate.face, static_cast<FT_ULong>(code));
    if (index != 0 && FT_Load_Glyph(candidate.face, index, FT_LOAD_FORCE_AUTOHINT) == 0) {
      face = candidate.face;
      break;
    }
  }
  if (face == nullptr) return false;
  FT_GlyphSlot slot = face->glyph;
  sRasterGlyph glyph;

  if (!m_outlined) {
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.width = static_cast<int32_t>(bitmap.width);
    glyph.rows = static_cast<int32_t>(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = m_currentSize - slot->bitmap_top;
    glyph.advanceX = static_cast<int32_t>(slot->advance.x >> 6);
    glyph.advanceY = static_cast<int32_t>(slot->advance.y >> 6);
    glyph.pixels.assign(static_cast<size_t>(glyph.width) * glyph.rows * 2, 0);
    CopyBitmap(bitmap, glyph.pixels.data(), glyph.width, glyph.rows, 0, 0);
  } else {
    // A stroker of one pixel with round caps and joins draws the outside
    // border; the plain glyph goes into plane 1 at its own offset.
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(m_library, &stroker) != 0) return false;
    FT_Stroker_Set(stroker, 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    FT_Glyph stroked = nullptr;
    bool ok = FT_Get_Glyph(slot, &stroked) == 0 && FT_Glyph_StrokeBorder(&stroked, stroker, 0, 1) == 0 &&
              FT_Glyph_To_Bitmap(&stroked, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0;
    FT_Stroker_Done(stroker);
    if (!ok) {
      if (stroked != nullptr) FT_Done_Glyph(stroked);
      return false;
    }
    const FT_BitmapGlyph outline = reinterpret_cast<FT_BitmapGlyph>(stroked);
    const FT_Bitmap& bitmap = outline->bitmap;
    glyph.width = static_cast<int32_t>(bitmap.width);
    glyph.rows = static_cast<int32_t>(bitmap.rows);
    glyph.left = outline->left;
    glyph.top = m_currentSize - outline->top;
    if (glyph.rows > 0) {
      bool emptyRow = true;
      for (int32_t x = 0; x < glyph.width && emptyRow; ++x) emptyRow = bitmap.buffer[x] == 0;
      if (emptyRow) glyph.top -= 1;
    }
    glyph.advanceX = static_cast<int32_t>(slot->advance.x / 64);
    glyph.advanceY = static_cast<int32_t>(slot->advance.y / 64);
    glyph.pixels.assign(static_cast<size_t>(glyph.width) * glyph.rows * 2, 0);
    CopyBitmap(bitmap, glyph.pixels.data(), glyph.width, glyph.rows, 0, 0);
    const int32_t strokedLeft = outline->left;
    const int32_t strokedTop = outline->top;
    FT_Done_Glyph(stroked);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
      const int32_t column = std::max(0, slot->bitmap_left - strokedLeft);
      const int32_t row = std::max(0, strokedTop - slot->bitmap_top);
      uint8_t* plane = glyph.pixels.data() + static_cast<size_t>(glyph.width) * glyph.rows;
      CopyBitmap(slot->bitmap, plane, glyph.width, glyph.rows, column, row);
    }
  }
  entry.glyphs[code] = std::move(glyph);
  entry.dirty = true;
  return true;
}

void cFont::BuildGlyphAtlas() {
  sFontSize& entry = GetSizeCache();
  if (entry.glyphs.empty() || !entry.dirty) return;
  cAtlasMapGen layout(2);
  for (const auto& [code, glyph] : entry.glyphs) {
    layout.AddRect(std::to_string(code), static_cast<float>(glyph.width), static_cast<float>(glyph.rows));
  }
  layout.Pack(false);
  const std::array<float, 2> bin = layout.GetBinSize(0);
  int32_t width = 32;
  while (width < static_cast<int32_t>(bin[0])) width *= 2;
  int32_t height = 32;
  while (height < static_cast<int32_t>(bin[1])) height *= 2;
  entry.atlasWidth = width;
  entry.atlasHeight = height;
  entry.atlasImage.assign(kTGAHeader + static_cast<size_t>(width) * height * 4, 0);
  uint8_t* header = entry.atlasImage.data();
  header[2] = 2;
  header[12] = static_cast<uint8_t>(width & 0xFF);
  header[13] = static_cast<uint8_t>(width >> 8);
  header[14] = static_cast<uint8_t>(height & 0xFF);
  header[15] = static_cast<uint8_t>(height >> 8);
  header[16] = 32;
  header[17] = 0x20;
  uint8_t* pixels = header + kTGAHeader;

  m_glyphs.clear();
  // The first bin's rectangles, each named by its code: the glyphs a later
  // bin took have no room in this atlas and are left out. (One walk over the
  // bin finds what GetPixelRect would, without a search per glyph.)
  const int32_t border = layout.GetBorder();
  for (const sPackRect* placed : layout.GetBins()[0].rects) {
    const int32_t code = static_cast<int32_t>(std::strtol(placed->name->c_str(), nullptr, 10));
    sRasterGlyph& glyph = entry.glyphs.at(code);
    glyph.atlasX = placed->x + border;
    glyph.atlasY = placed->y + border;
    sGlyph record;
    record.valid = true;
    record.u = static_cast<double>(glyph.atlasX) / width;
    record.v = static_cast<double>(glyph.atlasY) / height;
    record.xOffset = static_cast<double>(glyph.left) / width;
    record.yOffset = static_cast<double>(glyph.top) / height;
    record.width = static_cast<double>(glyph.width) / width;
    record.height = static_cast<double>(glyph.rows) / height;
    record.advance = static_cast<double>(glyph.advanceX) / width;
    record.page = static_cast<uint32_t>(m_currentSize);
    m_glyphs[code] = record;

    const uint8_t* alpha = glyph.Plane(0);
    const uint8_t* plain = glyph.Plane(1);
    for (int32_t y = 0; y < glyph.rows; ++y) {
      uint8_t* to = pixels + (static_cast<size_t>(glyph.atlasY + y) * width + glyph.atlasX) * 4;
      for (int32_t x = 0; x < glyph.width; ++x) {
        const size_t at = static_cast<size_t>(y) * glyph.width + x;
        const uint8_t brightness = m_outlined ? plain[at] : 255;
        to[x * 4 + 0] = brightness;
        to[x * 4 + 1] = brightness;
        to[x * 4 + 2] = brightness;
        to[x * 4 + 3] = alpha[at];
      }
    }
  }
  RefreshGlyphTable();
  entry.dirty = false;
  entry.upload = true;
  ApplySizeMetrics(entry);
}

void cFont::ApplySizeMetrics(sFontSize& entry) {
  if (m_defaultFace == nullptr || entry.atlasWidth <= 0 || entry.atlasHeight <= 0) return;
  const double unitsPerEm = m_defaultFace->units_per_EM > 0 ? m_defaultFace->units_per_EM : 1.0;
  entry.metrics.pageWidth = entry.atlasWidth;
  entry.metrics.pageHeight = entry.atlasHeight;
  entry.metrics.lineGap =
      static_cast<float>(std::floor(m_lineGapFactor * static_cast<float>(m_currentSize)) / entry.atlasHeight);
  entry.metrics.lineHeight =
      std::floor(m_defaultFace->height / unitsPerEm * m_currentSize) / static_cast<double>(entry.atlasHeight);
  entry.metrics.maxAdvance =
      std::floor(m_defaultFace->max_advance_width / unitsPerEm * m_currentSize) / static_cast<double>(entry.atlasWidth);
  m_metrics = entry.metrics;
}

void cFont::ReleasePage(int32_t pageKey, sFontSize* entry) {
  auto page = m_pages.find(pageKey);
  if (page == m_pages.end()) return;
  if (entry != nullptr && !entry->pageName.empty()) {
    cFileMan_MemData::ReleaseUniqueName(entry->pageName);
    entry->pageName.clear();
  }
  if (m_kernel->m_manTexture != nullptr) m_kernel->m_manTexture->ClearUp(page->second);
  m_pages.erase(page);
}

void cFont::UploadGlyphAtlas() {
  sFontSize& entry = GetSizeCache();
  cManTexture* textures = m_kernel->m_manTexture;
  if (entry.glyphs.empty() || !entry.upload || textures == nullptr) return;
  ReleasePage(m_currentSize, &entry);
  const std::string name = cFileMan_MemData::MakeUniqueName();
  const std::string file = name + ".tga";
  cFileMan_MemData::Register(file, entry.atlasImage.data(), static_cast<uint32_t>(entry.atlasImage.size()));
  cTexture* texture = textures->Get("", name, 0, MANAGER_STATIC, false);
  cFileMan_MemData::Unregister(file);
  if (texture != nullptr) m_pages[m_currentSize] = texture;
  entry.pageName = name;
  entry.upload = false;
}

}  // namespace zqv
