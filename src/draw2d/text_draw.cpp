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

sScreenRect cFont::DrawText(float x, float y, float clipLeft, float clipTop, float clipRight, float clipBottom,
                            uint32_t flags, uint32_t colour, cShader* shader, const std::u16string& text) {
  float W = 0.0f;
  float H = 0.0f;
  ViewSizeOf(m_kernel, &W, &H);
  x = SnapToPixel(x, W);
  y = SnapToPixel(y, H);
  if (text.empty()) return {x, y, x, y};

  sScreenRect result{99.0f, 99.0f, -99.0f, -99.0f};
  uint32_t current = colour;
  bool hiding = false;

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
  std::vector<std::u16string> lines;
  WideStringSplit(body, u"\n", lines, true);

  const float unitW = static_cast<float>(m_metrics.pageWidth) / W;
  const float unitH = static_cast<float>(m_metrics.pageHeight) / H;
  const float s = m_faces.empty() || m_currentSize <= 0
                      ? scale
                      : static_cast<float>(kReferenceSize) * scale / static_cast<float>(m_currentSize);

  if ((flags & kKeepEnd) != 0 && FitCount(body, clipRight - x, flags) < static_cast<int32_t>(body.size())) {
    flags = (flags & ~(ALIGN_LEFT | ALIGN_HCENTER)) | ALIGN_RIGHT;
    x = clipRight;
  }
  if ((flags & kWordWrap) != 0) {
    for (size_t i = 0; i < lines.size(); ++i) {
      float width = clipRight - x;
      if ((flags & ALIGN_HCENTER) != 0) width *= 2.0f;
      const int32_t fit = FitCount(lines[i], width, flags);
      std::u16string& line = lines[i];
      if (fit >= static_cast<int32_t>(line.size())) continue;
      std::u16string rest;
      if (line[static_cast<size_t>(fit)] == u' ') {
        rest = line.substr(static_cast<size_t>(fit) + 1);
        line.resize(static_cast<size_t>(fit));
      } else {
        // No space to cut at: cut after what fits, at least one character,
        // so the wrapping always ends.
        const size_t keep = static_cast<size_t>(std::max(1, fit));
        rest = line.substr(keep);
        line.resize(keep);
      }
      lines.insert(lines.begin() + static_cast<ptrdiff_t>(i) + 1, rest);
    }
  }

  const float lineStep = static_cast<float>(m_metrics.lineHeight) * unitH + m_metrics.lineGap * unitH;
  float ly = 0.0f;
  if ((flags & (ALIGN_BOTTOM | ALIGN_VCENTER)) != 0) {
    const float count = static_cast<float>(lines.size());
    ly = -(static_cast<float>(m_metrics.lineHeight) * unitH * count) - (m_metrics.lineGap * unitH * count);
    if ((flags & ALIGN_VCENTER) != 0) ly /= 2.0f;
  }

  cManSprite* sprites = m_kernel->m_manSprite;
  const bool right = (flags & ALIGN_RIGHT) != 0;
  const bool advancesRight = (flags & (ALIGN_LEFT | ALIGN_HCENTER)) != 0;
  struct sQueued {
    cSprite* sprite;
    int32_t first;
  };
  std::vector<sQueued> pending;  // the glyphs of a right-aligned line since its last code

  // The clip rectangle as ClipLastQuad snaps it: a quad inside it needs no
  // clipping (the clip would change nothing).
  const float snappedLeft = SnapToPixel(clipLeft, W);
  const float snappedRight = SnapToPixel(clipRight, W);
  const float snappedTop = SnapToPixel(clipTop, H);
  const float snappedBottom = SnapToPixel(clipBottom, H);
  const bool noClip = clipLeft == -2.0f && clipTop == -2.0f && clipRight == 2.0f && clipBottom == 2.0f;

  std::u16string reversed;
  for (const std::u16string& original : lines) {
    if (original.empty()) {
      ly += lineStep;
      continue;
    }
    const std::u16string* walked = &original;
    if (right && original.size() > 1) {
      reversed = original;
      std::u16string& line = reversed;
      // Walked from its end: each code comes right after the glyphs it
      // governs once a code and its digit change places.
      if (markup) {
        for (size_t i = 0; i + 1 < line.size(); ++i) {
          if (line[i] == u'^' && IsDigit(line[i + 1])) {
            std::swap(line[i], line[i + 1]);
            ++i;
          }
        }
      }
      std::reverse(line.begin(), line.end());
      walked = &reversed;
    }
    const std::u16string& line = *walked;
    float px = 0.0f;
    if ((flags & ALIGN_HCENTER) != 0 && !right) px = -MeasureText(line, flags) / 2.0f;
    px = SnapToPixel(px, W);
    ly = SnapToPixel(ly, H);
    pending.clear();

    for (size_t i = 0; i < line.size(); ++i) {
      const char16_t c = line[i];
      if (markup && c == u'^') {
        if (i + 1 >= line.size()) break;  // a trailing '^' is dropped
        const char16_t code = line[++i];
        uint32_t next = current;
        if (CodeColour(code, colour, &next)) {
          current = next;
          hiding = false;
        } else if (code == u'!') {
          hiding = true;
        }
        if (right) {
          VECTOR4 rgba;
          rgba.XColorFromRGBA32(current);
          for (const sQueued& queued : pending)
            queued.sprite->SetQuadColour(queued.first, rgba.x, rgba.y, rgba.z, rgba.w);
          pending.clear();
          current = colour;
          hiding = false;
        }
        continue;
      }
      const sGlyph* glyph = ResolveGlyph(c);
      const float a = CharWidth(c, glyph, flags, unitW);
      if (glyph == nullptr) {
        px += right ? -a : a;
        continue;
      }
      const float glyphWidth = static_cast<float>(glyph->width) * unitW;
      const float centring = (flags & kTabular) != 0 ? (glyphWidth - a) / 2.0f : 0.0f;
      if (right) px -= a;
      const float gx = static_cast<float>(glyph->xOffset) * unitW + px - centring;
      const float gy = static_cast<float>(glyph->yOffset) * unitH + ly;
      const float left = gx * s + x;
      const float top = gy * s + y;
      const float quadRight = (glyphWidth + gx) * s + x;
      const float bottom = (static_cast<float>(glyph->height) * unitH + gy) * s + y;
      result.left = std::min(result.left, left);
      result.top = std::min(result.top, top);
      result.right = std::max(result.right, quadRight);
      result.bottom = std::max(result.bottom, bottom);

      cTexture* page = GetPage(glyph->page);
      const bool visible = left < clipRight && clipLeft < quadRight && top < clipBottom && clipTop < bottom;
      if ((flags & kMeasureOnly) == 0 && !hiding && visible && page != nullptr && sprites != nullptr) {
        const float u = static_cast<float>(glyph->u);
        const float v = static_cast<float>(glyph->v);
        cSprite* sprite = sprites->AddQuadUV(left, top, quadRight, bottom, u, v, u + static_cast<float>(glyph->width),
                                             v + static_cast<float>(glyph->height), current, page, drawOrder, shader);
        if (sprite != nullptr) {
          sprite->SetBlendMode(1);
          if (right) pending.push_back({sprite, sprite->GetVertexCount() - 4});
          const bool inside =
              left >= snappedLeft && quadRight <= snappedRight && top >= snappedTop && bottom <= snappedBottom;
          if (!noClip && !inside) sprite->ClipLastQuad(clipLeft, clipTop, clipRight, clipBottom);
        }
      }
      if (advancesRight) px += a;
    }
    ly += lineStep;
  }
  return result;
}

}  // namespace zqv
