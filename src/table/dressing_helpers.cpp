#include "table/dressing_helpers.h"

#include "effects/effect_base.h"
#include "effects/effect_chain.h"
#include "effects/post_effects.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "table/table.h"
#include "table/table_chain.h"

namespace zqv::dressing {

cShader* SearchShader(cXKernel* kernel, const std::string& name) {
  if (kernel == nullptr || kernel->m_manShader == nullptr) return nullptr;
  return kernel->m_manShader->Search(name);
}

cShader* LoadShader(cXKernel* kernel, const std::string& folder, const std::string& name) {
  if (kernel == nullptr || kernel->m_manShader == nullptr) return nullptr;
  return kernel->m_manShader->GetShader(folder, name, 1);
}

cTexture* FindOrLoadTexture(cXKernel* kernel, const std::string& name, const std::string& folder) {
  if (kernel == nullptr || kernel->m_manTexture == nullptr) return nullptr;
  if (cTexture* texture = kernel->m_manTexture->Lookup(name)) return texture;
  return kernel->m_manTexture->Get(folder, name, 0, MANAGER_STATIC, false);
}

cObjectEntry* FindObject(cXKernel* kernel, const std::string& name) {
  if (kernel == nullptr || kernel->m_manObject == nullptr) return nullptr;
  return kernel->m_manObject->Search(name);
}

void SetWord(cMesh* mesh, RenderWord sMeshRenderState::*word, int32_t value) {
  if (mesh != nullptr && mesh->RenderState != nullptr) sMeshRenderState::Write(mesh->RenderState->*word, value);
}

int32_t GetWord(const cMesh* mesh, RenderWord sMeshRenderState::*word) {
  return mesh != nullptr && mesh->RenderState != nullptr ? sMeshRenderState::Read(mesh->RenderState->*word) : 0;
}

void SetUniformInt(cShader* shader, const char* name, int32_t value) {
  if (shader == nullptr) return;
  if (cShaderVariable* variable = shader->findVariable(name)) variable->setInt(&value, 1);
}

void SetUniformFloat(cShader* shader, const char* name, float value) {
  if (shader == nullptr) return;
  if (cShaderVariable* variable = shader->findVariable(name)) variable->setFloat(&value, 1);
}

cMesh* BatchedCopy(const cRivovidTable& table, int32_t b, cMesh* mesh) {
  if (mesh == nullptr || b < 0 || b >= cRivovidTable::kBatchers || table.content.batchers[b] == nullptr) return nullptr;
  return table.content.batchers[b]->findMesh(mesh);
}

void CopyToBatched(const cRivovidTable& table, int32_t b, cMesh* mesh) {
  cMesh* copy = BatchedCopy(table, b, mesh);
  if (copy == nullptr || copy == mesh || copy->RenderState == nullptr) return;
  copy->RenderState->CopyFrom(*mesh->RenderState, sMeshRenderState::kKeepTransform | sMeshRenderState::kKeepOptimized);
}

std::vector<cObjectEntry*> DressedObjects(const cRivovidTable& table) {
  std::vector<cObjectEntry*> list;
  for (cObjectEntry* object : table.content.objects) {
    if (object != nullptr) list.push_back(object);
  }
  for (int32_t b : {0, 1, 2, 4, 5, 6, 3}) {
    cObjectOptimization* batcher = table.content.batchers[static_cast<size_t>(b)];
    if (batcher != nullptr && batcher->getGeneratedObject() != nullptr) list.push_back(batcher->getGeneratedObject());
  }
  return list;
}

cEffectChain* Chain(const cRivovidTable& table, int32_t slot) {
  iTableEffectChain* chain = table.effectChains[static_cast<size_t>(slot)];
  return chain != nullptr ? chain->GetEffectChain() : nullptr;
}

cEffectChain* CreateChain(cRivovidTable& table, int32_t slot) {
  // A chain of another kind in the slot goes first rather than leaking.
  DeleteChain(table, slot);
  auto* chain = new cTableEffectChain();
  table.effectChains[static_cast<size_t>(slot)] = chain;
  return chain->GetEffectChain();
}

void DeleteChain(cRivovidTable& table, int32_t slot) {
  iTableEffectChain*& chain = table.effectChains[static_cast<size_t>(slot)];
  if (chain == nullptr) return;
  chain->Release();
  delete chain;
  chain = nullptr;
}

void SetChainScale(cEffectChain* chain, float scale) {
  cEffectBase* first = chain != nullptr ? chain->GetFirst() : nullptr;
  if (first == nullptr || first->m_scale == scale) return;
  first->m_scale = scale;
  first->m_dirty = true;
}

cEffectBase* AddBlur(cEffectChain* chain, float scale, int32_t passes, float spread) {
  auto* blur = new cEffectBlur(scale);
  blur->SetLevels(passes);
  blur->m_spread = spread;
  return chain->AddEffect("blur", blur);
}

void Bind(cEffectChain* chain, cMesh* mesh, int32_t stage, const char* output) {
  if (chain != nullptr && mesh != nullptr) chain->AddBinding(mesh, stage, output);
}

}  // namespace zqv::dressing
