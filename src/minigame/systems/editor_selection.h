// The level editor's ground selection as the debug overlays read it: the
// game object's editor system, or no selection without one.
#pragma once

#include <cstdint>

namespace zqv {

struct EditorSelection {
  int32_t index = -1;  // negative: nothing selected
  bool allGrounds = false;
  // True when one ground is picked out: the flag clear and an index.
  bool singleGround() const { return !allGrounds && index >= 0; }
};

EditorSelection currentEditorSelection();

}  // namespace zqv
