#include "ui/controls/dialog_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "draw2d/font.h"
#include "draw2d/font_manager.h"
#include "fs/language.h"
#include "gfx/shader_manager.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/number_util.h"
#include "kernel/text_util.h"
#include "kernel/variable_table.h"
#include "ui/dialog_property.h"
#include "ui/dialog_registry.h"
#include "ui/dialog_values.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

namespace {

// The label's size unit: fonts are authored for 33 pixels.
constexpr float kReferenceFontSize = 33.0f;
constexpr uint32_t kTextFlags = DIALOG_ALIGN_LEFT | DIALOG_ALIGN_RIGHT | DIALOG_ALIGN_TOP | DIALOG_ALIGN_BOTTOM |
                                DIALOG_ALIGN_VCENTER | DIALOG_ALIGN_HCENTER | DIALOG_ALIGN_SAMEW | 0x100u;

}  // namespace

// --- texts ---------------------------------------------------------------------------

void cDialogText::SetText(const std::u16string& value) {
  textId.clear();
  text = value;
}

std::u16string cDialogText::GetDisplayText() {
  std::u16string shown = textId.empty() ? text : GetCurrentLanguage()->getTextW(textId);
  if (!controlCommand || shown.rfind(u"^!", 0) == 0) return shown;
  cXKernel* kernel = DialogKernel();
  if (kernel == nullptr || kernel->m_variableTable == nullptr) return shown;
  std::u16string expanded;
  kernel->m_variableTable->ExpandWide(shown, expanded);
  return expanded;
}

std::u16string cDialogText::GetText() {
  std::u16string shown = GetDisplayText();
  if (!controlCommand || shown.empty() || shown.rfind(u"^!", 0) == 0 || GetTag() == nullptr) return shown;
  // The link is looked up until found, then kept; a kept control that has
  // been destroyed since is looked up again rather than read.
  if (linkedControl != nullptr && !IsLiveDialog(linkedControl)) linkedControl = nullptr;
  if (linkedControl == nullptr) linkedControl = FindDialog(GetTag());
  if (linkedControl == nullptr) return shown;
  size_t dollar = shown.find(u'$');
  if (dollar == std::u16string::npos) return shown;
  shown.replace(dollar, 1, FormatLinkedValue(linkedControl));
  return shown;
}

std::u16string cDialogText::FormatLinkedValue(cDialogBase* linked) const {
  sDialogPoint range = linked->GetValueRange();
  float value = linked->GetValue();
  float t = range.x != range.y ? (value - range.x) / (range.y - range.x) : 0.0f;
  float w = (max - min) * t + min;
  if (isInverse) w = max - w;
  std::string number;
  if (isInteger) {
    number = std::to_string(SaturatingInt(w));
  } else if (std::isfinite(w) && std::fabs(w) < 2147483648.0f) {
    number = FormatFloat(w, 1, '0', 2);
  } else {
    // Beyond what the fixed-point writer takes.
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.2f", static_cast<double>(w));
    number = buffer;
  }
  return Utf8ToWideString(number);
}

const std::string& cDialogText::GetFontName() const { return font.empty() ? GetDefaultFontName() : font; }

// --- layout and drawing ------------------------------------------------------------

cFont* cDialogText::FindLabelFont(const std::string& fontName, const char* logTag) {
  cXKernel* kernel = DialogKernel();
  cFont* found = kernel != nullptr && kernel->m_manFont != nullptr ? kernel->m_manFont->Search(fontName) : nullptr;
  if (found == nullptr) XLog(LOG_ERROR, logTag, "font( %s ) nem letezik", fontName.c_str());
  return found;
}

uint32_t cDialogText::TextAlignFlags() const { return align & kTextFlags; }

bool cDialogText::Layout(bool draw) {
  if (!IsVisible()) return false;
  const std::string& fontName = GetFontName();
  if (fontName.empty()) return false;
  cFont* labelFont = FindLabelFont(fontName, "cDialogLoader");
  if (labelFont == nullptr) return false;

  std::u16string shown = GetText();
  if (shown.empty()) return false;
  if (shown != shownText) {
    InvalidateTree();
    shownText = shown;
  }

  const sDialogFrameworkSettings& settings = GetDialogFrameworkSettings();
  const float screenScale = GetRatioScale(settings.referenceSize);
  const float treeScale = GetWorldScale() * GetWorldScaleFactor();
  labelFont->scale = settings.ratioKeep ? treeScale * screenScale : treeScale;

  // While a scale or pulse effect runs the glyphs keep the size the effect
  // started from, so that they are not rasterised again every frame.
  const float sizeScale = effectCounts.Scalings() != 0 ? effectCounts.BaseScale() : treeScale;
  fontSize = static_cast<int32_t>(std::ceil(kReferenceFontSize * sizeScale));
  labelFont->markup = controlCommand;

  float pixels = static_cast<float>(fontSize) * screenScale;
  int32_t pixelSize = pixels >= 100.0f ? 100 : (pixels >= 2.0f ? static_cast<int32_t>(pixels) : 1);
  if (pixelSize != labelFont->size) {
    labelFont->size = pixelSize;
    labelFont->UpdateSize();
  }

  cShader* shader = nullptr;
  const std::string& shaderText = GetShaderName();
  cXKernel* kernel = DialogKernel();
  if (!shaderText.empty() && kernel->m_manShader != nullptr) shader = kernel->m_manShader->Search(shaderText);

  const sDialogColor own = GetColor();
  const float dim = IsDisabledInTree() ? 0.5f : 1.0f;
  const uint32_t colour = PackDialogColour(sDialogColor{own.r * dim, own.g * dim, own.b * dim, GetWorldColor().a});

  uint32_t textFlags = TextAlignFlags();
  if (!draw) textFlags |= cFont::kMeasureOnly;
  if (isWrap) textFlags |= cFont::kWordWrap;
  if (isWrapScroll) textFlags |= cFont::kKeepEnd;

  sDialogRect area = isWrap && parent != nullptr ? parent->GetBaseDimension() : GetClipRect();
  sDialogPoint at = GetPosition();

  // The font is shared: what the label changes for its draw goes back after.
  const int32_t drawOrder = labelFont->drawOrder;
  labelFont->drawOrder = GetWorldSpriteLayer();
  sScreenRect bounds =
      labelFont->DrawText(at.x, at.y, area.left, area.top, area.right, area.bottom, textFlags, colour, shader, shown);
  labelFont->drawOrder = drawOrder;
  textBounds = sDialogRect{bounds.left, bounds.top, bounds.right, bounds.bottom};
  return true;
}

sDialogRect cDialogText::GetBaseDimension() {
  if (!Layout(false)) {
    sDialogPoint at = GetPosition();
    textBounds = sDialogRect{at.x, at.y, at.x, at.y};
  }
  return textBounds;
}

int32_t cDialogText::Update(float frameTime) {
  (void)frameTime;
  if (IsVisible() && !GetFontName().empty()) Layout(true);
  HandlePointer();
  return 0;
}

// --- properties ----------------------------------------------------------------------

bool cDialogText::SetProperty(const std::string& property, const void* value, int32_t kind) {
  if (kind == DIALOG_PROPERTY_TEXT) {
    const char* given = PropertyText(value);
    if (property == "textID" || property == "labelID" || property == "langID") {
      textId = given;
      return true;
    }
    if (property == "text") {
      SetTextUtf8(given);
      return true;
    }
    if (property == "font") {
      font = given;
      return true;
    }
    return false;
  }
  if (kind == DIALOG_PROPERTY_NUMBER) {
    float number = PropertyNumber(value);
    if (property == "scale") {
      SetScale(number);
      return true;
    }
    if (property == "text") {
      char buffer[64];
      std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(number));
      SetTextUtf8(buffer);
      return true;
    }
    if (property == "alpha") {
      SetAlpha(number);
      return true;
    }
    return false;
  }
  if (kind == DIALOG_PROPERTY_VECTOR && value != nullptr && property == "color") {
    SetColor(PropertyColor(PropertyVector(value)));
    return true;
  }
  return false;
}

bool SetCaptionProperty(cDialogText* first, cDialogText* second, const std::string& property, const void* value,
                        int32_t kind) {
  auto both = [&](auto apply) {
    apply(first);
    apply(second);
  };
  if (kind == DIALOG_PROPERTY_TEXT) {
    const char* given = PropertyText(value);
    if (property == "text" || property == "label") {
      both([&](cDialogText* label) { label->SetTextUtf8(given); });
      return true;
    }
    if (property == "textID" || property == "labelID" || property == "langID") {
      both([&](cDialogText* label) { label->SetTextID(given); });
      return true;
    }
    return false;
  }
  if (kind == DIALOG_PROPERTY_VECTOR && value != nullptr) {
    const float* v = PropertyVector(value);
    if (property == "labelColor") {
      both([&](cDialogText* label) { label->SetColor(PropertyColor(v)); });
      return true;
    }
    if (property == "labelDimension") {
      both([&](cDialogText* label) { label->SetDimension(v[0], v[1], v[2], v[3]); });
      return true;
    }
    return false;
  }
  if (kind == DIALOG_PROPERTY_NUMBER) {
    float number = PropertyNumber(value);
    if (property == "labelScale") {
      both([&](cDialogText* label) { label->SetScale(number); });
      return true;
    }
    if (property == "labelSize") {
      // Labels are authored for a 33-pixel font.
      both([&](cDialogText* label) {
        label->SetFontSize(PropertyInt(value));
        label->SetScale(number / kReferenceFontSize);
      });
      return true;
    }
  }
  return false;
}

}  // namespace zqv
