// Skinning of the meshes that have an animation vertex buffer.
#include "model/mesh_bone.h"

namespace zqv {

// Not yet: the skinned vertices come with the skinned-model code; until then
// a skinned mesh keeps drawing its loaded vertices.
void cMeshBone::createCPUSkinning(cMesh* mesh, cAnimationControl* control) {
  (void)mesh;
  (void)control;
}

void cMeshBone::createShaderSkinning(cMesh* mesh) { (void)mesh; }

}  // namespace zqv
