#include "model/device_hooks.h"

#include "gfx/draw_device.h"
#include "gfx/render_device.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

void InstallObjectDeviceHooks(cXD3D* device) {
  if (device == nullptr) return;
  device->Hooks().drawnMesh = &GetDrawnMeshOf;
  device->Hooks().loadTextureDebug = &LoadTextureDebug;
}

bool GetDrawnMeshOf(cXKernel* kernel, sDrawnMesh* out) {
  cManObject* objects = kernel != nullptr ? kernel->m_manObject : nullptr;
  cMesh* mesh = objects != nullptr ? objects->GetCurrentMesh() : nullptr;
  if (mesh == nullptr || out == nullptr) return false;
  out->name = mesh->Name;
  out->parent = mesh->Parent;
  out->parentName = mesh->Parent != nullptr ? mesh->Parent->GetName() : std::string();
  out->order = sMeshRenderState::Read(mesh->RenderState->ZOrder);
  return true;
}

void LoadTextureDebug(cXKernel* kernel) {
  if (kernel == nullptr || kernel->m_manObject == nullptr || kernel->m_manTexture == nullptr) return;
  if (!kernel->m_manObject->GetTextureDebug()) return;
  // Kept registered for the meshes' empty slots; the result is not needed.
  kernel->m_manTexture->Get("texture/", "xerror", 0, MANAGER_STATIC, false);
}

}  // namespace zqv
