// The sprite command: text with a font, lines of the local high-score
// table and textures drawn over the screen, and the commands that run when
// the player touches what was drawn.
#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "gfx/render_device.h"
#include "gfx/texture_manager.h"
#include "kernel/controll.h"
#include "script/event_base.h"
#include "script/script_values.h"

namespace zqv {

namespace {

constexpr uint32_t kDefaultAlign = 0x1 | 0x4;  // LEFT and TOP
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kTouchPressed = 2;

struct sAlignWord {
  const char* word;
  uint32_t flag;
};
// The first six place sprites and text; the rest shape text only.
constexpr sAlignWord kAlignWords[] = {
    {"LEFT", 0x1},   {"RIGHT", 0x2},      {"TOP", 0x4},
    {"BUTTON", 0x8}, {"VCENTER", 0x10},   {"HCENTER", 0x20},
    {"SAMEW", 0x40}, {"FORCEBIG", 0x100}, {"FORCESMALL", iScriptSprites::kTextLowerCase},
};
constexpr size_t kPlacementWords = 6;

// Each word found anywhere in "align" adds its flag; no "align" is LEFT and
// TOP.
uint32_t AlignFlags(const tinyxml2::XMLElement* element, size_t wordCount) {
  const char* align = element->Attribute("align");
  if (align == nullptr) return kDefaultAlign;
  uint32_t flags = 0;
  for (size_t i = 0; i < wordCount; ++i) {
    if (std::strstr(align, kAlignWords[i].word) != nullptr) flags |= kAlignWords[i].flag;
  }
  return flags;
}

// "color" is written 0xAARRGGBB; sprites take 0xAABBGGRR.
uint32_t FontColour(const tinyxml2::XMLElement* element) {
  const char* text = element->Attribute("color");
  unsigned int argb = 0;
  if (text == nullptr || std::sscanf(text, "0x%x", &argb) != 1) return kWhite;
  return (argb & 0xFF00FF00u) | ((argb & 0x00FF0000u) >> 16) | ((argb & 0x000000FFu) << 16);
}

// The rank after key ("name_" or "score_") in the text; false without one.
bool RankAfter(const char* text, const char* key, int32_t* rank) {
  const char* at = std::strstr(text, key);
  if (at == nullptr) return false;
  return std::sscanf(at + std::strlen(key), "%d", rank) == 1;
}

// The text of a font line: its string, or a high-score line's name or
// score; false (nothing drawn) for a rank outside the board or none.
bool FontText(const tinyxml2::XMLElement* child, iScriptScores* scores, std::string* text) {
  if (const char* string = child->Attribute("string")) {
    *text = string;
    return true;
  }
  const char* line = child->Attribute("highscore");
  if (line == nullptr) return false;
  int32_t rank = 0;
  const bool nameLine = RankAfter(line, "name_", &rank);
  const bool scoreLine = !nameLine && RankAfter(line, "score_", &rank);
  std::string name;
  int64_t score = 0;
  if (!(nameLine || scoreLine) || scores == nullptr || !scores->GetMedalName(rank, &name, &score)) return false;
  if (score == -1) {
    name = "ABC";
    score = 0;
  }
  *text = nameLine ? name : std::to_string(score);
  return true;
}

// A font line drawn; false when it is incomplete or nothing was drawn.
bool DrawFontLine(const tinyxml2::XMLElement* child, iScriptSprites* sprites, iScriptScores* scores,
                  sScriptRect* drawn) {
  float x = 0.0f;
  float y = 0.0f;
  float scale = 0.0f;
  if (child->QueryFloatAttribute("x", &x) != tinyxml2::XML_SUCCESS ||
      child->QueryFloatAttribute("y", &y) != tinyxml2::XML_SUCCESS ||
      child->QueryFloatAttribute("scale", &scale) != tinyxml2::XML_SUCCESS) {
    return false;
  }
  const uint32_t colour = FontColour(child);
  const uint32_t flags = AlignFlags(child, std::size(kAlignWords));
  const char* font = child->Attribute("name");
  if (font == nullptr) return false;
  std::string text;
  if (!FontText(child, scores, &text)) return false;
  return sprites->DrawText(font, scale, x, y, text, flags, colour, drawn);
}

// A texture queued as a rectangle, at a point (aligned, scaled to the
// screen) or over the whole screen; false when it is incomplete, missing or
// not queued.
bool QueueSprite(const tinyxml2::XMLElement* child, iScriptSprites* sprites, cXD3D* d3d, cManTexture* textures,
                 sScriptRect* bounds) {
  float screenScale = 1.0f;
  if (d3d != nullptr) {
    screenScale = static_cast<float>(std::max(d3d->GetWidth(), d3d->GetHeight())) / 960.0f;
  }
  const bool point = child->Attribute("x") != nullptr && child->Attribute("y") != nullptr;
  const bool rectangle = point && child->Attribute("w") != nullptr && child->Attribute("h") != nullptr;
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
  if (point && (child->QueryFloatAttribute("x", &x) != tinyxml2::XML_SUCCESS ||
                child->QueryFloatAttribute("y", &y) != tinyxml2::XML_SUCCESS)) {
    return false;
  }
  if (rectangle && (child->QueryFloatAttribute("w", &w) != tinyxml2::XML_SUCCESS ||
                    child->QueryFloatAttribute("h", &h) != tinyxml2::XML_SUCCESS)) {
    return false;
  }
  const char* name = child->Attribute("name");
  cTexture* texture = name != nullptr && textures != nullptr ? textures->Search(name) : nullptr;
  if (texture == nullptr) return false;
  const bool alpha = TextEquals(child->Attribute("alpha"), "true");
  if (rectangle) return sprites->AddQuad(x, y, w, h, kWhite, texture, alpha, bounds);
  if (point) {
    return sprites->AddTextureQuad(x, y, AlignFlags(child, kPlacementWords), screenScale, kWhite, texture, alpha,
                                   bounds);
  }
  return sprites->AddFullscreenQuad(texture, alpha, bounds);
}

}  // namespace

int32_t XMLEventBase::doSprite(const Element* element) {
  iScriptSprites* sprites = m_links.services.sprites;
  if (element == nullptr || sprites == nullptr) return XMLEVENT_DONE;
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    if (TextEquals(child->Name(), "font")) {
      sScriptRect drawn;
      if (!DrawFontLine(child, sprites, m_links.services.scores, &drawn)) continue;
      if (m_links.controll != nullptr &&
          m_links.controll->FindTouchInRectPos(drawn.left, drawn.top, drawn.right, drawn.bottom, nullptr) != 0) {
        if (const Element* actions = child->FirstChildElement()) runChildren(actions);
      }
    } else if (TextEquals(child->Name(), "draw")) {
      sScriptRect bounds;
      if (!QueueSprite(child, sprites, m_links.d3d, m_links.manTexture, &bounds) || m_links.controll == nullptr)
        continue;
      const int32_t touch =
          m_links.controll->FindTouchInRectPos(bounds.left, bounds.top, bounds.right, bounds.bottom, nullptr);
      if (touch != 0 && (m_links.controll->GetTouchState(touch - 1) & kTouchPressed) != 0) runChildren(child);
    }
  }
  return XMLEVENT_DONE;
}

}  // namespace zqv
