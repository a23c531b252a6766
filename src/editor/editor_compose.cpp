#include "editor/editor.h"

namespace zqv {

// The playfield artwork composition draws the polygon lists once it lands.
void cEditor::drawPolygons(int32_t, const char*, const char*, const char*, int32_t, bool) {}

}  // namespace zqv
