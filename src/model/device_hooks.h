// The render device's calls into the object manager: the mesh being drawn
// (for the inspection of a selected draw call), the "xerror" texture the
// texture-debug display needs and the bone palette of the shader
// preparation. app/ installs them on the device it makes.
#pragma once

namespace zqv {

class cShader;
class cXD3D;
class cXKernel;
struct sDrawnMesh;

void InstallObjectDeviceHooks(cXD3D* device);

// What the hooks do, callable on their own.
bool GetDrawnMeshOf(cXKernel* kernel, sDrawnMesh* out);
void LoadTextureDebug(cXKernel* kernel);
// The mesh being drawn, when its object has a skeleton, hands its palette to
// the shader: with the control its block names, the default without a name.
void SetDrawnMeshSkinning(cXKernel* kernel, cShader* shader);

}  // namespace zqv
