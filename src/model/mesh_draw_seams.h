// What mesh drawing needs of areas built on top of this one: the draw list
// a render pass collects meshes into (scene effects) and the line batch the
// normals debug view draws with (2D drawing). Those areas implement the
// interfaces and register them; without them a mesh draws at once and shows
// no normals.
#pragma once

#include <cstdint>
#include <memory>

namespace zqv {

class cMesh;
class cXKernel;

// A render pass's draw list. While the object manager has one active, a mesh
// asked to draw queues itself here instead (with no entry callback).
class iMeshDrawList {
 public:
  virtual ~iMeshDrawList() = default;
  virtual void AddMesh(cMesh* mesh) = 0;
};

// A batch of coloured lines.
class iMeshLineBatch {
 public:
  virtual ~iMeshLineBatch() = default;
  // colour is 0xAABBGGRR; a full batch ignores the line.
  virtual void AddLine(const float from[3], const float to[3], uint32_t colour) = 0;
  // Draws the queued lines with the current transforms; they stay queued.
  virtual void DrawQueued() = 0;
  virtual void Clear() = 0;
};

// Makes the line batch the normals view shares; the object manager keeps it.
using MeshLineBatchMaker = std::unique_ptr<iMeshLineBatch> (*)(cXKernel* kernel);

// Null until the 2D drawing area registers one.
MeshLineBatchMaker GetMeshLineBatchMaker();
void SetMeshLineBatchMaker(MeshLineBatchMaker maker);

}  // namespace zqv
