#include "minigame/components/view_components.h"

#include <box2d/b2_draw.h>

namespace zqv {

DebugDraw2d::~DebugDraw2d() { delete draw; }

}  // namespace zqv
