#include "effects/draw_query_list.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "effects/particle_world.h"
#include "gfx/camera_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/render_state.h"

namespace zqv {

namespace {

cManCamera* Camera() { return GetKernel()->m_manCamera; }
cManShader* Shaders() { return GetKernel()->m_manShader; }

MATRIX4 CameraWorld() {
  MATRIX4 world;
  if (cManCamera* camera = Camera()) {
    world = camera->World();
  } else {
    MatrixIdentity(&world);
  }
  return world;
}

void SetCameraWorld(const MATRIX4& world) {
  if (cManCamera* camera = Camera()) camera->SetMatrix(cManCamera::MATRIX_WORLD, world.m);
}

// A fresh block's words, matrix and empty references, given to a block
// that already holds some (they are released).
void ResetState(sMeshRenderState* state) {
  static const sMeshRenderState fresh;
  state->Copy(fresh);
}

int32_t Word(const cDrawQueryEntry& entry, RenderWord sMeshRenderState::*word) {
  return sMeshRenderState::Read(entry.state.get()->*word);
}

// One step of a comparison: -1 a goes first, 1 b goes first (or they are
// unordered), 0 the next step decides.
int32_t Ascending(float x, float y) {
  if (x < y) return -1;
  return x == y ? 0 : 1;
}
int32_t Descending(float x, float y) {
  if (x > y) return -1;
  return x == y ? 0 : 1;
}
template <typename T>
int32_t ByAddress(const T* x, const T* y) {
  if (std::less<const T*>()(x, y)) return -1;
  return x == y ? 0 : 1;
}
int32_t OpaqueFirst(bool opaqueA, bool opaqueB) {
  if (opaqueA == opaqueB) return 0;
  return opaqueA ? -1 : 1;
}

}  // namespace

// --- entries ---

cDrawQueryEntry::cDrawQueryEntry() : state(std::make_unique<sMeshRenderState>()) {
  MatrixIdentity(&matrix);
  MatrixIdentity(&queuedWorld);
}

cDrawQueryEntry::~cDrawQueryEntry() { state->Clear(); }

bool cDrawQueryEntry::Blends() const {
  return Word(*this, &sMeshRenderState::Alpha) + Word(*this, &sMeshRenderState::Blend) != 0;
}

void cDrawQueryEntry::Draw() {
  if (callback) callback(this);
  if (mesh != nullptr) {
    mesh->RenderWith(state.get());
    return;
  }
  if (particles != nullptr) {
    cManShader* shaders = Shaders();
    if (shader != nullptr && shaders != nullptr) shaders->SetOverride(shader);
    const MATRIX4 saved = CameraWorld();
    SetCameraWorld(matrix);
    particles->Render(depthTest, 0);
    SetCameraWorld(saved);
    if (shader != nullptr && shaders != nullptr) shaders->SetOverride(nullptr);
    return;
  }
  if (object != nullptr) DrawObject();
}

void cDrawQueryEntry::DrawObject() {
  cManShader* shaders = Shaders();
  if (shader != nullptr && shaders != nullptr) shaders->SetOverride(shader);
  const MATRIX4 saved = CameraWorld();
  SetCameraWorld(queuedWorld * matrix);
  for (cMesh* part = object->GetFirstMesh(); part != nullptr; part = part->Next) {
    if (!callback) {
      part->Render();
      continue;
    }
    if (part->RenderState == nullptr || m_scratch == nullptr) continue;
    // The callback adjusts a copy, never the mesh's own block.
    m_scratch->mesh = part;
    m_scratch->state->Copy(*part->RenderState);
    callback(m_scratch);
    part->RenderWith(m_scratch->state.get());
  }
  if (m_scratch != nullptr) {
    m_scratch->state->Clear();
    m_scratch->mesh = nullptr;
  }
  SetCameraWorld(saved);
  if (shader != nullptr && shaders != nullptr) shaders->SetOverride(nullptr);
}

// --- the list ---

cDrawQueryList::cDrawQueryList(cManObject* owner) : m_owner(owner) {}

cDrawQueryList::~cDrawQueryList() {
  Clear();
  // Not capturing into a list that is gone.
  if (m_owner != nullptr && m_owner->GetDrawQueryList() == this) m_owner->SetDrawQueryList(nullptr);
  for (cDrawQueryEntry* entry : m_pool) delete entry;
  m_pool.clear();
}

cDrawQueryEntry* cDrawQueryList::Queue(cDrawQueryEntry::Callback callback) {
  const size_t index = m_queued.size();
  if (index >= m_pool.size()) m_pool.push_back(new cDrawQueryEntry());
  cDrawQueryEntry* entry = m_pool[index];
  entry->callback = std::move(callback);
  entry->m_scratch = &m_objectScratch;
  m_queued.push_back(entry);
  return entry;
}

void cDrawQueryList::AddMesh(cMesh* mesh, cDrawQueryEntry::Callback callback) {
  if (mesh == nullptr) return;
  cDrawQueryEntry* entry = Queue(std::move(callback));
  entry->mesh = mesh;
  entry->object = nullptr;
  entry->particles = nullptr;
  entry->shader = nullptr;
  const sMeshRenderState* source = mesh->ActiveRenderState != nullptr ? mesh->ActiveRenderState : mesh->RenderState;
  if (source != nullptr) entry->state->Copy(*source);
  cObjectEntry* parent = mesh->GetParent();
  if (parent != nullptr && parent->GetMeshBone() != nullptr) {
    entry->state->Name = parent->GetMeshBone()->getDefaultControlName();
  }
  cManShader* shaders = Shaders();
  if (shaders != nullptr && shaders->GetOverride() != nullptr) entry->state->SetShader(shaders->GetOverride());
  // The drawing matrix is composed when the list sorts, from what is kept.
  entry->transformMode = sMeshRenderState::Read(entry->state->TransformMode);
  sMeshRenderState::Write(entry->state->TransformMode, 0);
  entry->queuedWorld = CameraWorld();
  entry->matrix = entry->state->ModelMatrix;
  entry->localCentre = mesh->GetLocalCenter();
  entry->localMin = mesh->LocalBounds.Min;
  entry->localMax = mesh->LocalBounds.Max;
}

void cDrawQueryList::AddObject(cObjectEntry* object, cDrawQueryEntry::Callback callback) {
  if (object == nullptr) return;
  cDrawQueryEntry* entry = Queue(std::move(callback));
  entry->object = object;
  entry->mesh = nullptr;
  entry->particles = nullptr;
  cManShader* shaders = Shaders();
  entry->shader = shaders != nullptr ? shaders->GetOverride() : nullptr;
  // A pooled entry's last state must not sort this object.
  ResetState(entry->state.get());
  entry->queuedWorld = CameraWorld();
  object->GetMatrix(&entry->matrix);
  entry->localMin = object->GetBoundsMin();
  entry->localMax = object->GetBoundsMax();
  entry->localCentre = entry->localMin.Add(entry->localMax).Scale(0.5f);
}

void cDrawQueryList::AddParticles(cParticleWorld* particles, bool depthTest, int32_t zOrder,
                                  cDrawQueryEntry::Callback callback) {
  if (particles == nullptr) return;
  cDrawQueryEntry* entry = Queue(std::move(callback));
  entry->particles = particles;
  entry->depthTest = depthTest;
  entry->mesh = nullptr;
  entry->object = nullptr;
  cManShader* shaders = Shaders();
  entry->shader = shaders != nullptr ? shaders->GetOverride() : nullptr;
  ResetState(entry->state.get());
  // Particles always blend.
  sMeshRenderState::Write(entry->state->Alpha, 1);
  sMeshRenderState::Write(entry->state->ZOrder, zOrder);
  entry->matrix = CameraWorld();
  {
    // The world may be updating on another thread.
    cXScopedLock guard(particles->GetLock());
    entry->localMin = particles->GetBoundsMin();
    entry->localMax = particles->GetBoundsMax();
  }
  entry->localCentre = entry->localMin.Add(entry->localMax).Scale(0.5f);
}

void cDrawQueryList::UpdateBounds(cDrawQueryEntry& entry) const {
  const MATRIX4* placement = &entry.matrix;
  if (entry.mesh != nullptr) {
    entry.mesh->ComposeMatrix(entry.transformMode, &entry.state->ModelMatrix, &entry.queuedWorld, &entry.matrix);
    placement = &entry.state->ModelMatrix;
  }
  VECTOR3 centre;
  VECTOR3 corner;
  TransformPoint(&centre, entry.localCentre, *placement);
  TransformPoint(&corner, entry.localMax, *placement);
  entry.sphere[0] = centre.x;
  entry.sphere[1] = centre.y;
  entry.sphere[2] = centre.z;
  entry.sphere[3] = corner.Sub(centre).Length();
  entry.distance = centre.Sub(m_cameraPosition).Length();
  entry.sortZ = centre.z;
  entry.sortY = centre.y;
}

bool cDrawQueryList::SortsBefore(int32_t sortType, const cDrawQueryEntry& a, const cDrawQueryEntry& b) {
  if (sortType < SORT_Y || sortType > SORT_STATE) return false;
  const int32_t zA = Word(a, &sMeshRenderState::ZOrder);
  const int32_t zB = Word(b, &sMeshRenderState::ZOrder);
  if (zA != zB) return zA < zB;
  const bool opaqueA = !a.Blends();
  const bool opaqueB = !b.Blends();
  const int32_t shader = ByAddress(a.state->Shader, b.state->Shader);
  const int32_t texture = ByAddress(a.state->Textures[0], b.state->Textures[0]);

  // The steps in order; the first that is not 0 decides.
  int32_t steps[4] = {};
  if (sortType == SORT_DISTANCE_ALL) {
    steps[0] = OpaqueFirst(opaqueA, opaqueB);
    steps[1] = shader;
    steps[2] = Ascending(a.distance, b.distance);
    steps[3] = texture;
  } else if (opaqueA && opaqueB) {
    // Opaque draws: grouped by shader, then near to far (or up or down).
    steps[0] = shader;
    if (sortType == SORT_Y) steps[1] = Descending(a.sortY, b.sortY);
    if (sortType == SORT_Z) steps[1] = Ascending(a.sortZ, b.sortZ);
    if (sortType == SORT_DISTANCE) steps[1] = Ascending(a.distance, b.distance);
    steps[2] = texture;
  } else {
    // Blending draws after the opaque ones, far to near.
    steps[0] = OpaqueFirst(opaqueA, opaqueB);
    if (sortType == SORT_Y) steps[1] = Ascending(a.sortY, b.sortY);
    if (sortType == SORT_Z) steps[1] = Descending(a.sortZ, b.sortZ);
    if (sortType == SORT_DISTANCE) steps[1] = Descending(a.distance, b.distance);
    steps[2] = shader;
    steps[3] = texture;
  }
  for (int32_t step : steps) {
    if (step != 0) return step < 0;
  }
  return false;
}

void cDrawQueryList::StableSort(int32_t sortType, std::vector<cDrawQueryEntry*>& entries,
                                std::vector<cDrawQueryEntry*>& scratch) {
  if (sortType < SORT_Y || sortType > SORT_STATE) return;
  const size_t count = entries.size();
  scratch.resize(count);
  // Bottom-up merge: stable (the right run goes first only when strictly
  // before), and sound whatever the comparison answers (NaN keys).
  for (size_t width = 1; width < count; width *= 2) {
    for (size_t low = 0; low < count; low += 2 * width) {
      const size_t middle = std::min(low + width, count);
      const size_t high = std::min(low + 2 * width, count);
      size_t left = low;
      size_t right = middle;
      size_t out = low;
      while (left < middle && right < high) {
        if (SortsBefore(sortType, *entries[right], *entries[left])) {
          scratch[out++] = entries[right++];
        } else {
          scratch[out++] = entries[left++];
        }
      }
      while (left < middle) scratch[out++] = entries[left++];
      while (right < high) scratch[out++] = entries[right++];
    }
    entries.swap(scratch);
  }
}

void cDrawQueryList::Sort() {
  cXKernel* kernel = GetKernel();
  cXTimer* timer = kernel->m_clock != nullptr ? kernel->m_clock->GetTimer("query_sort") : nullptr;
  if (timer != nullptr) timer->Start();
  if (m_owner != nullptr) m_owner->SetDrawQueryList(nullptr);
  if (cManCamera* camera = Camera()) m_cameraPosition = camera->GetViewPosition();
  for (cDrawQueryEntry* entry : m_queued) UpdateBounds(*entry);
  StableSort(m_sortType, m_queued, m_merge);
  if (timer != nullptr) timer->Stop();
}

void cDrawQueryList::Render(bool clear) {
  Sort();
  cXKernel* kernel = GetKernel();
  cXTimer* timer = kernel->m_clock != nullptr ? kernel->m_clock->GetTimer("query_render") : nullptr;
  if (timer != nullptr) timer->Start();
  cManCamera* camera = Camera();
  if (m_culling && camera != nullptr) {
    MATRIX4 combined;
    camera->GetMatrix(combined.m, cManCamera::MATRIX_VIEWPROJECTION);
    XFrustumFromMatrix(&m_frustum, combined);
    for (cDrawQueryEntry* entry : m_queued) {
      if (XFrustumTestSphere(m_frustum, entry->sphere[0], entry->sphere[1], entry->sphere[2], entry->sphere[3])) {
        entry->Draw();
      }
    }
  } else {
    for (cDrawQueryEntry* entry : m_queued) entry->Draw();
  }
  if (clear) Clear();
  if (timer != nullptr) timer->Stop();
}

void cDrawQueryList::Clear() {
  for (cDrawQueryEntry* entry : m_queued) {
    for (uint32_t slot = 0; slot < sMeshRenderState::kTextureSlots; ++slot) entry->state->SetTexture(slot, nullptr);
    entry->state->SetShader(nullptr);
    entry->callback = nullptr;
  }
  m_queued.clear();
}

}  // namespace zqv
