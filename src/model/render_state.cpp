#include "model/render_state.h"

#include "gfx/shader.h"
#include "gfx/texture.h"
#include "model/atlas_item.h"

namespace zqv {

sMeshRenderState::sMeshRenderState(const sMeshRenderState& source) : sMeshRenderState() { Copy(source); }

void sMeshRenderState::Copy(const sMeshRenderState& source) {
  CopyFrom(source, 0);
  if (&source != this) Name = source.Name;
}

void sMeshRenderState::CopyFrom(const sMeshRenderState& source, uint32_t keep) {
  const int32_t optimized = Read(Optimized);
  const int32_t transformMode = Read(TransformMode);
  for (RenderWord sMeshRenderState::*word : kRenderWords) Write(this->*word, Read(source.*word));
  if ((keep & kKeepOptimized) != 0) Write(Optimized, optimized);
  if ((keep & kKeepTransform) != 0) {
    Write(TransformMode, transformMode);
  } else {
    ModelMatrix = source.ModelMatrix;
  }
  SetShader(source.Shader);
  for (uint32_t slot = 0; slot < kTextureSlots; ++slot) {
    SetTexture(slot, source.Textures[slot]);
    AtlasItems[slot] = source.AtlasItems[slot];
  }
}

void sMeshRenderState::Clear() {
  for (uint32_t slot = 0; slot < kTextureSlots; ++slot) SetTexture(slot, nullptr);
  SetShader(nullptr);
  std::string().swap(Name);
}

void sMeshRenderState::SetTexture(uint32_t slot, cTexture* texture) {
  if (slot >= kTextureSlots || Textures[slot] == texture) return;
  if (Textures[slot] != nullptr) Textures[slot]->RefSub();
  Textures[slot] = texture;
  AtlasItems[slot] = nullptr;
  if (texture != nullptr) texture->RefAdd();
}

void sMeshRenderState::SetAtlasTexture(uint32_t slot, const sAtlasItem* item) {
  if (slot >= kTextureSlots) return;
  SetTexture(slot, item != nullptr ? item->texture : nullptr);
  // After SetTexture, which clears the slot's item when the texture changes.
  AtlasItems[slot] = item;
}

void sMeshRenderState::SetShader(cShader* shader) {
  if (Shader == shader) return;
  if (Shader != nullptr) Shader->RefSub();
  Shader = shader;
  if (shader != nullptr) shader->RefAdd();
}

}  // namespace zqv
