// Skinning of the meshes that have an animation vertex buffer: on the
// processor into that buffer, or prepared for the vertex shader (bone
// indices and weights packed into each vertex, a bone palette per draw).
#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cstring>
#include <string>

#include "gfx/draw_buffer.h"
#include "gfx/shader.h"
#include "gfx/vertex_buffer.h"
#include "kernel/engine_assert.h"
#include "model/animation_control.h"
#include "model/bone_weights.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"

namespace zqv {

namespace {

// The text the size assertion shows; the operations compare the counts
// without calling anything of that name.
constexpr char kSameSizeExpression[] =
    "(tmp->GetVertexBuffer()->GetSize() == tmp->GetVertexBufferAnimation()->GetSize())";

constexpr size_t kTexCoordOffset = offsetof(GFXVertexBuffer, u);
constexpr size_t kTexCoordBytes = offsetof(GFXVertexBuffer, tx) - kTexCoordOffset;  // both pairs

// What both buffer operations start with: the animation buffer locked for
// writing, the vertex buffer for reading, and the counts checked. The locks
// are given back in the other order by Finish (or the destructor).
class cSkinningBuffers {
 public:
  cSkinningBuffers(cMesh* mesh, const char* function)
      : m_mesh(mesh),
        m_target(mesh->GetVertexBufferAnimation(), BUFFER_LOCK_WRITE),
        m_source(mesh->GetVertexBuffer(), BUFFER_LOCK_READ) {
    if (!m_target || !m_source) {
      // Nothing is written through a refused lock; the other one goes back.
      m_source.Release();
      m_target.Release();
      return;
    }
    MATRIX4 identity;
    MatrixIdentity(&identity);
    mesh->SetMatrix(identity);  // the skinned vertices already stand where the bones put them
    cVertexBuffer* source = mesh->GetVertexBuffer();
    cVertexBuffer* target = mesh->GetVertexBufferAnimation();
    count = source->GetActiveCount();
    EngineAssertCheck(count == target->GetActiveCount(), kSameSizeExpression, __FILE__, __LINE__, function, nullptr);
    // Past the assertion the operation goes on, but never beyond either array.
    count = std::min({count, source->GetElementCount(), target->GetElementCount()});
    if (count < 0) count = 0;
  }
  ~cSkinningBuffers() {
    m_source.Release();
    m_target.Release();
  }
  cSkinningBuffers(const cSkinningBuffers&) = delete;
  cSkinningBuffers& operator=(const cSkinningBuffers&) = delete;

  bool Ready() const { return static_cast<bool>(m_target); }
  GFXVertexBuffer* Target() const { return m_target.Get(); }
  const GFXVertexBuffer* Source() const { return m_source.Get(); }

  // Unlocks (the write lock marks the animation buffer for upload) and makes
  // the draw buffer draw from the animation buffer.
  void Finish() {
    m_source.Release();
    m_target.Release();
    cDrawBuffer* draw = m_mesh->GetBuffers();
    cVertexBuffer* skinned = m_mesh->GetVertexBufferAnimation();
    if (draw != nullptr && draw->GetVertexBuffer() != skinned) {
      draw->SetBuffers(skinned, draw->GetIndexBuffer());
      draw->Clear();  // its vertex arrays were recorded over the other buffer
    }
  }

  int32_t count = 0;  // vertices both arrays hold

 private:
  cMesh* m_mesh;
  cLockedElements<GFXVertexBuffer> m_target;
  cLockedElements<const GFXVertexBuffer> m_source;
};

bool HasBuffers(const cMesh* mesh) {
  return mesh != nullptr && mesh->GetVertexBuffer() != nullptr && mesh->GetVertexBufferAnimation() != nullptr;
}

}  // namespace

void cMeshBone::createCPUSkinning(cMesh* mesh, cAnimationControl* control) {
  if (!HasBuffers(mesh)) return;
  cXScopedLock guard(lock);
  if (control == nullptr) control = defaultControl;
  if (control == nullptr) return;
  cSkinningBuffers buffers(mesh, __PRETTY_FUNCTION__);
  if (!buffers.Ready()) return;
  const int32_t n = buffers.count;
  GFXVertexBuffer* target = buffers.Target();
  const GFXVertexBuffer* source = buffers.Source();
  // One pass clears every vertex and takes both coordinate pairs over;
  // colour and tangent stay zero.
  for (int32_t i = 0; i < n; ++i) {
    GFXVertexBuffer cleared{};
    std::memcpy(reinterpret_cast<uint8_t*>(&cleared) + kTexCoordOffset,
                reinterpret_cast<const uint8_t*>(&source[i]) + kTexCoordOffset, kTexCoordBytes);
    target[i] = cleared;
  }

  for (const auto& [boneName, weights] : mesh->SkinWeights) {
    if (weights == nullptr || weights->entries.empty()) continue;
    const MATRIX4 bone = computeBoneMatrix(mesh, control->getPose(boneName), weights);
    const float* m = bone.m;
    for (const auto& [vertex, weight] : weights->entries) {
      if (vertex < 0 || vertex >= n) continue;
      // The source read whole before the first write: the compiler cannot
      // tell the two buffers apart, and would read it again after each sum.
      const GFXVertexBuffer& s = source[vertex];
      const float x = s.x, y = s.y, z = s.z, nx = s.nx, ny = s.ny, nz = s.nz;
      const float px = (x * m[0] + y * m[4] + z * m[8] + m[12]) * weight;
      const float py = (x * m[1] + y * m[5] + z * m[9] + m[13]) * weight;
      const float pz = (x * m[2] + y * m[6] + z * m[10] + m[14]) * weight;
      const float qx = (nx * m[0] + ny * m[4] + nz * m[8]) * weight;
      const float qy = (nx * m[1] + ny * m[5] + nz * m[9]) * weight;
      const float qz = (nx * m[2] + ny * m[6] + nz * m[10]) * weight;
      GFXVertexBuffer& d = target[vertex];
      d.x += px;
      d.y += py;
      d.z += pz;
      d.nx += qx;
      d.ny += qy;
      d.nz += qz;
    }
  }
  buffers.Finish();
  // With the cache ready, update sets the box from it instead.
  if (!boundsCacheReady) mesh->ComputeBoundingBox();
}

void cMeshBone::createShaderSkinning(cMesh* mesh) {
  if (!HasBuffers(mesh)) return;
  cXScopedLock guard(lock);
  cSkinningBuffers buffers(mesh, __PRETTY_FUNCTION__);
  if (!buffers.Ready()) return;
  const int32_t n = buffers.count;
  GFXVertexBuffer* target = buffers.Target();
  if (n > 0)
    std::memcpy(static_cast<void*>(target), buffers.Source(), sizeof(GFXVertexBuffer) * static_cast<size_t>(n));

  // Each vertex's (bone index, weight) list, as one array grouped by vertex:
  // a count pass, then a fill pass in weight-map order.
  struct sInfluence {
    int32_t bone;
    float weight;
  };
  auto packedBones = [&](auto&& each) {
    int32_t index = 0;
    for (const auto& [boneName, weights] : mesh->SkinWeights) {
      if (weights == nullptr || weights->entries.empty() || bones.find(boneName) == bones.end()) continue;
      // An index the palette cannot carry would read past it in the shader.
      if (index < kMaxPaletteBones) {
        for (const auto& [vertex, weight] : weights->entries) {
          if (vertex >= 0 && vertex < n && weight > FLT_MIN) each(vertex, sInfluence{index, weight});
        }
      }
      ++index;
    }
    return index;
  };
  std::vector<int32_t> first(static_cast<size_t>(n) + 1, 0);
  packedBones([&](int32_t vertex, sInfluence) { ++first[static_cast<size_t>(vertex) + 1]; });
  for (int32_t i = 0; i < n; ++i) first[static_cast<size_t>(i) + 1] += first[static_cast<size_t>(i)];
  std::vector<sInfluence> influences(static_cast<size_t>(first[static_cast<size_t>(n)]));
  std::vector<int32_t> filled(first.begin(), first.end() - 1);
  const int32_t boneCount = packedBones([&](int32_t vertex, sInfluence influence) {
    influences[static_cast<size_t>(filled[static_cast<size_t>(vertex)]++)] = influence;
  });

  for (int32_t i = 0; i < n; ++i) {
    GFXVertexBuffer& v = target[i];
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float tangent[3] = {0.0f, 0.0f, 0.0f};
    sInfluence* list = influences.data() + first[static_cast<size_t>(i)];
    const int32_t size = first[static_cast<size_t>(i) + 1] - first[static_cast<size_t>(i)];
    if (size > 3) {
      // The three heaviest, scaled to sum to 1; shorter lists stay as they are.
      std::partial_sort(list, list + 3, list + size,
                        [](const sInfluence& a, const sInfluence& b) { return a.weight > b.weight; });
      const float sum = list[0].weight + list[1].weight + list[2].weight;
      const float scale = static_cast<float>(1.0 / static_cast<double>(sum));
      for (int32_t k = 0; k < 3; ++k) list[k].weight *= scale;
    }
    for (int32_t k = 0; k < std::min(size, 3); ++k) {
      colour[k] = static_cast<float>(list[k].bone / 255.0);
      tangent[k] = list[k].weight;
    }
    v.r = colour[0];
    v.g = colour[1];
    v.b = colour[2];
    v.a = colour[3];
    v.tx = tangent[0];
    v.ty = tangent[1];
    v.tz = tangent[2];
  }

  if (boneCount > kMaxPaletteBones) {
    const std::string message = "More then 32 bone (" + std::to_string(boneCount) + ") on " + mesh->GetName();
    EngineAssertMsg((false), message.c_str());
  }
  buffers.Finish();
}

void cMeshBone::computeSkinningMatrices(std::vector<MATRIX4>& palette, cMesh* mesh, cAnimationControl* control) {
  cXScopedLock guard(lock);
  if (control == nullptr) control = defaultControl;
  palette.clear();
  if (mesh == nullptr || control == nullptr) return;
  palette.reserve(mesh->SkinWeights.size());
  // The same bones in the same order as the packing, so index b names entry b.
  for (const auto& [boneName, weights] : mesh->SkinWeights) {
    if (weights == nullptr || weights->entries.empty() || bones.find(boneName) == bones.end()) continue;
    palette.push_back(computeBoneMatrix(mesh, control->getPose(boneName), weights));
  }
}

void cMeshBone::setSkinningUniforms(cMesh* mesh, cShader* shader, cAnimationControl* control) {
  if (mesh == nullptr || shader == nullptr) return;
  // At most the palette's size, and never more than the uniform holds.
  auto limit = [](size_t palette, const cShaderVariable* variable) {
    int32_t count = static_cast<int32_t>(std::min(palette, static_cast<size_t>(kMaxPaletteBones)));
    if (variable->getCount() > 0) count = std::min(count, variable->getCount());
    return count;
  };
  cXScopedLock guard(lock);  // the scratch palette is the skeleton's

  if (cShaderVariable* matrices = shader->findVariable("SkinningMatrix")) {
    computeSkinningMatrices(m_palette, mesh, control);
    if (m_palette.empty()) return;
    matrices->setMatrix(m_palette.data(), limit(m_palette.size(), matrices));
    return;
  }

  cShaderVariable* rotations = shader->findVariable("SkinningQuaterionVector");
  cShaderVariable* positions = shader->findVariable("SkinningPositionVector");
  cShaderVariable* scales = shader->findVariable("SkinningScaleVector");
  if (rotations == nullptr || positions == nullptr || scales == nullptr) return;
  computeSkinningMatrices(m_palette, mesh, control);
  if (m_palette.empty()) return;
  const int32_t count = std::min(
      {limit(m_palette.size(), rotations), limit(m_palette.size(), positions), limit(m_palette.size(), scales)});
  // Quaternions (4 floats each), then translations and axis lengths (3 each).
  m_paletteVectors.resize(10 * static_cast<size_t>(count));
  float* q = m_paletteVectors.data();
  float* p = q + 4 * static_cast<size_t>(count);
  float* s = p + 3 * static_cast<size_t>(count);
  for (int32_t i = 0; i < count; ++i) {
    QUATERNION rotation;
    VECTOR3 translation;
    VECTOR3 scale;
    XMatrixDecompose(m_palette[static_cast<size_t>(i)], &rotation, &translation, &scale);
    q[4 * i + 0] = rotation.x;
    q[4 * i + 1] = rotation.y;
    q[4 * i + 2] = rotation.z;
    q[4 * i + 3] = rotation.w;
    p[3 * i + 0] = translation.x;
    p[3 * i + 1] = translation.y;
    p[3 * i + 2] = translation.z;
    s[3 * i + 0] = scale.x;
    s[3 * i + 1] = scale.y;
    s[3 * i + 2] = scale.z;
  }
  rotations->setFloat4(q, count);
  positions->setFloat3(p, count);
  scales->setFloat3(s, count);
}

}  // namespace zqv
