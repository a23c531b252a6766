#include "minigame/render/line_mesh_renderer.h"

namespace zqv {

void LineMeshRenderer::freePointLists() {
  for (std::vector<VECTOR3>& list : points) std::vector<VECTOR3>().swap(list);
}

}  // namespace zqv
