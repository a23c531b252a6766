// The batcher's shader side: the variant each kind of batch is drawn with,
// the member arrays a dynamics batch is placed by, and the per-draw function
// that hands both to the variant.
#include <algorithm>

#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_gl.h"
#include "kernel/engine_assert.h"
#include "kernel/kernel.h"
#include "math/vector.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"

namespace zqv {

namespace {

// Compile flags of a variant: 1 always, 8 the dynamic-matrix placement,
// 0x20 the bindless texture table.
constexpr int32_t kVariantFlags = 1;
constexpr int32_t kDynamicsFlag = 8;
constexpr int32_t kMultimaterialFlag = 0x20;

}  // namespace

void cObjectOptimization::generateShader() {
  if (generatedObject == nullptr) return;
  cManShader* shaders = GetKernel()->m_manShader;
  for (cMesh* mesh = generatedObject->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    std::string prefix;
    int32_t flags = kVariantFlags;
    if (dynamics != 0) {
      prefix = "dynamicsstruct_";
      flags |= kDynamicsFlag;
    }
    if (multimaterial != 0) {
      auto textures = meshTextures.find(mesh);
      if (textures != meshTextures.end() && textures->second.size() > 1) {
        prefix += "multimaterial_";
        flags |= kMultimaterialFlag;
      }
    }
    cShader* base = mesh->GetShader();
    // No kind of its own, or nothing to make a variant of.
    if (prefix.empty() || base == nullptr) continue;

    const std::string name = prefix + base->getBaseName();
    cShader* variant = shaders != nullptr ? shaders->Lookup(name) : nullptr;
    if (variant == nullptr && shaders != nullptr) {
      variant = shaders->Get(base->getFolder(), base->getBaseName(), name, flags);
      if (variant != nullptr) {
        variant->copyVariables(*base);
        variant->setCallback(base->getCallback());
        // Not bound to this batcher: later batchers share the variant, and
        // the function finds the batcher of whatever mesh is drawn.
        variant->setDrawCallback(&cObjectOptimization::applyInstanceUniforms);
      }
    }
    if (variant == nullptr) EngineAssert((false));
    mesh->SetShader(variant);
  }
}

void cObjectOptimization::update(bool hideHidden) {
  for (sOptimizationGroupEntry& group : groups) {
    const size_t count = group.members.size();
    auto found = meshInstances.find(group.mesh);
    if (found == meshInstances.end()) {
      found = meshInstances.emplace(group.mesh, sOptimizationInstances{}).first;
      found->second.instanceMatrices.resize(count);
      found->second.instanceOpacities.resize(count);
    }
    sOptimizationInstances& arrays = found->second;
    for (size_t i = 0; i < count && i < arrays.instanceMatrices.size(); ++i) {
      sOptimizationMember* member = group.members[i];
      cMesh* mesh = member->mesh;
      if (mesh->GetParent() != nullptr) member->matrix = MemberMatrix(mesh);
      MATRIX4 placed = member->matrix;
      // Moved away in the array only: the member's own matrix stays, so a
      // mesh without an entry comes back when it is shown again.
      if (skipHidden == 0 && hideHidden && sMeshRenderState::Read(mesh->RenderState->Visible) == 0) {
        placed.m[12] = placed.m[13] = placed.m[14] = kHiddenPosition;
      }
      arrays.instanceMatrices[i] = placed;
      arrays.instanceOpacities[i] = static_cast<float>(sMeshRenderState::Read(mesh->RenderState->Opacity)) / 255.0f;
    }
  }
}

bool cObjectOptimization::applyInstanceUniforms(cShader* shader) {
  cManObject* objects = GetKernel()->m_manObject;
  cMesh* mesh = objects != nullptr ? objects->GetCurrentMesh() : nullptr;
  cObjectEntry* entry = mesh != nullptr ? mesh->GetParent() : nullptr;
  cObjectOptimization* batcher = entry != nullptr ? entry->GetOptimization() : nullptr;
  if (shader == nullptr || batcher == nullptr) return false;

  if (cShaderVariable* samplers = shader->findVariable("allTheSamplers")) {
    uint64_t handles[kMaxTextures] = {};
    auto textures = batcher->meshTextures.find(mesh);
    if (textures != batcher->meshTextures.end()) {
      int32_t next = 0;
      // Groups close at 32 textures, so nothing past the table is lost.
      for (cTexture* texture : textures->second) {
        if (texture == nullptr) continue;
        if (next == kMaxTextures) break;
        cTextureGL* gl = texture->GetTextureGL();
        if (gl != nullptr) {
          gl->Upload();
          handles[next] = gl->GetBindlessHandle();
        }
        ++next;  // a texture without a GL side keeps its place in the table
      }
    }
    samplers->setHandle(handles, std::min(kMaxTextures, std::max(1, samplers->getCount())));
  }

  auto record = batcher->meshInstances.find(mesh);
  if (record == batcher->meshInstances.end() || record->second.instanceMatrices.empty()) return true;
  const sOptimizationInstances& arrays = record->second;
  cShaderVariable* rotations = shader->findVariable("QuaterionVector");
  cShaderVariable* positions = shader->findVariable("PositionOpacityVector");
  cShaderVariable* scales = shader->findVariable("ScaleVector");
  if (rotations == nullptr || positions == nullptr || scales == nullptr) return true;

  const size_t n = arrays.instanceMatrices.size();
  const bool withOpacity = arrays.instanceOpacities.size() == n;
  // A batch larger than the shader's arrays writes the members they hold.
  const int32_t written = static_cast<int32_t>(std::min<size_t>(
      n, static_cast<size_t>(std::min({rotations->getCount(), positions->getCount(), scales->getCount()}))));
  if (written <= 0) return true;
  batcher->m_rotations.resize(4 * static_cast<size_t>(written));
  batcher->m_positions.resize(4 * static_cast<size_t>(written));
  batcher->m_scales.resize(3 * static_cast<size_t>(written));
  for (int32_t i = 0; i < written; ++i) {
    QUATERNION rotation;
    VECTOR3 translation;
    VECTOR3 scale;
    XMatrixDecompose(arrays.instanceMatrices[static_cast<size_t>(i)], &rotation, &translation, &scale);
    float* q = &batcher->m_rotations[4 * static_cast<size_t>(i)];
    q[0] = rotation.x;
    q[1] = rotation.y;
    q[2] = rotation.z;
    q[3] = rotation.w;
    float* p = &batcher->m_positions[4 * static_cast<size_t>(i)];
    p[0] = translation.x;
    p[1] = translation.y;
    p[2] = translation.z;
    p[3] = withOpacity ? arrays.instanceOpacities[static_cast<size_t>(i)] : 0.0f;
    float* s = &batcher->m_scales[3 * static_cast<size_t>(i)];
    s[0] = scale.x;
    s[1] = scale.y;
    s[2] = scale.z;
  }
  rotations->setFloat4(batcher->m_rotations.data(), written);
  positions->setFloat4(batcher->m_positions.data(), written);
  scales->setFloat3(batcher->m_scales.data(), written);
  return true;
}

}  // namespace zqv
