#include "ui/controls/dialog_text_scroller.h"

#include "draw2d/font.h"
#include "ui/dialog_property.h"
#include "ui/dialog_values.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

namespace {

void ReplaceAll(std::u16string& text, const std::u16string& pattern, const std::u16string& replacement) {
  for (size_t at = text.find(pattern); at != std::u16string::npos; at = text.find(pattern, at + replacement.size())) {
    text.replace(at, pattern.size(), replacement);
  }
}

}  // namespace

std::u16string cDialogTextScroller::GetText() {
  std::u16string shown = cDialogText::GetText();
  if (vertical) return shown;
  ReplaceAll(shown, u"\n", u" ");
  // With text commands the font also breaks lines at a written backslash-n.
  if (controlCommand) ReplaceAll(shown, u"\\n", u" ");
  return shown;
}

int32_t cDialogTextScroller::Update(float frameTime) {
  if (!IsVisible()) return 0;
  cFont* labelFont = FindLabelFont(GetFontName(), "cDialogText");
  if (labelFont == nullptr) return -1;
  std::u16string shown = GetText();
  if (shown.empty()) return 0;

  const sDialogFrameworkSettings& settings = GetDialogFrameworkSettings();
  float drawScale = GetWorldScale();
  if (settings.ratioKeep) drawScale *= GetRatioScale(settings.referenceSize);
  labelFont->scale = drawScale;
  labelFont->markup = controlCommand;
  const uint32_t colour = PackDialogColour(GetWorldColor());

  offset += speed * frameTime;

  const sDialogRect& r = baseRect;
  float x = 0.0f;
  float y = 0.0f;
  if (!vertical) {
    y = (align & DIALOG_ALIGN_VCENTER) != 0 ? (r.top + r.bottom) * 0.5f : r.top;
    if ((align & DIALOG_ALIGN_BOTTOM) != 0) y = r.bottom;
    x = r.left + offset;
  } else {
    x = (align & DIALOG_ALIGN_HCENTER) != 0 ? (r.left + r.right) * 0.5f : r.left;
    if ((align & DIALOG_ALIGN_RIGHT) != 0) x = r.right;
    y = r.top + offset;
  }

  const int32_t drawOrder = labelFont->drawOrder;
  labelFont->drawOrder = GetWorldSpriteLayer();
  sScreenRect b = labelFont->DrawText(x, y, r.left, r.top, r.right, r.bottom, TextAlignFlags(), colour, nullptr, shown);
  labelFont->drawOrder = drawOrder;

  if (!vertical) {
    if (b.left >= r.right && speed > 0.0f) {
      offset = -(b.right - b.left);
    } else if (r.left >= b.right && speed < 0.0f) {
      offset = r.right - r.left;
    }
  } else {
    if (b.top >= r.bottom && speed > 0.0f) {
      offset = -(b.bottom - b.top);
    } else if (r.top >= b.bottom && speed < 0.0f) {
      offset = r.bottom - r.top;
    }
  }
  return 0;
}

bool cDialogTextScroller::SetProperty(const std::string& property, const void* value, int32_t kind) {
  if (kind == DIALOG_PROPERTY_NUMBER && property == "offset") {
    offset = PropertyNumber(value);
    return true;
  }
  return cDialogText::SetProperty(property, value, kind);
}

}  // namespace zqv
