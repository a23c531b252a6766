// The picker wheel: an endless vertical list of text items with the
// current one in the middle. The player drags the list, flicks it so that
// it rolls on and slows down, or taps above or below the middle to step by
// one; at rest it snaps so that an item is centred again, and that item
// becomes the current one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogImage;
class cFont;

class cDialogRollingScrollPanel : public cDialogProxy<cDialogRollingScrollPanel, DIALOG_TYPE_ROLLER> {
 public:
  cDialogRollingScrollPanel();
  explicit cDialogRollingScrollPanel(const char* controlName);

  // Draws the rows and handles the pointer; without a loaded font neither
  // happens that frame.
  int32_t Update(float frameTime) override;
  // "index" (a number, truncated) selects an item.
  bool SetProperty(const std::string& property, const void* value, int32_t kind) override;

  void AddItem(const std::string& text) { items.push_back(text); }
  // A valid index other than the current one becomes current, raises
  // "onValueChanged" and posts the control message. Returns the item count.
  int32_t SetIndex(int32_t index);
  int32_t GetIndex() const { return currentIndex; }
  // The item's text, "" outside the list.
  const std::string& GetItemText(int32_t index) const;
  bool IsPressed() const { return pressed; }
  cDialogImage* GetBackground() const { return background; }

  // The text as a row shows it: longer than maxLength, cut and ended "..".
  static std::u16string RowText(const std::string& item, int32_t maxLength);

  struct sRow {
    int32_t index = 0;
    sDialogRect bounds;  // the drawn text, screen units
  };

  static constexpr float kDragThreshold = 0.004f;
  static constexpr float kFlingFloor = 0.005f;
  static constexpr float kFlingDecay = 0.98f;
  static constexpr float kSnapClose = 0.003f;
  static constexpr float kMaxFrameDelta = 0.1f;

  std::vector<std::string> items;
  int32_t currentIndex = 0;
  float rollOffset = 0.0f;  // the list's displacement from rest
  float plusY = 0.0f;       // row area top from the area's top, with enablePlus
  float minusY = 0.0f;      // row area bottom from the area's top, with enablePlus
  float padding = 0.0f;     // added to the text height
  float rowHeight = 0.0f;
  float leftFix = 0.0f;  // horizontal shift of the rows
  uint8_t maxLength = 30;
  float pressY = 0.0f;
  float pointerY = 0.0f;
  float previousY = 0.0f;
  cDialogImage* background = nullptr;  // child "background", its rectangle is the area
  float flingSpeed = 0.0f;             // per frame
  bool flinging = false;
  bool enablePlus = false;
  std::vector<sRow> rows;   // drawn this frame
  float frameDelta = 0.0f;  // the last non-zero movement of a frame, previous minus current
  int32_t snapTarget = -1;
  int32_t centredIndex = 0;
  float snapMode = 0.0f;  // 0 settle, 1 to a neighbour, 2 step up, 3 step down
  int32_t dragStartIndex = 0;
  sDialogColor selectedColor{-1.0f, -1.0f, -1.0f, -1.0f};  // red -1: none
  bool dragged = false;
  float rollerScale = 1.0f;
  float verticalCorrection = 0.0f;  // "bug"
  bool pressed = false;

 private:
  void Construct();
  // The rows around the base index; false without a font.
  bool Draw(cFont* font, float middle, sDialogRect* area);
  void HandleInput(float frameTime, float middle, const sDialogRect& area);
  // HandleInput's steps: the fling slowing down, a release (snap, fling or
  // tap step), a new press inside the area.
  void Fling(float frameTime, int32_t centred);
  void Release(float middle, int32_t centred, int32_t count);
  void PressInside(const sDialogRect& area);
  int32_t CentredRow(float middle) const;
  void Snap(float frameTime);
};

}  // namespace zqv
