#include "dmd/dmd_text_item.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdio>

#include "dmd/dmd.h"
#include "dmd/internal/settings.h"
#include "draw2d/font.h"
#include "draw2d/font_manager.h"
#include "draw2d/text_align.h"
#include "fs/xml_helpers.h"
#include "kernel/text_util.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"

namespace zqv {

namespace {

constexpr float kNoClip[4] = {-2.0f, -2.0f, 2.0f, 2.0f};
// The dot pitch of the 128 x 32 display; an LCD's texts keep to it too.
constexpr float kDotColumns = 128.0f;
constexpr float kDotRows = 32.0f;
// An unchanged text stands this long before the wipe starts.
constexpr float kWipeWait = 3.0f;
constexpr float kWipeSpeed = 1.4f;    // text heights per second
constexpr float kBlinkSpeed = 20.0f;  // radians per second
constexpr float kBlinkWrap = 3.14f;

// 0xAARRGGBB as written to the engine's 0xAABBGGRR.
uint32_t SwapRedBlue(uint32_t colour) {
  return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

uint32_t ReadHexColour(const char* text, uint32_t fallback) {
  unsigned int value = 0;
  if (text != nullptr && text[0] == '#' && std::sscanf(text, "#%x", &value) == 1) return value;
  return fallback;
}

}  // namespace

sDMDTextItem::sDMDTextItem(const tinyxml2::XMLElement* element, const std::string& defaultFont, uint32_t defaultColour,
                           float defaultScale)
    : font(defaultFont), scale(defaultScale), color(defaultColour) {
  if (element == nullptr) return;
  if (const char* value = element->Attribute("text")) text = value;
  if (const char* value = element->Attribute("align")) align = ParseTextAlignFlags(value);
  if (const char* value = element->Attribute("font")) font = value;
  color = ReadHexColour(element->Attribute("color"), defaultColour);
  if (const char* value = element->Attribute("if")) condition = value;
  if (element->Attribute("scale") != nullptr) scale = XMLReadFloat(element, "scale");
  if (element->Attribute("blinking") != nullptr) blinking = static_cast<int32_t>(XMLReadFloat(element, "blinking"));
  if (element->Attribute("clipping") != nullptr) clipping = XMLReadFloat(element, "clipping") != 0.0f ? 1 : 0;
  const VECTOR4 position = XMLReadVector(element, "dimension");
  x = std::floor(position.x * kDotColumns) / kDotColumns;
  y = std::floor(position.y * kDotRows) / kDotRows;
}

void sDMDTextItem::Draw(float dt, cDMD* owner) {
  cVariableTable* variables = owner != nullptr ? owner->GetVariables() : nullptr;
  if (!condition.empty() && variables != nullptr && variables->Evaluate(condition) == 0.0f) {
    blinkPhase = 0.0f;  // hidden; the wipe stays where it was
    return;
  }
  const std::string previous = shownText;
  if (variables != nullptr) {
    variables->Expand(text, shownText);
    // The bonus pages group digits with "."; the option shows ",".
    if (variables->Exists("options_dmdpoint") && variables->Get("options_dmdpoint")->GetInt() != 0) {
      for (char& c : shownText) {
        if (c == '.') c = ',';
      }
    }
  } else {
    shownText = text;
  }

  cManFont* fonts = owner != nullptr ? owner->GetFontManager() : nullptr;
  cFont* face = fonts != nullptr ? fonts->Search(font) : nullptr;
  if (face != nullptr) {
    uint32_t colour = SwapRedBlue(color);
    if (blinking != 0) {
      const uint32_t alpha = static_cast<uint32_t>(std::fabs(std::sin(blinkPhase)) * 255.0f);
      colour = (colour & 0x00FFFFFFu) | (alpha << 24);
    }
    const float size = owner->Settings().GetScale() * scale;
    face->scale = size;
    const std::u16string wide = Utf8ToWideString(shownText);
    cDMD::sTextDraw call{x,      y,    {kNoClip[0], kNoClip[1], kNoClip[2], kNoClip[3]}, align | cFont::kMeasureOnly,
                         colour, &wide};
    sScreenRect box = owner->DrawText(*face, call);

    // Shrink by the share that sticks out past the margins.
    const float margin = owner->Settings().GetMargin();
    float over = 0.0f;
    if (margin > box.left) over += margin - box.left;
    if (box.right > 1.0f - margin) over += box.right - (1.0f - margin);
    if (over > 0.0f) {
      float share = over / (box.right - box.left);
      if (!(share > 0.0f)) share = 0.0f;
      if (share > 1.0f) share = 1.0f;
      face->scale = (1.0f - share) * size;
    }

    call.flags = align;
    if (clipping == 1 && shownText == previous) {
      if (scrollWait > kWipeWait) {
        const float step = dt * kWipeSpeed;
        clipWindow[1] += step;
        clipWindow[3] += step;
        if (clipWindow[1] > 1.0f) {
          // Past the text: it comes in again from two heights above.
          clipWindow[1] = -2.0f;
          clipWindow[3] = 0.0f;
        }
      } else {
        scrollWait += dt;
      }
      cDMD::sTextDraw measure = call;
      measure.flags = align | cFont::kMeasureOnly;
      box = owner->DrawText(*face, measure);
      const float width = box.right - box.left;
      const float height = box.bottom - box.top;
      call.clip[0] = box.left + clipWindow[0] * width;
      call.clip[1] = box.top + clipWindow[1] * height;
      call.clip[2] = box.left + clipWindow[2] * width;
      call.clip[3] = box.top + clipWindow[3] * height;
    } else {
      clipWindow[0] = 0.0f;
      clipWindow[1] = 0.0f;
      clipWindow[2] = 1.0f;
      clipWindow[3] = 1.0f;
      scrollWait = 0.0f;
    }
    owner->DrawText(*face, call);
  }
  blinkPhase = std::fmod(dt * kBlinkSpeed + blinkPhase, kBlinkWrap);
}

}  // namespace zqv
