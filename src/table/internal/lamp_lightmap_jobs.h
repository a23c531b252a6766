// The load's lamp lightmap jobs on a table: the three renderers made on a
// loader worker, the "ballRender" target, and the ball position map drawn
// into it once the table is on the GPU. It keeps nothing of its own: the
// renderers go to the table's lampLightmaps.
#pragma once

#include <string>

namespace zqv {

class cRivovidTable;

class cTableLampLightmapJobs {
 public:
  explicit cTableLampLightmapJobs(cRivovidTable& table) : table(table) {}

  // "ballRender" on the main thread, then the three lamp lightmap renderers.
  void createLampLightmaps(const std::string& lightmapFolder);
  // The 512 x 512 float colour target "ballRender".
  void createBallRenderTarget();
  // Main thread, once per load: world positions of the lightmapped meshes
  // into "ballRender".
  void drawPositionMap();

 private:
  cRivovidTable& table;
};

}  // namespace zqv
