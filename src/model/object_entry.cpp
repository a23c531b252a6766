#include "model/object_entry.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>

#include "gfx/camera_manager.h"
#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/text_util.h"
#include "math/matrix_values.h"
#include "model/bounding_box.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/model_links.h"
#include "model/model_reader.h"
#include "model/object_manager.h"

namespace zqv {

namespace {

// Welding distance for models without a skeleton.
constexpr float kLoadWeldDistance = 0.001f;

// New buffers of a non-zero kind are made with usage 4, others with 2.
int32_t UsageOf(int32_t kind) { return kind != 0 ? 4 : 2; }

void ResetPlacementMatrices(cMesh* mesh) {
  mesh->SetLocalMatrix(IdentityMatrix());
  mesh->SetBaseMatrix(IdentityMatrix());
}

}  // namespace

iModelReader* GetModelReader() { return ModelLinks().reader.load(); }
void SetModelReader(iModelReader* reader) { ModelLinks().reader.store(reader); }

cObjectEntry::cObjectEntry(int32_t /*kind*/) { MatrixIdentity(&m_matrix); }

cObjectEntry::~cObjectEntry() {
  DeleteMeshes();
  for (cVertexBuffer*& buffer : m_sharedBuffers) {
    delete buffer;
    buffer = nullptr;
  }
  delete m_meshBone;
  m_meshBone = nullptr;
}

bool cObjectEntry::IsSharedBuffer(const cVertexBuffer* buffer) const {
  if (buffer == nullptr) return false;
  for (int32_t slot = 0; slot <= m_lastSharedBuffer; ++slot) {
    if (m_sharedBuffers[slot] == buffer) return true;
  }
  return false;
}

void cObjectEntry::DeleteMeshes() {
  for (cMesh* mesh = m_firstMesh; mesh != nullptr;) {
    cMesh* next = mesh->Next;
    // A shared buffer is the entry's, released once after the meshes.
    if (IsSharedBuffer(mesh->VertexBuffer)) mesh->VertexBuffer = nullptr;
    delete mesh;
    mesh = next;
  }
  m_firstMesh = nullptr;
  m_meshIndex.clear();
  m_drawOrder.clear();
}

void cObjectEntry::DiscardContent() {
  DeleteMeshes();
  for (int32_t slot = 0; slot <= m_lastSharedBuffer; ++slot) {
    delete m_sharedBuffers[slot];
    m_sharedBuffers[slot] = nullptr;
  }
  delete m_meshBone;
  m_meshBone = nullptr;
  m_boundsMin = m_boundsMax = VECTOR3{0, 0, 0};
}

// --- filling ---

bool cObjectEntry::AddSharedVertexBuffer() {
  // Each load attempt takes a slot; an eleventh would write past the array.
  if (m_lastSharedBuffer + 1 >= kSharedBufferSlots) return false;
  ++m_lastSharedBuffer;
  m_sharedBuffers[m_lastSharedBuffer] = new cVertexBuffer(GetKernel(), 0, UsageOf(GetCreationValue()));
  return true;
}

cVertexBuffer* cObjectEntry::GetSharedBuffer(int32_t index) const {
  return index >= 0 && index <= m_lastSharedBuffer ? m_sharedBuffers[index] : nullptr;
}

int32_t cObjectEntry::LoadFile(const std::string& folder, const std::string& name, int32_t skipRead) {
  if (!AddSharedVertexBuffer()) {
    XLog(LOG_ERROR, "cObjectEntry", "No shared buffer left for [%s%s], %d loads tried", folder.c_str(), name.c_str(),
         kSharedBufferSlots);
    return 0;
  }
  int32_t result = 0;
  if (skipRead == 0) {
    iModelReader* reader = GetModelReader();
    if (reader != nullptr) result = reader->Load(this, folder, name, GetCreationValue());
  }
  RebuildMeshIndex();
  for (cMesh* mesh = m_firstMesh; mesh != nullptr; mesh = mesh->Next) mesh->ComputeTangents();
  bool first = true;
  for (cMesh* mesh = m_firstMesh; mesh != nullptr; mesh = mesh->Next) {
    mesh->ComputeBoundingBox();
    MergeBounds(mesh, first);
    first = false;
  }
  if (m_meshBone == nullptr) {
    // Welding makes new vertices without tangents: they are computed again.
    for (cMesh* mesh = m_firstMesh; mesh != nullptr; mesh = mesh->Next) {
      mesh->Optimize(kLoadWeldDistance);
      mesh->ComputeTangents();
    }
  }
  return result;
}

cMesh* cObjectEntry::LastMesh() const {
  cMesh* last = m_firstMesh;
  while (last != nullptr && last->Next != nullptr) last = last->Next;
  return last;
}

void cObjectEntry::AppendMesh(cMesh* mesh) {
  mesh->Next = nullptr;
  if (cMesh* last = LastMesh()) {
    last->Next = mesh;
  } else {
    m_firstMesh = mesh;
  }
}

cMesh* cObjectEntry::AddMesh(const std::string& name, cDrawBuffer* pair) {
  auto* mesh = new cMesh(this, 0);
  AppendMesh(mesh);
  mesh->Name = name;
  ResetPlacementMatrices(mesh);
  // The mesh takes the pair's two buffers as its own with the draw buffer.
  mesh->SetBuffers(pair);
  mesh->ComputeTangents();
  mesh->ComputeBoundingBox();
  RebuildMeshIndex();
  return mesh;
}

cMesh* cObjectEntry::AddTerrainGrid(const float* heights, float width, float depth, const VECTOR3& scale,
                                    const TerrainVertexFunction& vertexFunction) {
  auto* mesh = new cMesh(this, 0);
  AppendMesh(mesh);
  mesh->Name = StringFormat("Terrain[%p]", static_cast<void*>(mesh));
  ResetPlacementMatrices(mesh);

  const int32_t w = std::max(0, static_cast<int32_t>(width));
  const int32_t h = std::max(0, static_cast<int32_t>(depth));
  // A grid one vertex wide or deep has no triangles (and an empty one no
  // vertices): the index count must not go negative or name missing ones.
  const int32_t cells = w > 1 && h > 1 ? (w - 1) * (h - 1) : 0;
  const int32_t usage = UsageOf(GetCreationValue());
  cXKernel* kernel = GetKernel();
  auto* vertices = new cVertexBuffer(kernel, w * h, usage);
  auto* indices = new cIndexBuffer(kernel, cells * 6, usage);

  if (vertexFunction && heights != nullptr && w * h > 0) {
    cLockedElements<GFXVertexBuffer> out(vertices, BUFFER_LOCK_WRITE);
    if (out) {
      for (int32_t x = 0; x < w; ++x) {
        for (int32_t z = 0; z < h; ++z) {
          const float height = heights[x + w * (h - 1 - z)];
          vertexFunction(&out[static_cast<size_t>(x + z * w)], width, depth,
                         VECTOR3{static_cast<float>(x), height, static_cast<float>(z)}, scale);
        }
      }
    }
  }
  if (cells > 0) {
    cLockedElements<unsigned int> out(indices, BUFFER_LOCK_WRITE);
    if (out) {
      size_t at = 0;
      for (int32_t r = 0; r + 1 < h; ++r) {
        for (int32_t c = 0; c + 1 < w; ++c) {
          const auto a = static_cast<unsigned int>(r * w + c);
          const auto W = static_cast<unsigned int>(w);
          const unsigned int triangles[6] = {a + W + 1, a + 1, a, a, a + W, a + W + 1};
          for (unsigned int index : triangles) out[at++] = index;
        }
      }
    }
  }
  mesh->SetBuffers(new cDrawBuffer(kernel, vertices, indices));
  mesh->ComputeBoundingBox();
  RebuildMeshIndex();
  return mesh;
}

// --- lookup ---

cMesh* cObjectEntry::GetMesh(const std::string& name) const {
  auto found = m_meshIndex.find(name);
  return found != m_meshIndex.end() ? found->second : nullptr;
}

cMesh* cObjectEntry::FindMesh(const std::string& pattern, const cMesh* after) const {
  cMesh* mesh = after != nullptr ? after->Next : m_firstMesh;
  for (; mesh != nullptr; mesh = mesh->Next) {
    if (WildcardMatch(pattern.c_str(), mesh->Name.c_str())) return mesh;
  }
  return nullptr;
}

cMesh* cObjectEntry::ContainsMesh(const cMesh* mesh) const {
  for (cMesh* item = m_firstMesh; item != nullptr; item = item->Next) {
    if (item == mesh) return item;
  }
  return nullptr;
}

void cObjectEntry::RebuildMeshIndex() {
  m_meshIndex.clear();
  m_drawOrder.clear();
  for (cMesh* mesh = m_firstMesh; mesh != nullptr; mesh = mesh->Next) {
    // The later of two equal names wins.
    if (!mesh->Name.empty()) m_meshIndex[mesh->Name] = mesh;
    m_drawOrder.push_back(mesh);
  }
  std::sort(m_drawOrder.begin(), m_drawOrder.end(), &CompareMeshes);
}

bool cObjectEntry::CompareMeshes(const cMesh* a, const cMesh* b) {
  const sMeshRenderState& sa = *a->RenderState;
  const sMeshRenderState& sb = *b->RenderState;
  const int32_t za = sMeshRenderState::Read(sa.ZOrder);
  const int32_t zb = sMeshRenderState::Read(sb.ZOrder);
  if (za != zb) return za < zb;
  const bool transparentA = sMeshRenderState::Read(sa.Alpha) + sMeshRenderState::Read(sa.Blend) != 0;
  const bool transparentB = sMeshRenderState::Read(sb.Alpha) + sMeshRenderState::Read(sb.Blend) != 0;
  if (transparentA != transparentB) return !transparentA;
  // Meshes of one shader follow each other, so the draw switches seldom.
  return reinterpret_cast<uintptr_t>(a->GetShader()) < reinterpret_cast<uintptr_t>(b->GetShader());
}

// --- placement and bounds ---

void cObjectEntry::SetMatrix(const float* matrix) {
  for (int i = 0; i < 16; ++i) m_matrix.m[i] = matrix[i];
}

void cObjectEntry::GetBoundingBox(sBoundingBox* out) const {
  out->Reset();
  bool first = true;
  for (cMesh* mesh = m_firstMesh; mesh != nullptr; mesh = mesh->Next) {
    const sBoundingBox box = mesh->GetBoundingBox(true);
    if (first) {
      out->Copy(box);
      first = false;
      continue;
    }
    out->Min = {std::min(out->Min.x, box.Min.x), std::min(out->Min.y, box.Min.y), std::min(out->Min.z, box.Min.z)};
    out->Max = {std::max(out->Max.x, box.Max.x), std::max(out->Max.y, box.Max.y), std::max(out->Max.z, box.Max.z)};
    out->Recompute = true;
  }
}

void cObjectEntry::MergeBounds(cMesh* mesh, bool first) {
  const sBoundingBox box = mesh->GetBoundingBox(false);
  if (first) {
    m_boundsMin = box.Min;
    m_boundsMax = box.Max;
    return;
  }
  m_boundsMin = {std::min(m_boundsMin.x, box.Min.x), std::min(m_boundsMin.y, box.Min.y),
                 std::min(m_boundsMin.z, box.Min.z)};
  m_boundsMax = {std::max(m_boundsMax.x, box.Max.x), std::max(m_boundsMax.y, box.Max.y),
                 std::max(m_boundsMax.z, box.Max.z)};
}

void cObjectEntry::UpdateBounds() {
  for (cMesh* mesh = m_firstMesh; mesh != nullptr; mesh = mesh->Next) mesh->ComputeBoundingBox();
  bool first = true;
  for (cMesh* mesh = m_firstMesh; mesh != nullptr; mesh = mesh->Next) {
    MergeBounds(mesh, first);
    first = false;
  }
}

// --- whole-object operations ---

void cObjectEntry::RecreatePhysics(BPhysis* world) {
  for (cMesh* mesh = m_firstMesh; mesh != nullptr; mesh = mesh->Next) mesh->RecreatePhysics(world);
  MatrixIdentity(&m_matrix);
}

void cObjectEntry::SyncWithPhysics(bool thresholded) {
  for (cMesh* mesh = m_firstMesh; mesh != nullptr; mesh = mesh->Next) mesh->SyncWithPhysics(thresholded);
}

void cObjectEntry::ReleasePhysics() {
  for (cMesh* mesh = m_firstMesh; mesh != nullptr; mesh = mesh->Next) mesh->ReleasePhysics();
}

void cObjectEntry::ComputeNormals(int32_t shared) {
  for (cMesh* mesh = m_firstMesh; mesh != nullptr; mesh = mesh->Next) {
    mesh->ComputeNormals(shared);
    mesh->ComputeTangents();
  }
}

void cObjectEntry::Scale(float factor) {
  for (cMesh* mesh = m_firstMesh; mesh != nullptr; mesh = mesh->Next) mesh->ScaleVertices(factor);
}

// --- drawing ---

void cObjectEntry::Render() {
  if (m_drawOrder.empty()) return;
  cXKernel* kernel = GetKernel();
  cManCamera* camera = kernel->m_manCamera;
  if (camera != nullptr) {
    camera->Push(2, 1);
    MATRIX4 world;
    camera->GetMatrix(world.m, 0);
    const MATRIX4 placed = m_matrix * world;
    camera->SetMatrix(0, placed.m);
    camera->UploadProjection();
  }
  cManObject* objects = kernel->m_manObject;
  if (objects == nullptr || objects->GetDrawQueryList() == nullptr) {
    // Render words change between frames (table script, property files).
    std::sort(m_drawOrder.begin(), m_drawOrder.end(), &CompareMeshes);
  }
  for (cMesh* mesh : m_drawOrder) mesh->Render();
  if (camera != nullptr) camera->Pop();
}

void ObjectVertexBounds(cObjectEntry* object, const MATRIX4* m, float box[6]) {
  box[0] = box[1] = box[2] = 1e16f;
  box[3] = box[4] = box[5] = -1e16f;
  for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    cLockedElements<GFXVertexBuffer> vertices(mesh->GetVertexBuffer(), BUFFER_LOCK_READ);
    if (!vertices) continue;
    const int32_t count = mesh->GetVertexBuffer()->GetElementCount();
    for (int32_t k = 0; k < count; ++k) {
      const GFXVertexBuffer& v = vertices[static_cast<size_t>(k)];
      float p[3] = {v.x, v.y, v.z};
      if (m != nullptr) {
        p[0] = v.x * m->m[0] + v.y * m->m[4] + v.z * m->m[8];
        p[1] = v.x * m->m[1] + v.y * m->m[5] + v.z * m->m[9];
        p[2] = v.x * m->m[2] + v.y * m->m[6] + v.z * m->m[10];
      }
      for (int a = 0; a < 3; ++a) {
        box[a] = std::min(box[a], p[a]);
        box[a + 3] = std::max(box[a + 3], p[a]);
      }
    }
  }
}

}  // namespace zqv
