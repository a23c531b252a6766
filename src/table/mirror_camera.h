// The camera every mirror image of the table is drawn with: the current view
// with a mirror applied before it, the projection's near plane moved onto the
// mirror so nothing behind the mirror shows, culling off, and in VR the same
// for both eyes through the VR layer's override sets. Internal to the table
// area.
#pragma once

#include <cstdint>

#include "math/matrix.h"

namespace zqv {

class cObjectEntry;
class cXKernel;
class iVRDevice;

// One eye as a mirror image used it: the view and projection before the
// mirror and the two it was drawn with.
struct sMirrorEye {
  MATRIX4 view{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  MATRIX4 projection{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  MATRIX4 mirroredView{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  MATRIX4 mirroredProjection{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  VECTOR3 eyePosition{0, 0, 0};  // a VR eye's live position; not set on the desktop
};

// The mirrored view mirror x view and, unless keepProjection, the projection
// clipped at the plane (point, normal) as the mirrored view sees it; flip
// for the desktop's vertically flipped targets.
sMirrorEye MirrorEyeMatrices(const MATRIX4& view, const MATRIX4& projection, const MATRIX4& mirror,
                             const VECTOR3& point, const VECTOR3& normal, bool flip, bool keepProjection);
// The playfield's mirror: y -> 2 height - y.
MATRIX4 PlayfieldMirror(float height);
// The sky's fixed camera change T x R: tilted by -6 degrees about x, y
// negated, moved by (0, -260, 10).
MATRIX4 SkyTilt();

// The VR layer while render state 28 is up, else null.
iVRDevice* MirrorVRLayer(cXKernel* kernel);

// Culling off for the scope (render state 15 saved and queued back).
class cMirrorCulling {
 public:
  explicit cMirrorCulling(cXKernel* kernel);
  ~cMirrorCulling();
  cMirrorCulling(const cMirrorCulling&) = delete;
  cMirrorCulling& operator=(const cMirrorCulling&) = delete;

 private:
  cXKernel* m_kernel;
  int32_t m_saved = 0;
};

// A copy of the camera level for the scope (keeping the screen rotation);
// at its end the level is popped and, in VR, both override flags cleared.
class cMirrorCameraLevel {
 public:
  explicit cMirrorCameraLevel(cXKernel* kernel);
  ~cMirrorCameraLevel();
  cMirrorCameraLevel(const cMirrorCameraLevel&) = delete;
  cMirrorCameraLevel& operator=(const cMirrorCameraLevel&) = delete;

 private:
  cXKernel* m_kernel;
  bool m_pushed = false;
};

// How the desktop projection is treated.
enum class eMirrorProjection { kOblique, kKeep };

// Puts the mirror into the current camera level (desktop) or the VR eyes'
// override sets (each eye from its live matrices, oblique without flip);
// eyes receives what each eye used (desktop: eye 0 only). False when there
// is no camera to mirror.
bool ApplyMirrorCamera(cXKernel* kernel, const MATRIX4& mirror, const VECTOR3& point, const VECTOR3& normal,
                       eMirrorProjection desktop, sMirrorEye eyes[2]);

// The glass's mirror: the world centre of its first mesh and the normal of
// that mesh's first triangle (unnormalised when degenerate; zero when the
// buffers cannot be read or the triangle names no vertex of them).
void GlassMirrorPlane(cObjectEntry* glass, VECTOR3* point, VECTOR3* normal);

// The whole mirror camera for a scope: culling off, a camera copy, and the
// mirror across (point, normal) put in; everything given back at its end.
class cMirrorScope {
 public:
  cMirrorScope(cXKernel* kernel, const MATRIX4& mirror, const VECTOR3& point, const VECTOR3& normal,
               eMirrorProjection desktop)
      : m_culling(kernel), m_level(kernel) {
    applied = ApplyMirrorCamera(kernel, mirror, point, normal, desktop, eyes);
  }
  // The reflection across the plane.
  static MATRIX4 Reflection(const VECTOR3& point, const VECTOR3& normal) {
    MATRIX4 m;
    XMatrixReflect(&m, point, normal);
    return m;
  }

  sMirrorEye eyes[2];
  bool applied = false;

 private:
  cMirrorCulling m_culling;
  cMirrorCameraLevel m_level;
};

// True for a normal with any non-zero component: an exactly zero one gives
// no mirror and the image is skipped.
inline bool HasMirrorNormal(const VECTOR3& n) { return n.x != 0.0f || n.y != 0.0f || n.z != 0.0f; }

}  // namespace zqv
