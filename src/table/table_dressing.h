// The names the table dresses its meshes by: the shaders that take their
// uniforms from the table when dynamic lighting is on, and the ball shaders
// that never receive the used (worn) texture.
#pragma once

#include <string>
#include <vector>

namespace zqv {

class cShader;

// The shaders the table becomes the uniform owner of, in that order.
const std::vector<std::string>& DynamicShaderNames();
// The ball's shaders: "UsedMaterial" reaches them, the used texture does not.
const std::vector<std::string>& BallShaderNames();

}  // namespace zqv
