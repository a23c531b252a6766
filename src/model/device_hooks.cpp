#include "model/device_hooks.h"

#include "gfx/draw_device.h"
#include "gfx/render_device.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

void InstallObjectDeviceHooks(cXD3D* device) {
  if (device == nullptr) return;
  device->Hooks().drawnMesh = &GetDrawnMeshOf;
  device->Hooks().loadTextureDebug = &LoadTextureDebug;
  device->Hooks().skinningUniforms = &SetDrawnMeshSkinning;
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

void SetDrawnMeshSkinning(cXKernel* kernel, cShader* shader) {
  cManObject* objects = kernel != nullptr ? kernel->m_manObject : nullptr;
  cMesh* mesh = objects != nullptr ? objects->GetCurrentMesh() : nullptr;
  cObjectEntry* entry = mesh != nullptr ? mesh->GetParent() : nullptr;
  cMeshBone* skeleton = entry != nullptr ? entry->GetMeshBone() : nullptr;
  if (skeleton == nullptr) return;
  // The block being drawn carries the control's name; outside a draw, the
  // mesh's own block.
  const sMeshRenderState* block = mesh->ActiveRenderState != nullptr ? mesh->ActiveRenderState : mesh->RenderState;
  if (block == nullptr) return;
  cAnimationControl* control =
      block->Name.empty() ? skeleton->getAnimationControl() : skeleton->findOrCreateAnimationControl(block->Name);
  skeleton->setSkinningUniforms(mesh, shader, control);
}

}  // namespace zqv
