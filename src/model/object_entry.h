// One model: a named, reference-counted entry of the object manager that owns
// a list of meshes, the skeleton of an animated model, up to ten vertex
// buffers its meshes share, the object's own matrix, a name index of its
// meshes and the order they are drawn in.
//
// An entry is filled by the thread that loads it (a model file, buffer
// pairs, a height grid) before the manager registers it, and drawn on the
// main thread; its lock guards only the reference count.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/resource_manager.h"
#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

class BPhysis;
class cDrawBuffer;
class cMesh;
class cMeshBone;
class cObjectOptimization;
class cVertexBuffer;
struct GFXVertexBuffer;
struct sBoundingBox;

// The family tag of object entries in their manager.
enum OBJECT_TYPE : int32_t {};

class cObjectEntry : public cManagerEx<OBJECT_TYPE, cObjectEntry> {
 public:
  static constexpr int32_t kSharedBufferSlots = 10;

  // Fills one grid vertex from its sample: (x, height, z) and the scale.
  using TerrainVertexFunction = std::function<void(GFXVertexBuffer* vertex, float width, float depth,
                                                   const VECTOR3& point, const VECTOR3& scale)>;

  // The kind is stored by the manager when it registers the entry.
  explicit cObjectEntry(int32_t kind = 0);
  // Deletes the meshes, then the shared buffers (each once) and the skeleton.
  ~cObjectEntry() override;

  // --- filling ---
  // Reads one model through the registered reader into a new shared buffer
  // slot; non-zero when it was read. Fails at once, reading nothing, when all
  // ten slots are taken. The steps after the read (index, tangents, bounds,
  // welding without a skeleton) run on whatever meshes the entry holds.
  int32_t LoadFile(const std::string& folder, const std::string& name, int32_t skipRead);
  // A new mesh at the end of the list over the caller's pair: the mesh owns
  // the draw buffer and both its buffers.
  cMesh* AddMesh(const std::string& name, cDrawBuffer* pair);
  // A grid of width x depth vertices (truncated) from heights (rows in
  // reverse order), each vertex filled by vertexFunction when given.
  cMesh* AddTerrainGrid(const float* heights, float width, float depth, const VECTOR3& scale,
                        const TerrainVertexFunction& vertexFunction);
  // A new empty buffer in the next slot; false when all ten are taken.
  bool AddSharedVertexBuffer();
  // The last slot taken; -1 when none.
  int32_t GetSharedBufferIndex() const { return m_lastSharedBuffer; }
  // Null outside the taken slots.
  cVertexBuffer* GetSharedBuffer(int32_t index) const;
  // True when buffer is one of the shared buffers (the entry releases it).
  bool IsSharedBuffer(const cVertexBuffer* buffer) const;
  // Replaces the list head; the list continues through each mesh's Next and
  // the entry owns it. Callers end with RebuildMeshIndex.
  void SetFirstMesh(cMesh* mesh) { m_firstMesh = mesh; }
  // The entry owns the skeleton; a replaced one is not deleted.
  void SetMeshBone(cMeshBone* bone) { m_meshBone = bone; }
  cMeshBone* GetMeshBone() const { return m_meshBone; }
  void SetOptimization(cObjectOptimization* optimization) { m_optimization = optimization; }
  cObjectOptimization* GetOptimization() const { return m_optimization; }
  // Deletes the meshes, the skeleton and the shared buffers taken so far
  // (their slots stay taken) and empties the index: what a failed load
  // left behind.
  void DiscardContent();

  // --- lookup ---
  cMesh* GetFirstMesh() const { return m_firstMesh; }
  // The mesh indexed under exactly that name (the later of two equal names);
  // null when none.
  cMesh* GetMesh(const std::string& name) const;
  // The next mesh in list order after `after` (from the head when null)
  // whose name matches the wildcard pattern; null when none is left.
  cMesh* FindMesh(const std::string& pattern, const cMesh* after) const;
  // The mesh when it is in the list, else null.
  cMesh* ContainsMesh(const cMesh* mesh) const;
  // Refills the name index and the draw order from the list.
  void RebuildMeshIndex();
  const std::vector<cMesh*>& GetDrawOrder() const { return m_drawOrder; }

  // --- placement and bounds ---
  void SetMatrix(const MATRIX4& matrix) { m_matrix = matrix; }
  void SetMatrix(const float* matrix);
  void GetMatrix(MATRIX4* out) const { *out = m_matrix; }
  const MATRIX4* GetMatrixPtr() const { return &m_matrix; }
  // The union of the meshes' world boxes; the reset box without meshes.
  void GetBoundingBox(sBoundingBox* out) const;
  // Recomputes every mesh's local box and merges them (through each mesh's
  // local matrix) into the entry's bounds.
  void UpdateBounds();
  VECTOR3 GetBoundsMin() const { return m_boundsMin; }
  VECTOR3 GetBoundsMax() const { return m_boundsMax; }

  // --- whole-object operations, mesh by mesh in list order ---
  // Builds the meshes' physics objects; the object matrix becomes identity,
  // since the physics objects carry the placement from then on.
  void RecreatePhysics(BPhysis* world);
  void SyncWithPhysics(bool thresholded = false);
  void ReleasePhysics();
  // Normals (shared 1: coincident vertices share one), then tangents.
  void ComputeNormals(int32_t shared);
  void Scale(float factor);

  // --- drawing ---
  // Draws the meshes in draw order with the object matrix before the
  // current world matrix. While the object manager has a draw list the
  // order is left as it is: the list sorts on its own.
  void Render();
  // True when a is drawn before b: lower z-order, then opaque before
  // transparent, then the lower shader address.
  static bool CompareMeshes(const cMesh* a, const cMesh* b);

 private:
  // The mesh list's last mesh; null when empty.
  cMesh* LastMesh() const;
  void AppendMesh(cMesh* mesh);
  void DeleteMeshes();
  // Widens the bounds by a mesh's local box; the first one sets them.
  void MergeBounds(cMesh* mesh, bool first);

  cMesh* m_firstMesh = nullptr;
  cMeshBone* m_meshBone = nullptr;                          // owned
  cObjectOptimization* m_optimization = nullptr;            // the batcher that made the entry
  cVertexBuffer* m_sharedBuffers[kSharedBufferSlots] = {};  // owned
  int32_t m_lastSharedBuffer = -1;
  MATRIX4 m_matrix;
  std::unordered_map<std::string, cMesh*> m_meshIndex;
  std::vector<cMesh*> m_drawOrder;
  VECTOR3 m_boundsMin{0, 0, 0};
  VECTOR3 m_boundsMax{0, 0, 0};
};

// The box of every vertex of the object's meshes, each position taken through
// the 3 x 3 part of m (as it stands when m is null): minimum x, y, z, then
// maximum; the empty box (1e16 / -1e16) when there is no vertex.
void ObjectVertexBounds(cObjectEntry* object, const MATRIX4* m, float box[6]);

}  // namespace zqv
