// The render device's calls into the object manager: the mesh being drawn
// (for the inspection of a selected draw call) and the "xerror" texture the
// texture-debug display needs. app/ installs them on the device it makes.
#pragma once

namespace zqv {

class cXD3D;
class cXKernel;
struct sDrawnMesh;

void InstallObjectDeviceHooks(cXD3D* device);

// What the hooks do, callable on their own.
bool GetDrawnMeshOf(cXKernel* kernel, sDrawnMesh* out);
void LoadTextureDebug(cXKernel* kernel);

}  // namespace zqv
