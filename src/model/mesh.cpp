#include "model/mesh.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gfx/camera_manager.h"
#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "math/matrix_values.h"
#include "model/bone_weights.h"
#include "model/buffer_lock.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

namespace zqv {

namespace {

MATRIX4 Inverse(const MATRIX4& m) {
  MATRIX4 inverse;
  MatrixInverse(&inverse, m);
  return inverse;
}

MATRIX4 WithoutTranslation(MATRIX4 m) {
  m.m[12] = m.m[13] = m.m[14] = 0.0f;
  return m;
}

// Copies count elements of T from one buffer into another of at least that
// many; false (nothing copied) when a lock is refused.
template <typename T>
bool CopyElements(cBaseBuffer* from, cBaseBuffer* to, int32_t count) {
  if (count <= 0) return true;
  cLockedElements<const T> source(from, BUFFER_LOCK_READ);
  cLockedElements<T> target(to, BUFFER_LOCK_WRITE);
  if (!source || !target) return false;
  std::memcpy(static_cast<void*>(target.Get()), source.Get(), sizeof(T) * static_cast<size_t>(count));
  return true;
}

}  // namespace

cMesh::cMesh(cObjectEntry* parent, int32_t meshIndex) : Parent(parent), RenderState(new sMeshRenderState()) {
  sMeshRenderState& state = *RenderState;
  sMeshRenderState::Write(state.Visible, 1);
  sMeshRenderState::Write(state.Textured, 1);
  sMeshRenderState::Write(state.Blend, 0);
  sMeshRenderState::Write(state.Alpha, 0);
  sMeshRenderState::Write(state.Optimized, 0);
  sMeshRenderState::Write(state.Opacity, 255);
  sMeshRenderState::Write(state.Culling, 1);
  sMeshRenderState::Write(state.MeshIndex, meshIndex);
  sMeshRenderState::Write(state.Debug, 0);
  sMeshRenderState::Write(state.ZWrite, 1);
  sMeshRenderState::Write(state.ZOrder, 0);
  sMeshRenderState::Write(state.DepthTest, 1);
  sMeshRenderState::Write(state.DepthFunc, 3);
  sMeshRenderState::Write(state.TransformMode, 1);

  cXKernel* kernel = GetKernel();
  if (kernel->m_d3d != nullptr && kernel->m_d3d->UsesShaders() && kernel->m_manShader != nullptr) {
    SetShader(kernel->m_manShader->Search("standard"));
  }

  ExtraMatrix = BaseMatrix = LocalMatrix = BakedMatrix = FileMatrix = IdentityMatrix();
  BaseInverse = Inverse(BaseMatrix);
  BakedInverse = Inverse(BakedMatrix);
  FileInverse = Inverse(FileMatrix);
}

cMesh::cMesh(const cMesh& source) : Parent(source.Parent), RenderState(new sMeshRenderState(*source.RenderState)) {
  SetBaseMatrix(source.BaseMatrix);
  LocalMatrix = source.LocalMatrix;
  ExtraMatrix = source.ExtraMatrix;
  BakedMatrix = FileMatrix = IdentityMatrix();
  BakedInverse = Inverse(BakedMatrix);
  FileInverse = Inverse(FileMatrix);
  SetShader(source.RenderState->Shader);
  WorldBounds.Copy(source.WorldBounds);
  LocalBounds.Copy(source.LocalBounds);
  BoundsDirty = 0;

  // A source without a draw buffer has no geometry to copy.
  if (source.DrawBuffer == nullptr) return;
  cXKernel* kernel = GetKernel();
  const int32_t vertexCount = source.VertexBuffer != nullptr ? source.VertexBuffer->GetActiveCount() : 0;
  const int32_t indexCount = source.IndexBuffer != nullptr ? source.IndexBuffer->GetActiveCount() : 0;
  auto* vertices = new cVertexBuffer(kernel, vertexCount, 2);
  auto* indices = new cIndexBuffer(kernel, indexCount, 2);
  // A refused lock leaves the zeroed buffers: the copy then draws nothing
  // sensible, but never reads or writes outside them.
  if (!CopyElements<GFXVertexBuffer>(source.VertexBuffer, vertices, vertexCount)) {
    LogError("Copy: vertex buffer locked, %d vertices left empty", vertexCount);
  }
  if (!CopyElements<unsigned int>(source.IndexBuffer, indices, indexCount)) {
    LogError("Copy: index buffer locked, %d indices left empty", indexCount);
  }
  SetBuffers(new cDrawBuffer(kernel, vertices, indices));
}

cMesh::~cMesh() {
  ReleasePhysics();
  RenderState->Clear();
  delete RenderState;
  RenderState = nullptr;
  delete DrawBuffer;
  delete IndexBuffer;
  delete VertexBuffer;
  delete SkinnedVertexBuffer;
  cManObject* objects = GetKernel()->m_manObject;
  if (objects != nullptr && objects->GetCurrentMesh() == this) objects->SetCurrentMesh(nullptr);
  for (auto& [bone, weights] : SkinWeights) delete weights;
}

void cMesh::LogError(const char* format, int32_t value) {
  // Grows until the text fits: twice the format plus 50 is enough for most.
  std::vector<char> text(std::strlen(format) * 2 + 50);
  for (;;) {
    const int written = std::snprintf(text.data(), text.size(), format, value);
    if (written < 0) return;
    if (static_cast<size_t>(written) < text.size()) break;
    text.resize(std::max(text.size() * 2, static_cast<size_t>(written) + 1));
  }
  XLog(LOG_ERROR, "cMesh", "%s", text.data());
}

cTexture* cMesh::GetTexture(uint32_t slot) const {
  return slot < sMeshRenderState::kTextureSlots ? RenderState->Textures[slot] : nullptr;
}

void cMesh::SetMatrix(const MATRIX4& matrix) {
  RenderState->ModelMatrix = matrix;
  BoundsDirty = 1;
}

void cMesh::ResetMatrix() {
  MatrixIdentity(&RenderState->ModelMatrix);
  BoundsDirty = 1;
}

void cMesh::SetLocalMatrix(const MATRIX4& matrix) {
  LocalMatrix = matrix;
  BoundsDirty = 1;
}

void cMesh::SetBaseMatrix(const MATRIX4& matrix) {
  BaseMatrix = matrix;
  BaseInverse = Inverse(matrix);
}

void cMesh::GetBaseRotation(MATRIX4* out) const { *out = WithoutTranslation(BaseMatrix); }

void cMesh::GetBaseInverseRotation(MATRIX4* out) const { *out = WithoutTranslation(BaseInverse); }

void cMesh::ResetPlacement() {
  MatrixIdentity(&LocalMatrix);
  MatrixIdentity(&RenderState->ModelMatrix);
  SetBaseMatrix(IdentityMatrix());
}

void cMesh::SetPivotTransform(const MATRIX4& placement, const MATRIX4& rotation) {
  RenderState->ModelMatrix =
      WithoutTranslation(BaseInverse) * rotation * WithoutTranslation(BaseMatrix) * LocalMatrix * placement;
  sMeshRenderState::Write(RenderState->TransformMode, -1);
  BoundsDirty = 1;
}

void cMesh::ComposeMatrix(int32_t mode, MATRIX4* out, const MATRIX4* parent, const MATRIX4* model) const {
  MATRIX4 P;
  if (parent != nullptr) {
    P = *parent;
  } else if (cManCamera* camera = GetKernel()->m_manCamera) {
    camera->GetMatrix(P.m, 0);
  } else {
    P = IdentityMatrix();
  }
  const MATRIX4& M = model != nullptr ? *model : RenderState->ModelMatrix;
  const MATRIX4& L = LocalMatrix;
  switch (mode) {
    case 1: *out = L * M * P; break;
    case 2: *out = M * P * L; break;
    case 3:
      // The round trip through the inverse is kept: a singular L (whose
      // "inverse" is the adjugate) gives the zero matrix.
      *out = M * P * L * Inverse(L) * L;
      break;
    case 4: *out = M * L * Inverse(L) * L * P; break;
    default: *out = M * P; break;
  }
}

void cMesh::RefreshCounts() {
  VertexBuffer = DrawBuffer != nullptr ? dynamic_cast<cVertexBuffer*>(DrawBuffer->GetVertexBuffer()) : nullptr;
  IndexBuffer = DrawBuffer != nullptr ? dynamic_cast<cIndexBuffer*>(DrawBuffer->GetIndexBuffer()) : nullptr;
  FirstVertex = 0;
  VertexCount = VertexBuffer != nullptr ? VertexBuffer->GetActiveCount() : 0;
  IndexCount = IndexBuffer != nullptr ? IndexBuffer->GetActiveCount() : 0;
}

void cMesh::SetBuffers(cDrawBuffer* drawBuffer) {
  DrawBuffer = drawBuffer;
  RefreshCounts();
}

void cMesh::ReplaceBuffers(cVertexBuffer* vertexBuffer, cIndexBuffer* indexBuffer) {
  cVertexBuffer* oldVertices = VertexBuffer;
  cIndexBuffer* oldIndices = IndexBuffer;
  DrawBuffer->SetBuffers(vertexBuffer, indexBuffer);
  // Vertex arrays recorded over the old buffers are stale.
  DrawBuffer->Clear();
  RefreshCounts();
  // A buffer the object shares among its meshes is the object's to release.
  const bool shared = Parent != nullptr && Parent->IsSharedBuffer(oldVertices);
  if (oldVertices != vertexBuffer && !shared) delete oldVertices;
  if (oldIndices != indexBuffer) delete oldIndices;
}

void cMesh::ReleaseBuffers() {
  delete VertexBuffer;
  VertexBuffer = nullptr;
  delete IndexBuffer;
  IndexBuffer = nullptr;
  delete DrawBuffer;
  DrawBuffer = nullptr;
  RefreshCounts();
}

void cMesh::ReleaseSharedBuffers(const std::vector<cVertexBuffer*>& shared) {
  bool isShared = false;
  for (cVertexBuffer* buffer : shared) isShared = isShared || buffer == VertexBuffer;
  if (!isShared) delete VertexBuffer;
  VertexBuffer = nullptr;
  delete IndexBuffer;
  IndexBuffer = nullptr;
  // The draw buffer stays, but must not point at what was just deleted.
  if (DrawBuffer != nullptr) DrawBuffer->SetBuffers(nullptr, nullptr);
}

sBoneWeights* cMesh::AddSkinWeights(const std::string& bone, int32_t weightCount) {
  sBoneWeights*& slot = SkinWeights[bone];
  delete slot;
  slot = new sBoneWeights(weightCount);
  return slot;
}

sBoneWeights* cMesh::GetSkinWeights(const std::string& bone) {
  auto found = SkinWeights.find(bone);
  return found != SkinWeights.end() ? found->second : nullptr;
}

void cMesh::ComputeBoundingBox() {
  // The vertices drawn: a skinned mesh's draw buffer holds its animation buffer.
  cBaseBuffer* drawn = DrawBuffer != nullptr ? DrawBuffer->GetVertexBuffer() : nullptr;
  if (drawn == nullptr || drawn->GetElementSize() != sizeof(GFXVertexBuffer) || IndexBuffer == nullptr) return;
  const int32_t indexCount = IndexBuffer->GetActiveCount();
  if (indexCount < 1) {
    LocalBounds.Set({0, 0, 0}, {0, 0, 0});
    BoundsDirty = 1;
    return;
  }
  const int32_t vertexCount = drawn->GetActiveCount();
  cLockedElements<const GFXVertexBuffer> vertices(drawn, BUFFER_LOCK_READ);
  cLockedElements<const unsigned int> indices(IndexBuffer, BUFFER_LOCK_READ);
  // A refused lock leaves the box as it was.
  if (!vertices || !indices) return;
  VECTOR3 lo{0, 0, 0}, hi{0, 0, 0};
  bool first = true;
  for (int32_t i = 0; i < indexCount; ++i) {
    // An index past the vertices names nothing and is not read.
    if (indices[i] >= static_cast<unsigned int>(vertexCount)) continue;
    const GFXVertexBuffer& v = vertices[indices[i]];
    if (first) {
      lo = hi = {v.x, v.y, v.z};
      first = false;
      continue;
    }
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  LocalBounds.Set(lo, hi);
  BoundsDirty = 1;
}

void cMesh::SetLocalBoundingBox(const sBoundingBox& box) {
  LocalBounds.Copy(box);
  BoundsDirty = 1;
}

void cMesh::ResetLocalBounds() {
  LocalBounds.Set({0, 0, 0}, {0, 0, 0});
  BoundsDirty = 1;
}

void cMesh::GrowLocalBounds(const sBoundingBox& box) {
  LocalBounds.Set({std::min(LocalBounds.Min.x, box.Min.x), std::min(LocalBounds.Min.y, box.Min.y),
                   std::min(LocalBounds.Min.z, box.Min.z)},
                  {std::max(LocalBounds.Max.x, box.Max.x), std::max(LocalBounds.Max.y, box.Max.y),
                   std::max(LocalBounds.Max.z, box.Max.z)});
  BoundsDirty = 1;
}

void cMesh::MergeBoundsOf(cMesh* other) {
  other->UpdateBounds();
  GrowLocalBounds(other->WorldBounds);
}

void cMesh::UpdateBounds() {
  if (BoundsDirty != 1) return;
  WorldBounds.Copy(LocalBounds);
  BoundsDirty = 0;
  MATRIX4 parent = IdentityMatrix();
  if (Parent != nullptr) Parent->GetMatrix(&parent);
  MATRIX4 composed;
  ComposeMatrix(sMeshRenderState::Read(RenderState->TransformMode), &composed, &parent, &RenderState->ModelMatrix);
  WorldBounds.Transform(composed);
}

sBoundingBox cMesh::GetBoundingBox(bool world) {
  UpdateBounds();
  sBoundingBox box;
  box.Copy(world ? WorldBounds : LocalBounds);
  if (!world) box.Transform(LocalMatrix);
  return box;
}

void cMesh::GetLocalMinMax(VECTOR3* minimum, VECTOR3* maximum) const {
  *minimum = LocalBounds.Min;
  *maximum = LocalBounds.Max;
}

VECTOR3 cMesh::GetCenter() { return GetBoundingBox(false).GetCenter(); }

void cMesh::GetMinMax(VECTOR3* minimum, VECTOR3* maximum) {
  const sBoundingBox box = GetBoundingBox(false);
  *minimum = box.Min;
  *maximum = box.Max;
}

VECTOR3 cMesh::GetBoxSize() { return GetBoundingBox(false).GetSize(); }

float cMesh::GetDiagonal() { return GetBoxSize().Length(); }

}  // namespace zqv
