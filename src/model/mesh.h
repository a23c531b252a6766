// One drawable piece of a model: a vertex and an index buffer behind a draw
// buffer, its render state block, placement matrices, a local and a world
// box, and a link to a physics object.
//
// Matrices are row-vector MATRIX4s (translation in the fourth row; in A x B
// the transform A applies first). The render settings live in the block and
// are written with atomic exchanges; matrices, boxes and buffer pointers are
// plain data: a loading thread builds a mesh completely before it is drawn.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kernel/locks.h"
#include "math/matrix.h"
#include "math/vector.h"
#include "model/bounding_box.h"
#include "model/mesh_physics.h"
#include "model/render_state.h"

namespace zqv {

class cDrawBuffer;
class cIndexBuffer;
class cObjectEntry;
class cShader;
class cTexture;
class cVertexBuffer;
struct sAtlasItem;
struct sBoneWeights;

class cMesh {
 public:
  cMesh(cObjectEntry* parent, int32_t meshIndex);
  // Its own block (with its own references) and its own copy of the source's
  // geometry; no physics object, name or skin weights.
  cMesh(const cMesh& source);
  ~cMesh();
  cMesh& operator=(const cMesh&) = delete;

  // printf-style with one integer, at ERROR under "cMesh".
  static void LogError(const char* format, int32_t value);

  // --- render state (the mesh's own block) ---
  void SetTexture(uint32_t slot, cTexture* texture) { RenderState->SetTexture(slot, texture); }
  // Null for a slot outside 0 to 7.
  cTexture* GetTexture(uint32_t slot) const;
  void SetAtlasTexture(uint32_t slot, const sAtlasItem* item) { RenderState->SetAtlasTexture(slot, item); }
  void SetShader(cShader* shader) { RenderState->SetShader(shader); }
  cShader* GetShader() const { return RenderState->Shader; }
  void SetMatrix(const MATRIX4& matrix);
  void GetMatrix(MATRIX4* out) const { *out = RenderState->ModelMatrix; }
  MATRIX4* GetMatrixPtr() { return &RenderState->ModelMatrix; }
  void ResetMatrix();

  // --- placement ---
  void SetLocalMatrix(const MATRIX4& matrix);
  void GetLocalMatrix(MATRIX4* out) const { *out = LocalMatrix; }
  void SetBaseMatrix(const MATRIX4& matrix);
  void GetBaseMatrix(MATRIX4* out) const { *out = BaseMatrix; }
  void GetBaseInverse(MATRIX4* out) const { *out = BaseInverse; }
  // The base matrix or its inverse without translation.
  void GetBaseRotation(MATRIX4* out) const;
  void GetBaseInverseRotation(MATRIX4* out) const;
  VECTOR3 GetBasePosition() const { return {BaseMatrix.m[12], BaseMatrix.m[13], BaseMatrix.m[14]}; }
  // Local, model and base matrix to identity; the bounds stay as they are.
  void ResetPlacement();
  void SetExtraMatrix(const MATRIX4& matrix) { ExtraMatrix = matrix; }
  // Model matrix = base inverse rotation x rotation x base rotation x local x
  // placement: the rotation turns the mesh in its own base orientation.
  void SetPivotTransform(const MATRIX4& placement, const MATRIX4& rotation);

  // The drawing matrix for a transform mode (a block's TransformMode), from
  // the parent matrix (the camera's world matrix when null) and the model
  // matrix (the mesh's own when null):
  //   1: L x M x P; 2: M x P x L; 3: M x P x L x L^-1 x L; 4: M x L x L^-1 x L x P;
  //   other (0, -1): M x P.
  void ComposeMatrix(int32_t mode, MATRIX4* out, const MATRIX4* parent, const MATRIX4* model) const;

  // --- drawing ---
  // RenderWith the mesh's own block.
  void Render();
  // Draws with block: nothing without a draw buffer, or when the block is
  // invisible or drawn by a batch; queued instead while the object manager
  // has a draw list; not drawn when the shader samples a stage the block
  // cannot feed (with "texdebug": "xerror" stands in). Device states set
  // here stay set.
  void RenderWith(sMeshRenderState* block);
  // The vertex normals as white lines with the current transforms, through
  // the object manager's shared line batch (none: nothing drawn).
  void DrawNormals();

  // --- buffers and links ---
  // Takes the draw buffer and its two buffers; the previous ones are not
  // released.
  void SetBuffers(cDrawBuffer* drawBuffer);
  cDrawBuffer* GetBuffers() const { return DrawBuffer; }
  void ReleaseBuffers();
  // Deletes the index buffer and the vertex buffer unless shared lists it.
  void ReleaseSharedBuffers(const std::vector<cVertexBuffer*>& shared);
  cVertexBuffer* GetVertexBuffer() const { return VertexBuffer; }
  cIndexBuffer* GetIndexBuffer() const { return IndexBuffer; }
  cVertexBuffer* GetVertexBufferAnimation() const { return SkinnedVertexBuffer; }
  cObjectEntry* GetParent() const { return Parent; }
  void SetParent(cObjectEntry* parent) { Parent = parent; }
  std::string GetName() const { return Name; }
  // A new record of weightCount zero weights under the bone's name; a record
  // already there is deleted.
  sBoneWeights* AddSkinWeights(const std::string& bone, int32_t weightCount);
  // Null when the bone has none.
  sBoneWeights* GetSkinWeights(const std::string& bone);

  // --- bounds ---
  // The local box of the vertices the indices reference.
  void ComputeBoundingBox();
  void SetLocalBoundingBox(const sBoundingBox& box);
  void ResetLocalBounds();
  void GrowLocalBounds(const sBoundingBox& box);
  void MergeBoundsOf(cMesh* other);
  // When dirty: the world box = the local box through ComposeMatrix with the
  // parent object's matrix. A change of the parent's matrix alone does not
  // make it dirty.
  void UpdateBounds();
  // The world box, or the local box through the local matrix.
  sBoundingBox GetBoundingBox(bool world);
  void TransformLocalBounds(const MATRIX4& matrix) { LocalBounds.Transform(matrix); }
  VECTOR3 GetLocalCenter() { return LocalBounds.GetCenter(); }
  void GetLocalMinMax(VECTOR3* minimum, VECTOR3* maximum) const;
  // Of the local box through the local matrix, after UpdateBounds.
  VECTOR3 GetCenter();
  void GetMinMax(VECTOR3* minimum, VECTOR3* maximum);
  VECTOR3 GetBoxSize();
  float GetDiagonal();

  // --- physics link ---
  // Builds the physics object the settings ask for in world.
  void RecreatePhysics(BPhysis* world);
  // Copies the physics transform into the model matrix; thresholded copies
  // only rotations and moves above small limits.
  void SyncWithPhysics(bool thresholded);
  void ReleasePhysics();
  void NotifyPhysics();
  BPhysis_Object* GetPhysics() const { return PhysicsObject; }
  // Neither deletes the old object nor changes the transform mode.
  void SetPhysics(BPhysis_Object* object) { PhysicsObject = object; }

  // --- geometry: every operation refuses, changing nothing, when a lock it
  // needs is refused ---
  // Positions and the local translation scaled; local box recomputed.
  void ScaleVertices(float factor);
  // Positions through the matrix; local box recomputed.
  void TransformVertices(const MATRIX4& matrix);
  // shared 1: coincident vertices (closer than 0.01) share one normal.
  void ComputeNormals(int32_t shared);
  void ComputeTangents();
  // One vertex per index.
  void Unweld();
  // Welds equal vertices, then runs the index buffer's passes.
  void Optimize(float weldDistance);

  // --- editing tools ---
  // Triangles in ascending order of their lowest corner along the direction.
  void SortTriangles(float x, float y, float z);
  // Adds the other mesh's geometry, placed by both local matrices; false
  // (nothing changed) when the buffers cannot grow or be locked.
  bool Append(cMesh* other);
  // A new draw buffer over two new buffers holding the part of the mesh
  // inside the box; the caller owns all three. Null when the mesh cannot be
  // read.
  cDrawBuffer* CropToBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);

  // Members, in the record's order.
  cXCriticalSection MeshLock;  // for the owner; no operation here takes it
  cObjectEntry* Parent = nullptr;
  sMeshRenderState* RenderState = nullptr;        // owned
  sMeshRenderState* ActiveRenderState = nullptr;  // the block being drawn
  BPhysis_Object* PhysicsObject = nullptr;        // owned
  uint8_t Flag = 0;
  MATRIX4 ExtraMatrix;
  MATRIX4 BaseMatrix;
  MATRIX4 BaseInverse;
  MATRIX4 LocalMatrix;
  MATRIX4 BakedMatrix;  // applied to the vertex data at load
  MATRIX4 BakedInverse;
  MATRIX4 FileMatrix;  // extra per-mesh matrix of version 4 model files
  MATRIX4 FileInverse;
  cVertexBuffer* SkinnedVertexBuffer = nullptr;      // owned
  cVertexBuffer* VertexBuffer = nullptr;             // owned
  cIndexBuffer* IndexBuffer = nullptr;               // owned
  std::map<std::string, sBoneWeights*> SkinWeights;  // owned records
  sBoundingBox LocalBounds;
  sBoundingBox WorldBounds;
  uint8_t BoundsDirty = 1;
  cDrawBuffer* DrawBuffer = nullptr;  // owned; a mesh without one is never drawn
  sMeshSettings l_pPhySettings;
  int32_t FirstVertex = 0;
  int32_t VertexCount = 0;
  int32_t IndexCount = 0;
  int32_t FileVersion = 1;
  std::string FollowMesh;    // the mesh followed in physics mode 6
  std::string FollowObject;  // its object; empty: this mesh's own
  std::string ShaderName;
  std::string Name;
  std::string SecondName;  // the creator's own second name (a VR part: its render model)
  cMesh* Next = nullptr;

 private:
  // Gives the draw buffer new buffers, deletes the old ones and refreshes
  // the cached pointers and counts.
  void ReplaceBuffers(cVertexBuffer* vertexBuffer, cIndexBuffer* indexBuffer);
  // The counts and pointers cached from the buffers.
  void RefreshCounts();
};

}  // namespace zqv
