// The play screen's backglass: the cabinet head drawn into a second window
// (a backglass monitor) at its own rate, 15 a second or 30 for "deluxe"
// tables: the box model's backglass meshes, the score display model, the
// table's own cabinet objects and, for some variants, the table's display in
// a border. It keeps the loop that paces the drawing.
#pragma once

#include <memory>
#include <string>

#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

class c_pinballtable;
class cDMD;
struct cSyncLoop;

class cBackglass {
 public:
  cBackglass();
  ~cBackglass();

  // The backglass camera: eye and target, field of view (degrees, before
  // the extent's height scales it) and aspect, for the table variant, the
  // extent mesh's box (none: the default target, no extent), the view size,
  // "secondaryDisplayFill" and the display overlay.
  struct sBackglassView {
    VECTOR3 eye{0, 0, 0};
    VECTOR3 target{0, 0, 0};
    VECTOR3 extentMin{0, 0, 0};
    VECTOR3 extentMax{0, 0, 0};
    float fieldOfView = 0.0f;
    float aspect = 1.0f;
  };
  static sBackglassView ComputeBackglassView(const std::string& variant, const VECTOR3* boxMin, const VECTOR3* boxMax,
                                             float viewWidth, float viewHeight, bool fill, bool overlay);
  // The deluxe border's centre row, snapped down to a multiple of 64
  // pixels, as a screen unit.
  static float DeluxeBorderY(float viewHeight);
  // Adds the time to the loop; once a whole period has gathered, runs its
  // callback once and keeps only the remainder below one period. True when
  // the callback ran.
  static bool StepSyncLoop(cSyncLoop& loop, float elapsed);

  // The frame's step: "secondaryDisplay" to "menu" while fewer than two
  // windows exist, else the screen's DrawSecondaryDisplay at the rate.
  void Step(c_pinballtable& s);
  // The second window's frame around Render.
  static void DrawSecondWindow(c_pinballtable& s);
  // The cabinet head into the current window and target.
  static void Render(c_pinballtable& s);

 private:
  static void AddDisplayOverlay(c_pinballtable& s, cDMD& display, const std::string& variant, float width,
                                float height);
  // Render's camera: view and projection of the backglass view.
  static MATRIX4 AimCamera(c_pinballtable& s, const sBackglassView& view);
  static void DrawBox(c_pinballtable& s, const MATRIX4& world);
  static void DrawGlass(c_pinballtable& s, const MATRIX4& world);
  static void DrawDmdObject(c_pinballtable& s, const MATRIX4& world);
  static void DrawCabinetObjects(c_pinballtable& s, const MATRIX4& world);

  std::unique_ptr<cSyncLoop> syncLoop;  // made on first use
};

}  // namespace zqv
