// The scenes the mirror chains draw into their first images: the cover
// glass (masked to the glass mesh by the stencil), the backglass, the room
// floor, the three room walls, the playfield and the weather window's sky.
// It keeps nothing of its own: the wall records and the stencil reference
// are the table's.
#pragma once

#include "math/vector.h"

namespace zqv {

class cRivovidTable;

class cTableMirrorScenes {
 public:
  explicit cTableMirrorScenes(cRivovidTable& table) : table(table) {}

  // sceneDrawTasks := the scene callbacks (the table's constructor does it).
  void installSceneDrawTasks();
  // The table mirrored in the cover glass, masked to the glass mesh when the
  // room is shown.
  void drawGlassReflection();
  // The table mirrored in the playfield surface.
  void drawPlayfieldReflection();
  // The wall being refreshed this frame (the rotation's), mirrored across
  // (point, normal); its camera records written.
  void drawWallReflection(const VECTOR3& point, const VECTOR3& normal);

 private:
  // The table and room mirrored in the plane z = 100.
  void drawBackglassReflection();
  // The room mirrored 0.2 above the centre of the floor mesh.
  void drawFloorReflection();
  // The three walls' mirrors one after the other into one image.
  void drawSidewallReflections();
  // The room's sky through a fixed tilted camera.
  void drawSky();

  cRivovidTable& table;
};

}  // namespace zqv
