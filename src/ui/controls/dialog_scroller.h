// The scroller: a drag-to-scroll view with inertia and optional snapping.
// Its first child is the content, whose children are the items. Dragging
// moves the content's dimension; after release it glides on, slowing down,
// and with snapToGrid settles on the nearest item, whose position becomes
// the index. A tap on an item glides that item into place.
#pragma once

#include <cstdint>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogScroller : public cDialogProxy<cDialogScroller, DIALOG_TYPE_SCROLLER> {
 public:
  cDialogScroller() = default;
  explicit cDialogScroller(const char* controlName) : cDialogProxy(controlName) {}

  int32_t Update(float frameTime) override;
  // Disabling or hiding it while dragged lets the pointer go.
  void OnPropertyChanged(cDialogBase* source, const char* property, const char* value) override;
  // "scroll" with a number: Scroll.
  bool SetProperty(const std::string& property, const void* value, int32_t kind) override;

  int32_t GetIndex() const { return index; }
  // Selects item i (clamped) and moves the content to it; the same index
  // only reports, with notify.
  void SelectIndex(int32_t i, bool notify);
  // Moves the content so that the index's item lies at the origin.
  void ApplyIndex();
  // Clamps the content to its ends and writes it to the content control.
  void ApplyContent();
  // Eases the velocity towards v and glides.
  void Scroll(float v);

  cDialogBase* GetContent() { return GetFirstChild(); }
  int32_t GetItemCount();
  // An item's distance from the first item (on d0).
  float ItemPosition(int32_t item);
  // How far the content has moved from its origin (on d0).
  float ScrollOffset() const;

  float velocity = 0.0f;
  float dragTotal = 0.0f;
  sDialogPoint lastPointer;
  bool gliding = false;
  int32_t capturedId = 0;  // 1-based; 0 none
  int32_t index = 0;
  bool needsLayout = false;
  sDialogRect initial{-1.0f, -1.0f, -1.0f, -1.0f};  // -1: not seen yet
  sDialogRect home;
  sDialogRect current;
  float fling = 0.0f;
  bool snapToGrid = true;

 private:
  bool IsVertical() const { return home.bottom > home.right; }
  // The content moves by d along its axis.
  void MoveContent(float d);
  // Update's steps: a press captured, the held pointer followed (a tap
  // gliding its item into place), the glide after a release.
  void BeginDrag(int32_t id, const sDialogPoint& at);
  void FollowPointer();
  void TapIntoPlace();
  void Glide();
  // The index jumped to an end: reported, and its script run at once.
  void ReportEnd(int32_t newIndex);
  void LetGo();
};

}  // namespace zqv
