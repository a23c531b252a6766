// What the table's set-up passes share (their lists, rotation and counters
// are the table's `setupPasses`), and the parts of the passes that decide
// what is drawn (kept apart from the
// drawing so they can be checked without a device). Internal to the table
// area.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "math/vector.h"
#include "table/table_parts.h"

namespace zqv {

class cDrawQueryList;
class cManObject;
class cMesh;
class cXKernel;
class cXTimer;
class iMeshDrawList;
class cObjectEntry;
class cRivovidTable;
struct sParticleDesc;

// Starts the profiler timer of that name for the scope.
class cScopedSetupTimer {
 public:
  cScopedSetupTimer(cXKernel* kernel, const char* name);
  ~cScopedSetupTimer();
  cScopedSetupTimer(const cScopedSetupTimer&) = delete;
  cScopedSetupTimer& operator=(const cScopedSetupTimer&) = delete;

 private:
  cXTimer* m_timer;
};

// Draws go into the list while one of these lives; then the object
// manager's list is the one it had before.
class cCaptureInto {
 public:
  cCaptureInto(cXKernel* kernel, iMeshDrawList* list);
  ~cCaptureInto();
  cCaptureInto(const cCaptureInto&) = delete;
  cCaptureInto& operator=(const cCaptureInto&) = delete;

 private:
  cManObject* m_objects;
  iMeshDrawList* m_before = nullptr;
};

// One lamp sprite of the ball light map: the texture ("fire_light" for big
// lamps, "color" through "ball_cubetex" for plain lamps) centred at (u, v)
// of the playfield seen from above.
struct sBallLightQuad {
  int32_t device = 0;  // 21 big lamp, 19 plain lamp
  float u = 0.0f, v = 0.0f;
  float scale = 1.0f;
  uint32_t colour = 0;  // 0xAABBGGRR
};
std::vector<sBallLightQuad> BallLightQuads(const cRivovidTable& table);

// Half the sum of the x of "kar01" and "kar02" of the object "flipper"
// (0 without it), in double as the preview places its ball.
double FlipperMidX();
// Where the cube map is taken from: the first ball (the flippers on
// options page 1), raised by 0.2 on every axis.
VECTOR3 CubeMapCentre(const cRivovidTable& table);
// The models of batchObjects the cube map shows.
bool DrawnInCubeMap(const cRivovidTable& table, const cObjectEntry* object);

// The mesh drawn with a copy of its block that no batch skips (the velocity
// pass and the mirrors draw batched meshes by themselves); null: nothing.
void DrawUnbatched(cMesh* mesh);

// One falling rain drop or snow flake of the window, from four (six for
// snow) fresh numbers of the process-wide generator.
sParticleDesc WeatherParticle(bool snow);
// The weather window's scene: the sky and the cabinet, then rain drops or
// (snow) flakes, a burst added while the window holds fewer than its cap.
void DrawWeatherWindow(cRivovidTable& table, bool snow);
// Live particles the window keeps falling at most before it stops adding.
inline constexpr int32_t kRainCap = 160;
inline constexpr int32_t kSnowCap = 800;
inline constexpr int32_t kWeatherBurst = 10;

}  // namespace zqv
