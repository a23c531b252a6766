// Places its children in columns and rows inside its own rectangle, every
// child taken to have the size of the first visible one. In resize mode it
// searches the scale at which the items fit in as few cells as possible
// and gives every child that scale; otherwise it keeps their size and hides
// those for which there is no cell.
#pragma once

#include <cstdint>
#include <string>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogGrid : public cDialogProxy<cDialogGrid, DIALOG_TYPE_GRID> {
 public:
  cDialogGrid() = default;
  explicit cDialogGrid(const char* controlName) : cDialogProxy(controlName) {}

  // ComputeGrid, then the children are placed.
  void UpdateLayout() override;
  int32_t Update(float frameTime) override;
  // "minSize" (number, truncated) and "sortAlign" (alignment words).
  bool SetProperty(const std::string& property, const void* value, int32_t kind) override;

  // Counts the items and sets columns, gridRows, itemCount and cellScale;
  // without a visible child the previous values stay.
  void ComputeGrid();

  float cellScale = 1.0f;
  float borderSize = 1.0f;  // the first child's size is divided by it
  int32_t columns = 0;
  int32_t gridRows = 0;
  int32_t itemCount = 0;
  int32_t minSize = 0;  // cells are planned for at least this many items
  uint32_t sortAlign = 0x30;
  bool resize = true;
};

}  // namespace zqv
