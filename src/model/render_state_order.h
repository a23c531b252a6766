// Two strict weak orders over meshes by the settings of their render state
// blocks, so that meshes drawn with the same settings, shader and textures
// lie next to each other (the batcher sorts its members with one of them).
//
// Keys, ascending, first difference decides: z-order, alpha mode, blend
// mode, (opacity,) shader, texture slots 0 to 7, depth function, depth-test
// flag, culling mode, z-write flag. Words compare as signed integers, the
// shader and textures by identity as unsigned addresses (null lowest).
// Nothing else of the block takes part.
#pragma once

namespace zqv {

class cMesh;

bool meshRenderStateLess(const cMesh* a, const cMesh* b);
// The same with opacity between the blend mode and the shader.
bool meshRenderStateOpacityLess(const cMesh* a, const cMesh* b);

}  // namespace zqv
