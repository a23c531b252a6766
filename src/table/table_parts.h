// The small parts of a table's state that its physics hand-over and set-up
// passes keep from one frame to the next. Each table owns its own
// (`cRivovidTable::setupPasses`, the hand-over's status), so two tables in one
// process never share them.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "kernel/sync_loop.h"
#include "math/matrix.h"
#include "math/vector.h"

namespace zqv {

inline constexpr int32_t kReplayTicksPerSecond = 360;
inline constexpr float kReplayTickLength = 1.0f / 360.0f;

enum EPHY_STATUS : int32_t {
  EPHY_STATUS_FINISHED = 0,
  EPHY_STATUS_RUNNING = 1,
};

// The hand-over of the table's physics step: the frame sets it running
// before it posts the step, the step sets it finished; waiters wake on
// every change.
struct sPhysicsStatus {
  std::mutex mutex;
  std::condition_variable changed;
  EPHY_STATUS value = EPHY_STATUS_FINISHED;
};

// Changes the status under its mutex and wakes every waiter.
void SetPhysicsStatus(sPhysicsStatus& status, const std::function<void(EPHY_STATUS&)>& change);
// Blocks, without a time-out, until the predicate holds on the status.
void WaitPhysicsStatus(sPhysicsStatus& status, const std::function<bool(const EPHY_STATUS&)>& ready);
// True while a posted step has not ended. Only the main thread posts, so on
// it a step that is not running now does not start before it posts again.
bool PhysicsStepRunning(sPhysicsStatus& status);

class cDrawQueryList;
class cMesh;

// What the set-up passes keep across frames: among it the scene list (which
// the scene draw reads too) and the side walls' list, made on first use,
// detached from any object manager; the scenes they draw into their chains
// and what the side-wall pass kept of each wall.
struct sSetupPassState {
  // The scenes the set-up passes draw into their chains' first images; an
  // empty task leaves the chain's image as its effects make it.
  struct sSceneDrawTasks {
    std::function<void()> rainWindow, snowWindow, secondWindow;
    std::function<void()> floorReflection, playfieldReflection, glassReflection, backglassReflection;
    std::function<void(cMesh* wall, const VECTOR3& centre, const VECTOR3& size, const VECTOR3& normal)> wallMirror;
    std::function<void()> wallDepth;
  };
  // What the side-wall reflection pass kept of each wall (left, right,
  // third) when it last mirrored it.
  // The matrices are identity until the wall is first mirrored.
  struct sWallReflection {
    static constexpr MATRIX4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    MATRIX4 view[2]{kIdentity, kIdentity};
    VECTOR3 cameraPos[2]{};
    MATRIX4 refProjection[2]{kIdentity, kIdentity};
    MATRIX4 refView[2]{kIdentity, kIdentity};
    MATRIX4 projection[2]{kIdentity, kIdentity};
    VECTOR3 tableOffset{0, 0, 0};  // tableMatrix's translation then
  };

  sSetupPassState();
  ~sSetupPassState();
  sSetupPassState(const sSetupPassState&) = delete;
  sSetupPassState& operator=(const sSetupPassState&) = delete;
  cDrawQueryList* SceneDrawList();
  cDrawQueryList* WallDrawList();

  int32_t wall = 0;                     // the side wall mirrored last: 0 left, 1 right, 2 back
  std::array<VECTOR3, 3> wallCentre{};  // kept when a wall's box is not valid
  std::array<VECTOR3, 3> wallSize{};
  int32_t lightmapCounter = 0;  // frames since the last dynamic light pass
  int32_t rendererBit = 0;      // which secondary renderer this pass skips
  int32_t glassStencilRef = 0;  // 1 to 254 in turn, one per masked glass image
  std::unique_ptr<cDrawQueryList> sceneList;
  std::unique_ptr<cDrawQueryList> wallList;
  sSceneDrawTasks sceneDrawTasks;
  std::array<sWallReflection, 3> wallReflection{};
};

}  // namespace zqv
