#include "ui/controls/dialog_roller.h"

#include <cmath>
#include <cstdlib>

#include "draw2d/font.h"
#include "draw2d/font_manager.h"
#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "kernel/text_util.h"
#include "ui/controls/dialog_image.h"
#include "ui/dialog_property.h"
#include "ui/dialog_values.h"
#include "ui/input/dialog_pointer.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

namespace {

constexpr uint32_t kRowAlign = DIALOG_ALIGN_HCENTER | DIALOG_ALIGN_VCENTER;
constexpr float kNoItemsHeight = 0.01f;
constexpr float kNearest = 10.0f;  // farther than any row can be

cFont* FindRollerFont(const std::string& name) {
  cXKernel* kernel = DialogKernel();
  if (kernel == nullptr || kernel->m_manFont == nullptr) return nullptr;
  return kernel->m_manFont->Search(name.empty() ? std::string("font") : name);
}

}  // namespace

cDialogRollingScrollPanel::cDialogRollingScrollPanel() { Construct(); }

cDialogRollingScrollPanel::cDialogRollingScrollPanel(const char* controlName) : cDialogProxy(controlName) {
  Construct();
}

void cDialogRollingScrollPanel::Construct() {
  background = new cDialogImage("background");
  background->SetVisible(true, false);
  AddChild(background, false);
}

const std::string& cDialogRollingScrollPanel::GetItemText(int32_t index) const {
  static const std::string kNone;
  return index >= 0 && index < static_cast<int32_t>(items.size()) ? items[index] : kNone;
}

std::u16string cDialogRollingScrollPanel::RowText(const std::string& item, int32_t maxLength) {
  std::u16string text = Utf8ToWideString(item);
  if (static_cast<int32_t>(text.size()) > maxLength) {
    text.resize(static_cast<size_t>(maxLength));
    text += u"..";
  }
  return text;
}

int32_t cDialogRollingScrollPanel::SetIndex(int32_t index) {
  const int32_t count = static_cast<int32_t>(items.size());
  if (index >= 0 && index < count && index != currentIndex) {
    currentIndex = index;
    centredIndex = index;
    rollOffset = 0.0f;
    QueueEvent("onValueChanged");
    if (messageHook) messageHook(this, 1);
  }
  return count;
}

bool cDialogRollingScrollPanel::SetProperty(const std::string& property, const void* value, int32_t kind) {
  if (property != "index") return false;
  if (kind == DIALOG_PROPERTY_NUMBER && value != nullptr) {
    SetIndex(static_cast<int32_t>(*static_cast<const float*>(value)));
  }
  return true;
}

bool cDialogRollingScrollPanel::Draw(cFont* font, float middle, sDialogRect* area) {
  const float centre = middle - area->top;
  const float fullHeight = area->bottom - area->top;
  const uint32_t colour = PackDialogColour(GetWorldColor());

  // The font is shared: its scale and draw order go back after.
  const float fontScale = font->scale;
  const int32_t drawOrder = font->drawOrder;
  font->scale = rollerScale;
  font->drawOrder = GetWorldSpriteLayer();

  // The font gives screen units, so "A" is measured directly.
  float textHeight = kNoItemsHeight;
  if (!items.empty()) {
    const sScreenRect a = font->DrawText(-1.0f, -1.0f, -2.0f, -2.0f, 2.0f, 2.0f, DIALOG_ALIGN_TOP | cFont::kMeasureOnly,
                                         colour, nullptr, u"A");
    textHeight = a.bottom - a.top;
  }
  rowHeight = textHeight + padding;

  if (enablePlus) {
    const float top = area->top;
    area->top = top + plusY;
    area->bottom = top + minusY;
  }
  rows.clear();
  const bool moving = pressed || snapTarget != -1 || flinging;
  const int32_t base = moving ? dragStartIndex : currentIndex;
  const int32_t half = rowHeight > 0.0f ? static_cast<int32_t>(fullHeight / rowHeight) / 2 : 0;
  const int32_t count = static_cast<int32_t>(items.size());
  const bool showSelected = !pressed && !flinging && selectedColor.r != -1.0f;
  for (int32_t i = -(half + 1); i <= half + 1 && count > 0; ++i) {
    int32_t index = (base + i) % count;
    if (index < 0) index += count;
    const float x = area->left + (area->right - area->left) / 2.0f + leftFix;
    const float y = centre + area->top + static_cast<float>(i) * rowHeight + rollOffset - verticalCorrection;
    const uint32_t rowColour =
        i == 0 && index == currentIndex && showSelected ? PackDialogColour(selectedColor) : colour;
    const sScreenRect drawn = font->DrawText(x, y, area->left, area->top, area->right, area->bottom, kRowAlign,
                                             rowColour, nullptr, RowText(items[index], maxLength));
    rows.push_back(sRow{index, sDialogRect{drawn.left, drawn.top, drawn.right, drawn.bottom}});
  }
  font->scale = fontScale;
  font->drawOrder = drawOrder;
  return true;
}

int32_t cDialogRollingScrollPanel::CentredRow(float middle) const {
  int32_t nearest = 0;
  float best = kNearest;
  for (const sRow& row : rows) {
    const float distance = std::fabs((row.bounds.top + row.bounds.bottom) / 2.0f - middle);
    if (distance <= best) {
      best = distance;
      nearest = row.index;
    }
  }
  return nearest;
}

void cDialogRollingScrollPanel::Snap(float frameTime) {
  const float magnitude = std::fabs(rollOffset);
  bool going = false;
  if (snapMode == 0.0f) {
    going = magnitude > kSnapClose;
    if (going) {
      const float s = (rollOffset < 0.0f ? 1.0f : -1.0f) * frameTime / 10.0f;
      const float q = rowHeight != 0.0f ? 1.0f - magnitude / rowHeight : 0.0f;
      rollOffset += s * q * q + s;
    }
  } else if (snapMode == 1.0f) {
    const float e = std::fabs(magnitude - rowHeight);
    going = e > kSnapClose && rowHeight > e;
    if (going) {
      const float s = (rollOffset >= 0.0f ? 1.0f : -1.0f) * frameTime / 10.0f;
      rollOffset += s * magnitude / rowHeight + s;
    }
  } else {
    going = rowHeight - kSnapClose > magnitude;
    if (going) {
      const float s = (snapMode == 2.0f ? 1.0f : -1.0f) * frameTime / 7.0f;
      const float q = rowHeight != 0.0f ? magnitude / rowHeight : 0.0f;
      rollOffset += s * q * q + s;
    }
  }
  if (!going) {
    SetIndex(snapTarget);
    snapTarget = -1;
    rollOffset = 0.0f;
  }
}

void cDialogRollingScrollPanel::HandleInput(float frameTime, float middle, const sDialogRect& area) {
  if (!IsEnabledInTree(false)) {
    rollOffset = 0.0f;
    flingSpeed = 0.0f;
    flinging = false;
    return;
  }
  const int32_t count = static_cast<int32_t>(items.size());
  if (count == 0) return;

  const int32_t centred = CentredRow(middle);
  if (centred != centredIndex) {
    centredIndex = centred;
    PlayClickSound();
  }

  if (flinging) Fling(frameTime, centred);

  const int32_t state = DialogPointerState(0);
  if (pressed && (state & DIALOG_POINTER_HELD) != 0) {
    rollOffset += pointerY - previousY;
    if (std::fabs(pointerY - pressY) >= kDragThreshold) dragged = true;
    if (rowHeight <= std::fabs(rollOffset)) {
      rollOffset = 0.0f;
      dragStartIndex = centred;
      SetIndex(centred);
    }
  }

  if (pressed && (state & DIALOG_POINTER_WENT_UP) != 0) Release(middle, centred, count);

  if (snapTarget != -1) Snap(frameTime);

  PressInside(area);
}

void cDialogRollingScrollPanel::Fling(float frameTime, int32_t centred) {
  if (std::fabs(flingSpeed) > kFlingFloor) {
    if (rowHeight <= std::fabs(rollOffset)) {
      rollOffset = 0.0f;
      dragStartIndex = centred;
      SetIndex(centred);
    }
    rollOffset -= flingSpeed * frameTime * 25.0f;
    flingSpeed *= kFlingDecay;
  } else {
    flinging = false;
    flingSpeed = 0.0f;
    snapMode = centred == dragStartIndex ? 0.0f : 1.0f;
    snapTarget = centred;
  }
}

void cDialogRollingScrollPanel::Release(float middle, int32_t centred, int32_t count) {
  if (std::fabs(frameDelta) < kDragThreshold) {
    snapMode = centred == dragStartIndex ? 0.0f : 1.0f;
    snapTarget = centred;
  } else if (dragged) {
    flinging = true;
    flingSpeed = frameDelta;
  } else if (!flinging) {
    // A tap steps back above the middle, forward below it.
    if (middle > pressY) {
      snapTarget = currentIndex - 1 < 0 ? count - 1 : currentIndex - 1;
      snapMode = 2.0f;
    } else {
      snapTarget = (currentIndex + 1) % count;
      snapMode = 3.0f;
    }
  }
  pressed = false;
  pointerY = 0.0f;
  previousY = 0.0f;
  pressY = 0.0f;
}

void cDialogRollingScrollPanel::PressInside(const sDialogRect& area) {
  cXControll* input = DialogInput();
  const int32_t touch = input != nullptr ? input->FindTouchInRect(area.left, area.top, area.right, area.bottom) : 0;
  if (touch != 0 && (DialogPointerState(touch - 1) & DIALOG_POINTER_WENT_DOWN) != 0 && snapTarget == -1 &&
      !IsDialogPointerCovered(this, touch)) {
    pressed = true;
    pressY = pointerY;
    if (!flinging) rollOffset = 0.0f;
    frameDelta = 0.0f;
    previousY = 0.0f;
    dragged = false;
    flinging = false;
    flingSpeed = 0.0f;
    dragStartIndex = currentIndex;
  }
}

int32_t cDialogRollingScrollPanel::Update(float frameTime) {
  if (cXControll* input = DialogInput()) input->GetTouchPosition(0, nullptr, &pointerY);
  cFont* font = IsVisibleInTree() ? FindRollerFont(GetDefaultFontName()) : nullptr;
  if (font != nullptr) {
    sDialogRect area = background->GetBaseDimension();
    const sDialogRect& margin = GetMargin();
    area.left += margin.left;
    area.top += margin.top;
    area.right -= margin.right;
    area.bottom -= margin.bottom;
    const float middle = area.top + (area.bottom - area.top) / 2.0f;
    Draw(font, middle, &area);
    HandleInput(frameTime, middle, area);
  }

  // A frame without movement keeps the last one, so a release after the
  // pointer rests still carries the flick.
  const float moved = previousY - pointerY;
  if (moved != 0.0f) frameDelta = moved;
  frameDelta = std::fmin(std::fmax(frameDelta, -kMaxFrameDelta), kMaxFrameDelta);
  previousY = pointerY;
  return 0;
}

}  // namespace zqv
