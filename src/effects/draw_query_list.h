// A render pass's draw list: while it is the object manager's capture list,
// meshes and particle worlds queue themselves here instead of drawing; the
// list then sorts the queued draws by render state and distance, skips
// those outside the view when culling is on, and draws them.
//
// Per pass: set the capture list, draw the scene, Render(true). Entries are
// pooled: a pass queueing no more than an earlier one allocates nothing.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "math/frustum.h"
#include "math/matrix.h"
#include "math/vector.h"
#include "model/mesh_draw_seams.h"

namespace zqv {

class cManObject;
class cMesh;
class cObjectEntry;
class cParticleWorld;
class cShader;
struct sMeshRenderState;

// One queued draw.
class cDrawQueryEntry {
 public:
  using Callback = std::function<void(cDrawQueryEntry*)>;

  cDrawQueryEntry();
  ~cDrawQueryEntry();
  cDrawQueryEntry(const cDrawQueryEntry&) = delete;
  cDrawQueryEntry& operator=(const cDrawQueryEntry&) = delete;

  // Calls the callback, then draws the mesh, the particle world or the
  // object; an entry with none of them draws nothing.
  void Draw();
  // True when the state's alpha mode plus blend mode is not 0.
  bool Blends() const;

  cMesh* mesh = nullptr;
  cObjectEntry* object = nullptr;
  cParticleWorld* particles = nullptr;
  cShader* shader = nullptr;  // the override while the entry draws (not counted)
  std::unique_ptr<sMeshRenderState> state;
  MATRIX4 matrix;  // mesh: its model matrix; object: its matrix; particles: the world matrix
  float distance = 0.0f;
  float sphere[4] = {};  // centre and radius
  VECTOR3 localCentre{0.0f, 0.0f, 0.0f};
  VECTOR3 localMin{0.0f, 0.0f, 0.0f};
  VECTOR3 localMax{0.0f, 0.0f, 0.0f};
  MATRIX4 queuedWorld;  // the camera's world matrix at queue time
  int32_t transformMode = 0;
  bool depthTest = false;  // particles
  Callback callback;
  float sortZ = 0.0f;
  float sortY = 0.0f;

 private:
  friend class cDrawQueryList;
  void DrawObject();
  // The object's per-mesh stand-in while a callback adjusts its meshes.
  cDrawQueryEntry* m_scratch = nullptr;
};

class cDrawQueryList : public iMeshDrawList {
 public:
  // Sort types: 0 by height, 1 by depth (z), 2 by distance, 3 by distance
  // for all, 4 by shader and texture only.
  enum { SORT_Y = 0, SORT_Z = 1, SORT_DISTANCE = 2, SORT_DISTANCE_ALL = 3, SORT_STATE = 4 };

  explicit cDrawQueryList(cManObject* owner);
  ~cDrawQueryList() override;
  cDrawQueryList(const cDrawQueryList&) = delete;
  cDrawQueryList& operator=(const cDrawQueryList&) = delete;

  // Null drawables queue nothing.
  void AddMesh(cMesh* mesh) override { AddMesh(mesh, nullptr); }
  void AddMesh(cMesh* mesh, cDrawQueryEntry::Callback callback);
  void AddObject(cObjectEntry* object, cDrawQueryEntry::Callback callback);
  void AddParticles(cParticleWorld* particles, bool depthTest, int32_t zOrder, cDrawQueryEntry::Callback callback);

  // Ends the capture, computes every entry's bounds and orders the queue
  // (timer "query_sort").
  void Sort();
  // Sorts, draws (culled when on), and empties the list when asked (timer
  // "query_render").
  void Render(bool clear);
  // Releases the queued entries' textures and shaders and empties the
  // queue; the pool stays.
  void Clear();

  // True when a goes before b under the sort type; a type outside 0 to 4
  // answers false (queue order). Unordered floats count as different, and a
  // is then not before b.
  static bool SortsBefore(int32_t sortType, const cDrawQueryEntry& a, const cDrawQueryEntry& b);
  // The list's sort: a stable bottom-up merge of entries by the sort type
  // (queue order for a type outside 0 to 4), through scratch.
  static void StableSort(int32_t sortType, std::vector<cDrawQueryEntry*>& entries,
                         std::vector<cDrawQueryEntry*>& scratch);

  const std::vector<cDrawQueryEntry*>& GetQueued() const { return m_queued; }
  size_t GetPoolSize() const { return m_pool.size(); }
  const XFrustum& GetFrustum() const { return m_frustum; }

  bool m_culling = false;
  int32_t m_sortType = SORT_Y;

 private:
  // The next pool entry, appended to the queue.
  cDrawQueryEntry* Queue(cDrawQueryEntry::Callback callback);
  void UpdateBounds(cDrawQueryEntry& entry) const;

  cManObject* m_owner = nullptr;
  XFrustum m_frustum{};
  VECTOR3 m_cameraPosition{0.0f, 0.0f, 0.0f};
  std::vector<cDrawQueryEntry*> m_queued;
  std::vector<cDrawQueryEntry*> m_pool;   // owned
  std::vector<cDrawQueryEntry*> m_merge;  // scratch of the sort
  cDrawQueryEntry m_objectScratch;        // the per-mesh entry of object draws
};

}  // namespace zqv
