// The minigame's directional shadow map: one off-screen target set up for
// shadow lookups, a light with its projection parameters, the light's
// view-projection and the biased texture matrix the world shaders read, a
// pass bracket and the mesh binders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/matrix.h"
#include "math/vector.h"
#include "minigame/render/shadow_geometry.h"

namespace zqv {

class cManCamera;
class cMesh;
class cObjectEntry;
class cRenderTarget;
class cShader;
class cTexture;
class cXD3D;
struct cCameraState;

class cShadowMap {
 public:
  // name null: "shadowMap". Kind 0 makes a colour texture only, any other
  // kind colour and depth; only kind 1 hands the depth texture out.
  cShadowMap(int32_t width, int32_t height, const char* name, int32_t kind);
  ~cShadowMap();
  cShadowMap(const cShadowMap&) = delete;
  cShadowMap& operator=(const cShadowMap&) = delete;

  // Gives the target back to its manager; a second call does nothing.
  void release();

  void setLight(float px, float py, float pz, float tx, float ty, float tz);
  void setOrthoSize(float size) { orthoSize = size; }
  void setDepthRange(float nearValue, float farValue) {
    nearZ = nearValue;
    farZ = farValue;
  }
  void setMode(int32_t value) { mode = value; }

  // The light view-projection of the current mode into result (a mode
  // without a set-up leaves it as given), then textureMatrix = result x bias.
  float* computeMatrix(float* result);
  // "shadowMVP", "shadowLightDir" and "shadowLight"; a missing variable is
  // skipped, a null shader ignored.
  void applyUniforms(cShader* shader) const;
  static void applyLightUniforms(cShader* shader, float px, float py, float pz, float tx, float ty, float tz);

  cTexture* getTexture() const;
  cTexture* getColorTexture() const;
  cTexture* getDepthTexture() const;
  void bindToObject(cObjectEntry* object, int32_t slot) const;
  void bindToMesh(cMesh* mesh, int32_t slot) const;
  void drawDebugQuad() const;

  void beginPass();
  void endPass(int32_t restore);

  void clearBounds() { bounds.clear(); }
  const std::vector<sShadowBox>& getBounds() const { return bounds; }
  // The view-space boxes of the visible meshes the camera frustum holds or
  // cuts (cut boxes split into octants, at most twice).
  void collectObjectBounds(cObjectEntry* object);
  void collectMeshBounds(cMesh* mesh);
  void subdivideBounds(const sShadowFrustum& frustum, const sShadowBox& box, int32_t depth, const MATRIX4& view);

  int32_t kind;
  cManCamera* camera = nullptr;
  cXD3D* device = nullptr;
  std::unique_ptr<cCameraState> savedCamera;
  cRenderTarget* previousTarget = nullptr;
  cRenderTarget* target = nullptr;  // owned by the render-target manager
  MATRIX4 textureMatrix;
  VECTOR3 lightPosition{0, 0, 0};
  VECTOR3 lightTarget{0, 0, 0};
  float orthoSize = 6.0f;
  float nearZ = 0.0f;
  float farZ = 10.0f;
  int32_t mode = 0;
  std::vector<sShadowBox> bounds;
  float width;
  float height;
};

// Mode 4: the light looks from its position at its target through an
// orthographic volume of orthoSize x orthoSize between nearZ and farZ.
float* shadowSetupFixedOrtho(float* result, const cShadowMap& map);
// Mode 0: an orthographic light volume fitted to the view-space boxes.
float* shadowSetupFittedOrtho(float* result, const cShadowMap& map);
// Mode 1: the light's projection in the post-projective space of a camera
// slid back until far / (far - near) exceeds 1.5.
float* shadowSetupPerspective(float* result, const cShadowMap& map);
// Mode 5: the light's projection in the post-projective space of a fixed
// 60-degree camera around the boxes.
float* shadowSetupPerspective60(float* result, const cShadowMap& map);
// Mode 2: a perspective warp in light space; mode 0 when the light runs
// along the view.
float* shadowSetupLightSpace(float* result, const cShadowMap& map);
// The slide of mode 1 for the boxes' depths (near at least 1, far at most
// 300); both grow by it.
float shadowSlideBack(float& zn, float& zf);
// Mode 3: the camera frustum as a trapezoid in the light's orthographic
// space, warped so the near part gets more of the map; mode 0 when the light
// runs along the view.
float* shadowSetupTrapezoid(float* result, const cShadowMap& map);
// Mode 3's projection centre distance beyond the near edge for a trapezoid
// of length lambda (focus at 0.52 of it).
float shadowTrapezoidFocus(float lambda);
// Mode 3 moves a light-space depth range starting at 0 or less forward to
// start at 1; returns the move.
float shadowTrapezoidDepthShift(float& zmin, float& zmax);
// Mode 6: a trapezoid in the light's view plane from the camera's eye and
// target and the boxes' depth range.
float* shadowSetupCameraTrapezoid(float* result, const cShadowMap& map);
// Mode 6's camera view: four far points (at zmax; +R+U, -R+U, +R-U, -R-U)
// then four near ones (at zmin), spread by tan(aspect x 30 degrees).
void shadowCameraTrapezoidPoints(VECTOR3 points[8], const VECTOR3& eye, const VECTOR3& forward, const VECTOR3& right,
                                 const VECTOR3& up, float zmin, float zmax, float aspect);
// Mode 6's far edge: the line through edge along perp met by the rays from
// apex through the far points; the hits with the smallest and largest offset
// along perp (the origin when every ray misses).
void shadowTrapezoidFarEdge(VECTOR3* hMin, VECTOR3* hMax, const VECTOR3& edge, const VECTOR3& perp, const VECTOR3& apex,
                            const VECTOR3 far[4]);

}  // namespace zqv
