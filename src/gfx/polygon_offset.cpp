#include "gfx/polygon_offset.h"

#include <GL/glew.h>

#include "gfx/gl_calls.h"
#include "gfx/render_device.h"

namespace zqv {

void DisablePolygonOffsetFill(cXD3D& device) { device.GL().Disable(GL_POLYGON_OFFSET_FILL); }

}  // namespace zqv
