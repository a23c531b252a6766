// Ray-shadow terrain: a height field cut into segment meshes that share their
// border columns, a world-space copy of every grid point with its normal for
// ground queries, the shadow casters placed on it, and one 64 x 64 shadow
// texture per segment, baked on request into the segment mesh's slot 2.
//
// No lock of its own: the world renderer builds and places under its world
// lock on a worker and bakes on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "math/matrix.h"
#include "math/vector.h"
#include "model/object_entry.h"

namespace zqv {

class cMesh;
class cRenderTarget;
class cTexture;

struct RayShadowCaster {
  cMesh* mesh;     // not owned
  MATRIX4 matrix;  // the world matrix to draw it with
};

class cRayShadow {
 public:
  struct SegmentSize {
    float cols;
    float rows;
  };

  explicit cRayShadow(uint8_t staticFlag);
  ~cRayShadow();
  cRayShadow(const cRayShadow&) = delete;
  cRayShadow& operator=(const cRayShadow&) = delete;

  // heights: width x depth samples, row-major.
  void build(const float* heights, float width, float depth, int32_t segmentColumns,
             const cObjectEntry::TerrainVertexFunction& vertexFunction);
  void addCaster(cMesh* mesh, const MATRIX4& matrix);
  // Every mesh of the loaded model, in list order; nothing when not loaded.
  void addCasterObject(const std::string& objectName, const MATRIX4& matrix);
  const std::vector<std::unique_ptr<RayShadowCaster>>& getCasters() const { return casters; }
  // Ground height at (x, z); 0 outside the grid (normal then untouched).
  float heightAt(float x, float y, float z, VECTOR3* normal) const;
  // (x, height, z); the normal is (1, 1, 1) unless the grid answers.
  VECTOR3 groundPoint(float x, float y, float z, VECTOR3* normal) const;
  // Bakes segment (int)position now; one outside the segments does nothing.
  void requestBake(float position, float, float, float);
  // Requests are never held back, so there is nothing to drop.
  void clearPending() {}

  void prepare();
  void bakeSegment(int32_t n);
  void createSegmentTarget(int32_t s);
  void createTargetSet(const std::string& name, int32_t width, int32_t height, int32_t mode);
  void releaseTargetSet(const std::string& name);
  int32_t segmentCount() const { return static_cast<int32_t>(segmentMeshes.size()); }
  // The first global column of segment s.
  int32_t segmentStart(int32_t s) const;

  float width = 0.0f;
  float depth = 0.0f;
  std::vector<VECTOR3> positions;
  std::vector<VECTOR3> normals;
  int32_t gridCount = 0;
  cObjectEntry* object = nullptr;  // registered in the object manager
  std::vector<cTexture*> segmentTextures;
  std::vector<cRenderTarget*> segmentTargets;
  std::vector<SegmentSize> segmentSizes;
  // One entry per segment, empty until its target is made: any bake order
  // finds its own segment's target.
  std::vector<std::string> targetNames;
  std::vector<cMesh*> segmentMeshes;
  std::vector<std::unique_ptr<RayShadowCaster>> casters;
  VECTOR3 spacing{1.0f, 1.0f, 1.0f};
  VECTOR3 objectOffset{0.0f, 0.0f, 0.0f};
  uint8_t staticFlag;
  uint8_t lazyTargets = 0;
  float originX = 0.0f;
  // Names the stage file blocks; kept, nothing reads them yet.
  std::set<std::string> blockList;
  // Per segment (15 units of x), 1 once it is baked; the world frame's
  // terrain shade reads it.
  std::vector<int32_t> columnFlags;

 private:
  std::string segmentTextureName(int32_t s) const;
  // The light's fixed view over the segment starting at baseX.
  MATRIX4 lightViewOver(float baseX) const;
  // The bake's first pass: the light-view depth of segment n, its
  // neighbours and the casters near baseX.
  void drawLightDepth(int32_t n, float baseX, const MATRIX4& lightViewProjection, const MATRIX4& placement);
  // The second: segment n into its own texture, lit where the depth pass
  // sees it.
  void drawSegmentLit(int32_t n, int32_t offset, const MATRIX4& textureMatrix, const MATRIX4& placement);
};

}  // namespace zqv
