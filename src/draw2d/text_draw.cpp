// Text layout: lines, alignment, word wrap, clipping, tabular figures,
// upper-casing, colour and hide codes, keep-the-end-visible and
// measure-only, queued as glyph quads in the sprite manager.
#include <algorithm>
#include <cmath>
#include <cwctype>
#include <vector>

#include "draw2d/font.h"
#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "draw2d/view_units.h"
#include "draw2d/wide_text.h"
#include "gfx/render_device.h"
#include "kernel/kernel.h"
#include "math/vector.h"

namespace zqv {

namespace {

// The colour a digit code gives, the base colour's alpha kept; false for a
// character that is no colour code.
bool CodeColour(char16_t code, uint32_t base, uint32_t* colour) {
  const uint32_t alpha = base & 0xFF000000u;
  switch (code) {
    case u'0': *colour = base; return true;
    case u'1': *colour = alpha | 0x0000FFu; return true;  // red
    case u'2': *colour = alpha | 0x00FF00u; return true;  // green
    case u'3': *colour = alpha | 0xFF0000u; return true;  // blue
    case u'4': *colour = alpha | 0x00FFFFu; return true;  // yellow
    case u'5': *colour = alpha | 0xFFFF00u; return true;  // cyan
    case u'6': *colour = alpha | 0xFF00FFu; return true;  // magenta
    case u'9': *colour = alpha; return true;              // black
    default: return false;
  }
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

float cFont::CharWidth(char16_t c, const sGlyph* glyph, uint32_t flags, float unitW) const {
  if (glyph == nullptr) return static_cast<float>(m_metrics.maxAdvance * 0.5 * unitW);
  if ((flags & kTabular) != 0) {
    if (c == u'.' || c == u',') return static_cast<float>(glyph->width * unitW);
    return static_cast<float>(m_metrics.maxAdvance * unitW);
  }
  return static_cast<float>(glyph->advance * unitW);
}

float cFont::MeasureText(const std::u16string& line, uint32_t flags) {
  float width = 0.0f;
  float height = 0.0f;
  ViewSizeOf(m_kernel, &width, &height);
  const float unitW = static_cast<float>(m_metrics.pageWidth) / width;
  float sum = 0.0f;
  for (size_t i = 0; i < line.size(); ++i) {
    const char16_t c = line[i];
    if (c == u'\n') break;
    if (markup && c == u'^') {
      ++i;
      continue;
    }
    sum += CharWidth(c, ResolveGlyph(c), flags, unitW);
  }
  return sum;
}

int32_t cFont::FitCount(const std::u16string& line, float width, uint32_t flags) {
  float viewWidth = 0.0f;
  float viewHeight = 0.0f;
  ViewSizeOf(m_kernel, &viewWidth, &viewHeight);
  const float unitW = static_cast<float>(m_metrics.pageWidth) / viewWidth;
  const float s = m_faces.empty() || m_currentSize <= 0
                      ? scale
                      : static_cast<float>(kReferenceSize) * scale / static_cast<float>(m_currentSize);
  const float limit = width - unitW * static_cast<float>(m_metrics.maxAdvance) * 0.5f;
  float sum = 0.0f;
  for (size_t i = 0; i < line.size(); ++i) {
    const char16_t c = line[i];
    if (markup && c == u'\n') return static_cast<int32_t>(i);
    if (markup && c == u'^') {
      ++i;  // the code counts as characters but takes no room
      continue;
    }
    sum += CharWidth(c, ResolveGlyph(c), flags, unitW) * s;
    if (sum >= limit) {
      if (i == 0) return 0;
      for (size_t j = i; j >= 1; --j) {
        if (line[j] == u' ') return static_cast<int32_t>(j);
      }
      return static_cast<int32_t>(i);
    }
  }
  return static_cast<int32_t>(line.size());
}

// What one DrawText call carries from line to line and glyph to glyph.
struct cFont::sTextWalk {
  float x = 0.0f, y = 0.0f;  // the text's origin
  float W = 0.0f, H = 0.0f;  // the view's size
  float unitW = 0.0f, unitH = 0.0f, s = 1.0f;
  uint32_t flags = 0;
  uint32_t colour = 0;   // the base colour
  uint32_t current = 0;  // the colour the codes set
  bool hiding = false;
  cShader* shader = nullptr;
  cManSprite* sprites = nullptr;
  float clipLeft = 0.0f, clipTop = 0.0f, clipRight = 0.0f, clipBottom = 0.0f;
  // The clip rectangle as ClipLastQuad snaps it: a quad inside it needs no
  // clipping (the clip would change nothing).
  float snappedLeft = 0.0f, snappedTop = 0.0f, snappedRight = 0.0f, snappedBottom = 0.0f;
  bool noClip = false;
  bool right = false;          // right-aligned lines are walked from their end
  bool advancesRight = false;  // left-aligned or centred
  float px = 0.0f, ly = 0.0f;  // the pen
  struct sQueued {
    cSprite* sprite;
    int32_t first;
  };
  std::vector<sQueued> pending;  // the glyphs of a right-aligned line since its last code
  sScreenRect result{99.0f, 99.0f, -99.0f, -99.0f};
};

sScreenRect cFont::DrawText(float x, float y, float clipLeft, float clipTop, float clipRight, float clipBottom,
                            uint32_t flags, uint32_t colour, cShader* shader, const std::u16string& text) {
  float W = 0.0f;
  float H = 0.0f;
  ViewSizeOf(m_kernel, &W, &H);
  x = SnapToPixel(x, W);
  y = SnapToPixel(y, H);
  if (text.empty()) return {x, y, x, y};

  const std::u16string body = PrepareText(text, flags);
  std::vector<std::u16string> lines;
  WideStringSplit(body, u"\n", lines, true);
  if ((flags & kKeepEnd) != 0 && FitCount(body, clipRight - x, flags) < static_cast<int32_t>(body.size())) {
    flags = (flags & ~(ALIGN_LEFT | ALIGN_HCENTER)) | ALIGN_RIGHT;
    x = clipRight;
  }
  if ((flags & kWordWrap) != 0) WrapLines(lines, flags, clipRight - x);

  sTextWalk walk;
  walk.x = x;
  walk.y = y;
  walk.W = W;
  walk.H = H;
  walk.flags = flags;
  walk.colour = walk.current = colour;
  walk.shader = shader;
  walk.clipLeft = clipLeft;
  walk.clipTop = clipTop;
  walk.clipRight = clipRight;
  walk.clipBottom = clipBottom;
  StartWalk(walk, lines.size());

  const float lineStep = static_cast<float>(m_metrics.lineHeight) * walk.unitH + m_metrics.lineGap * walk.unitH;
  std::u16string reversed;
  for (const std::u16string& original : lines) {
    if (!original.empty()) DrawLine(walk, walk.right && original.size() > 1 ? Reversed(original, reversed) : original);
    walk.ly += lineStep;
  }
  return walk.result;
}

// The text as drawn: "\n" codes as line breaks, the case flags applied,
// "#" as "%", and every glyph the text needs rasterised.
std::u16string cFont::PrepareText(const std::u16string& text, uint32_t flags) {
  std::u16string body = text;
  if (markup) WideStringReplaceAllInPlace(body, u"\\n", u"\n");
  if ((flags & kUpperCase) != 0) {
    for (char16_t& c : body) {
      c = static_cast<char16_t>(std::towupper(std::towlower(static_cast<wint_t>(c))));
    }
  }
  if ((flags & kLowerCase) != 0) {
    for (char16_t& c : body) c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
  }
  if (!m_faces.empty()) {
    if (markup) WideStringReplaceAllInPlace(body, u"#", u"%");
    // A glyph in the current map is rasterised already: only the others
    // need the size's own check.
    bool added = false;
    for (char16_t c : body) {
      if (FindGlyph(c) == nullptr) added = RenderGlyph(c) || added;
    }
    if (added) {
      BuildGlyphAtlas();
      UploadGlyphAtlas();
    }
  }
  return body;
}

// Each line longer than the room is cut at its last fitting space, else
// after what fits (at least one character, so the wrapping always ends);
// the rest becomes the next line.
void cFont::WrapLines(std::vector<std::u16string>& lines, uint32_t flags, float room) {
  for (size_t i = 0; i < lines.size(); ++i) {
    float width = room;
    if ((flags & ALIGN_HCENTER) != 0) width *= 2.0f;
    const int32_t fit = FitCount(lines[i], width, flags);
    std::u16string& line = lines[i];
    if (fit >= static_cast<int32_t>(line.size())) continue;
    std::u16string rest;
    if (line[static_cast<size_t>(fit)] == u' ') {
      rest = line.substr(static_cast<size_t>(fit) + 1);
      line.resize(static_cast<size_t>(fit));
    } else {
      const size_t keep = static_cast<size_t>(std::max(1, fit));
      rest = line.substr(keep);
      line.resize(keep);
    }
    lines.insert(lines.begin() + static_cast<ptrdiff_t>(i) + 1, rest);
  }
}

// The units, the scale, the alignment, the snapped clip and the first
// line's height (bottom and centred texts start above the origin).
void cFont::StartWalk(sTextWalk& walk, size_t lineCount) const {
  walk.unitW = static_cast<float>(m_metrics.pageWidth) / walk.W;
  walk.unitH = static_cast<float>(m_metrics.pageHeight) / walk.H;
  walk.s = m_faces.empty() || m_currentSize <= 0
               ? scale
               : static_cast<float>(kReferenceSize) * scale / static_cast<float>(m_currentSize);
  walk.ly = 0.0f;
  if ((walk.flags & (ALIGN_BOTTOM | ALIGN_VCENTER)) != 0) {
    const float count = static_cast<float>(lineCount);
    walk.ly =
        -(static_cast<float>(m_metrics.lineHeight) * walk.unitH * count) - (m_metrics.lineGap * walk.unitH * count);
    if ((walk.flags & ALIGN_VCENTER) != 0) walk.ly /= 2.0f;
  }
  walk.sprites = m_kernel->m_manSprite;
  walk.right = (walk.flags & ALIGN_RIGHT) != 0;
  walk.advancesRight = (walk.flags & (ALIGN_LEFT | ALIGN_HCENTER)) != 0;
  walk.snappedLeft = SnapToPixel(walk.clipLeft, walk.W);
  walk.snappedRight = SnapToPixel(walk.clipRight, walk.W);
  walk.snappedTop = SnapToPixel(walk.clipTop, walk.H);
  walk.snappedBottom = SnapToPixel(walk.clipBottom, walk.H);
  walk.noClip = walk.clipLeft == -2.0f && walk.clipTop == -2.0f && walk.clipRight == 2.0f && walk.clipBottom == 2.0f;
}

// A right-aligned line walked from its end: each code comes right after the
// glyphs it governs once a code and its digit change places.
const std::u16string& cFont::Reversed(const std::u16string& original, std::u16string& line) const {
  line = original;
  if (markup) {
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      if (line[i] == u'^' && IsDigit(line[i + 1])) {
        std::swap(line[i], line[i + 1]);
        ++i;
      }
    }
  }
  std::reverse(line.begin(), line.end());
  return line;
}

// One line: colour codes and glyphs in turn.
void cFont::DrawLine(sTextWalk& walk, const std::u16string& line) {
  walk.px = 0.0f;
  if ((walk.flags & ALIGN_HCENTER) != 0 && !walk.right) walk.px = -MeasureText(line, walk.flags) / 2.0f;
  walk.px = SnapToPixel(walk.px, walk.W);
  walk.ly = SnapToPixel(walk.ly, walk.H);
  walk.pending.clear();
  for (size_t i = 0; i < line.size(); ++i) {
    const char16_t c = line[i];
    if (markup && c == u'^') {
      if (i + 1 >= line.size()) break;  // a trailing '^' is dropped
      ApplyCode(walk, line[++i]);
      continue;
    }
    DrawGlyph(walk, c);
  }
}

// A colour code ("^0".."^9") or "^!" (hide until the next colour). On a
// right-aligned line the code colours the glyphs queued since the last one.
void cFont::ApplyCode(sTextWalk& walk, char16_t code) const {
  uint32_t next = walk.current;
  if (CodeColour(code, walk.colour, &next)) {
    walk.current = next;
    walk.hiding = false;
  } else if (code == u'!') {
    walk.hiding = true;
  }
  if (!walk.right) return;
  VECTOR4 rgba;
  rgba.XColorFromRGBA32(walk.current);
  for (const sTextWalk::sQueued& queued : walk.pending)
    queued.sprite->SetQuadColour(queued.first, rgba.x, rgba.y, rgba.z, rgba.w);
  walk.pending.clear();
  walk.current = walk.colour;
  walk.hiding = false;
}

// One glyph: its quad into the measured rectangle and, when drawn and
// visible, into the sprite layer (clipped when it crosses the clip).
void cFont::DrawGlyph(sTextWalk& walk, char16_t c) {
  const sGlyph* glyph = ResolveGlyph(c);
  const float a = CharWidth(c, glyph, walk.flags, walk.unitW);
  if (glyph == nullptr) {
    walk.px += walk.right ? -a : a;
    return;
  }
  const float glyphWidth = static_cast<float>(glyph->width) * walk.unitW;
  const float centring = (walk.flags & kTabular) != 0 ? (glyphWidth - a) / 2.0f : 0.0f;
  if (walk.right) walk.px -= a;
  const float gx = static_cast<float>(glyph->xOffset) * walk.unitW + walk.px - centring;
  const float gy = static_cast<float>(glyph->yOffset) * walk.unitH + walk.ly;
  const float left = gx * walk.s + walk.x;
  const float top = gy * walk.s + walk.y;
  const float quadRight = (glyphWidth + gx) * walk.s + walk.x;
  const float bottom = (static_cast<float>(glyph->height) * walk.unitH + gy) * walk.s + walk.y;
  sScreenRect& result = walk.result;
  result.left = std::min(result.left, left);
  result.top = std::min(result.top, top);
  result.right = std::max(result.right, quadRight);
  result.bottom = std::max(result.bottom, bottom);

  cTexture* page = GetPage(glyph->page);
  const bool visible =
      left < walk.clipRight && walk.clipLeft < quadRight && top < walk.clipBottom && walk.clipTop < bottom;
  if ((walk.flags & kMeasureOnly) == 0 && !walk.hiding && visible && page != nullptr && walk.sprites != nullptr) {
    const float u = static_cast<float>(glyph->u);
    const float v = static_cast<float>(glyph->v);
    cSprite* sprite =
        walk.sprites->AddQuadUV(left, top, quadRight, bottom, u, v, u + static_cast<float>(glyph->width),
                                v + static_cast<float>(glyph->height), walk.current, page, drawOrder, walk.shader);
    if (sprite != nullptr) {
      sprite->SetBlendMode(1);
      if (walk.right) walk.pending.push_back({sprite, sprite->GetVertexCount() - 4});
      const bool inside = left >= walk.snappedLeft && quadRight <= walk.snappedRight && top >= walk.snappedTop &&
                          bottom <= walk.snappedBottom;
      if (!walk.noClip && !inside) {
        sprite->ClipLastQuad(walk.clipLeft, walk.clipTop, walk.clipRight, walk.clipBottom);
      }
    }
  }
  if (walk.advancesRight) walk.px += a;
}

}  // namespace zqv
