// The lightmap baker: bakes the light of the edited table on the graphics
// card while the table editor runs. Every placed light becomes six jittered,
// soft-shadowed cube lights plus one bounce of scattered light, written as
// "lightmap%02d.tga" into the save folder; then an ambient-occlusion map seen
// from 256 directions lands in "rtg_ligmap", which the edited objects show.
// The editor screen keeps one for the process; main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/editor_base_tools.h"
#include "gfx/shader.h"
#include "math/vector.h"
#include "util/guarded_arrays.h"

namespace zqv {

class cEditor;
class cMesh;
struct GFXVertexBuffer;
// The scatter pass's source grid (lightmap_gen.cpp).
struct sScatterGrid;

class cLightmapGen : public iXShaderCallback, public editorBaseTools {
 public:
  // The edited table's object (the file of the library's "rivovid" entry).
  static constexpr const char* kTableObject = "editor_table";

  cLightmapGen();

  // The baker draws nothing when the editor changes.
  void onChanged(void*) override {}
  // "twoside" of the drawing shader: 1 while the mesh being drawn is a
  // partial occluder, else 0.
  void setShaderUniforms(cShader* shader) override;

  // Targets and shaders of a bake of edge max(requested / 256, 1) x 256.
  void setup(int32_t requestedSize);
  // Releases every target but "rtg_ligmap", which keeps the last result.
  void releaseTargets();
  // "rtg_ligmap" cleared to grey when it exists.
  void clearLightmapTarget();
  // The bake driver over the editor's scene.
  void generate(cEditor* scene, bool occlusionOnly);
  // The whole bake request: set-up, the placed lights, the receiving
  // objects, the bake and the release of the targets.
  void bakeRequest(cEditor* scene, int32_t requestedSize, bool occlusionOnly);

  // The texture drawn over the whole target through "ligmap3".
  void copyTarget(const char* target, const char* texture, int32_t mirror);

  // --- the passes ---
  void renderCubeLight(VECTOR3 position, VECTOR3 colour, float range, int32_t sample, const char* accumulationTarget);
  void renderPointLights();
  void drawScattered();
  // drawScattered's steps: a mesh's emitting triangles, the samples over
  // one of them, one sample's source unless its cell has one.
  void scatterFromMesh(cMesh* mesh, sScatterGrid& grid);
  void scatterFromTriangle(const VECTOR3 (&a)[3], const GFXVertexBuffer* const (&corner)[3], const VECTOR3& n,
                           sScatterGrid& grid);
  void addScatterSource(const VECTOR3& point, const VECTOR3& n, int32_t x, int32_t y, sScatterGrid& grid);
  void renderOcclusion();
  void smooth(const char* target, const char* texture, int32_t passes, int32_t flip);
  void composeLightmap();

  // --- members, in order ---
  const char* tableObjectName = nullptr;
  VECTOR3 texelSize{0, 0, 0};
  VECTOR3 smallTexelSize{0, 0, 0};
  VECTOR3 up{0, 0, 0};
  int32_t size = 0;
  int32_t smallSize = 0;
  int32_t clearAccumulation = 0;
  int32_t vplCount = 0;
  VECTOR3 centre{0, 0, 0};
  qvector<int32_t> occluderPercent;
  qvector<const char*> occluderName;
  qvector<VECTOR3> lightPositions;
  qvector<VECTOR3> lightColours;
  qvector<float> lightRanges;
  float burnoutFactor = 0.0f;
  int32_t fullSizeShadow = 0;
  int32_t perLightOutput = 1;
  qvector<VECTOR3> vplPositions;
  qvector<VECTOR3> vplNormals;
  qvector<VECTOR3> vplColours;
  float sideDivisor = 0.0f;
  cEditor* editor = nullptr;
  std::vector<std::string> objectNames;
  qvector<VECTOR3> lights;
  // Lightmap files the last bake put in the save folder.
  int32_t filesWritten = 0;

 private:
  // A render target by name made current (false when it is missing).
  bool bindTarget(const char* name);
  void clearTarget(float r, float g, float b, float a);
  void depthTest(bool on);
  // Slot 1 of every mesh of the receiving objects (null empties it).
  void setReceiverTexture(const char* texture);
  // The scene drawn with the shader forced on every mesh.
  void drawSceneWith(const char* shader);
  void setMatrix(const char* shader, const MATRIX4& matrix);
  // The partial occluders shown or hidden by one random draw each.
  void drawOccluders();
};

// The vertical field of view of the occlusion views, in degrees: from 500
// units it holds the whole 70 x 160 table area.
inline constexpr float kOcclusionFieldOfView = 25.0f;

}  // namespace zqv
