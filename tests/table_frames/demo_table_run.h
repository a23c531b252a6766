// The demo table played by a fixed input script on a kernel of its own, so
// that two of them can live in one process: a game started at once, as the
// direct start's new game starts it, the plunger, both flippers and two
// nudges held at fixed frames and sent as the play screen sends held keys,
// the frames stepped as the play screen's logic phase steps them with a
// fixed frame time, the script's seed and the process' random seed fixed. The clock is never stepped
// (its countdowns stand still), so nothing depends on the time a run takes.
//
// The physics step a frame posts starts only once the frame's main-thread
// part has ended: the step runs the world's task list after the world, and
// the frame queues its ball wake-ups after posting the step, so letting
// them overlap would make the step that takes the wake-ups a matter of
// timing.
//
// Each run has a kernel of its own. The script's expansions and the
// drawing's lookups read the process kernel, and the script's kicks and the
// lamps' flicker draw from the process' random generator, so a run makes
// its components the process kernel's and its own seed the generator's
// while it loads and while its frame and its physics step run; it takes
// over only once the other run's step has ended.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "dmd/dmd.h"
#include "gfx/camera_manager.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "kernel/thread_pool.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/dat_object.h"
#include "model/model_reader.h"
#include "model/object_manager.h"
#include "script/event_base.h"
#include "script/lamps.h"
#include "script/script_links.h"
#include "support/load_on_worker.h"
#include "support/package_mount.h"
#include "support/state_hash.h"
#include "table/table.h"
#include "table/table_display.h"
#include "table/table_frame.h"
#include "tablephy/mesh_link.h"
#include "tablephy/xphysics_shapes.h"

namespace zqv::framestest {

inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr int32_t kFrames = 1200;
inline constexpr int64_t kScriptSeed = 0x5EED1234;
inline constexpr uint32_t kRandomSeed = 20240611;

// An action sent every frame from first to last, as a held key is sent.
struct sHeldAction {
  int32_t first, last;
  int32_t action;
};
// The plunger pulled and let go, the flippers alone and together and two
// nudges (forward, then left) with the first ball; the second ball pulled
// harder and caught by both flippers; the third pulled less.
inline constexpr sHeldAction kInputScript[] = {
    {40, 85, 0},   {200, 212, 1},   {260, 275, 2},   {330, 380, 1},   {330, 380, 2},   {400, 400, 16},  {420, 440, 1},
    {430, 445, 2}, {500, 500, 18},  {600, 660, 0},   {752, 768, 1},   {752, 768, 2},   {850, 900, 1},   {880, 930, 2},
    {940, 965, 0}, {1040, 1052, 1}, {1060, 1075, 2}, {1090, 1100, 1}, {1090, 1100, 2}, {1120, 1130, 2}, {1150, 1160, 1},
};

// What every run shares for its scope: the packed content mounted, the
// model reader, the table's physics objects and the script's services.
struct sDemoContent {
  sDemoContent() : package(ZQV_CONTENT_PACKAGE) {
    SetModelReader(GetDATModelReader());
    RegisterTablePhysics();
    GetScriptServices() = sScriptServices();
  }
  ~sDemoContent() { SetModelReader(nullptr); }
  testsupport::PackageMount package;
};

class cDemoTableRun {
 public:
  // shift: frames the input script starts late (a run then lasts as many
  // frames longer).
  explicit cDemoTableRun(int32_t shift = 0) : m_shift(shift) {
    kernel.m_variableTable = new cVariableTable();
    kernel.m_clock = new cXClock();
    kernel.m_clock->SetFrameTime(kFrame);
    kernel.m_manTexture = new cManTexture();
    kernel.m_manRenderTarget = new cManRenderTarget(kernel.m_manTexture);
    kernel.m_manObject = new cManObject();
    kernel.m_manCamera = new cManCamera(&kernel);
    table = std::make_unique<cRivovidTable>(&kernel);
  }
  ~cDemoTableRun() {
    table->waitPhysicsIdle();
    Activate();
    table->unload();
    table.reset();
    XThreadTask::RunQueued(true);
    delete kernel.m_manCamera;
    kernel.m_manCamera = nullptr;
    delete kernel.m_manObject;
    kernel.m_manObject = nullptr;
    delete kernel.m_manRenderTarget;
    kernel.m_manRenderTarget = nullptr;
    delete kernel.m_manTexture;
    kernel.m_manTexture = nullptr;
    delete kernel.m_clock;
    kernel.m_clock = nullptr;
    Activate();  // the process kernel is left without components
    ActiveRun() = nullptr;
  }
  cDemoTableRun(const cDemoTableRun&) = delete;
  cDemoTableRun& operator=(const cDemoTableRun&) = delete;

  // The demo loaded on a worker (the calling thread plays the main thread)
  // and its game started; false when the table has no script or ball.
  bool Start() {
    Activate();
    testsupport::RunLoadOnWorker([this] { table->load("demo"); });
    if (table->script == nullptr || table->balls.empty()) return false;
    table->script->getRandomSeed().m_state = kScriptSeed;
    table->waitPhysicsIdle();
    table->resetBalls();
    table->onAction(9, 1);
    table->onAction(9, 0);
    table->onAction(50, 0);
    table->hooks.flipperKeyHook = [this] { SendHeldActions(); };
    return true;
  }

  // One frame of the logic phase: the previous step waited for and what it
  // handed to the main thread run (under the kernel it ran with), the key
  // pass (whose hook sends the held actions), the table's frame and the main
  // thread's queue as the frame's end runs it; the frame's physics step is
  // held until then.
  void Frame() {
    table->waitPhysicsIdle();
    XThreadTask::RunQueued(true);
    Activate();
    auto gate = std::make_shared<sStepGate>();
    GetPhysicsPool().Post([gate] { gate->Wait(); });
    table->onFlipperKey();
    table->update(kFrame);
    XThreadTask::RunQueued(true);
    gate->Open();
    ++frame;
  }
  bool Done() const { return frame >= kFrames + m_shift; }

  // Balls, script variables, lamps and the score, once the last step ended.
  uint64_t Hash() {
    table->waitPhysicsIdle();
    Activate();
    testsupport::StateHash hash;
    for (XPhysis_Ball* ball : table->balls) {
      MATRIX4 matrix;
      ball->getMatrix(matrix);
      hash.Bytes(matrix.m, sizeof(matrix.m));
      VECTOR3 v{0, 0, 0};
      ball->getLinearVelocity(v);
      hash.Vector(v);
      ball->getAngularVelocity(v);
      hash.Vector(v);
    }
    std::map<std::string, std::tuple<int32_t, int64_t, float, std::string>> variables;
    kernel.m_variableTable->ForEach([&](const std::string& name, cVariable& variable) {
      variables[name] = {static_cast<int32_t>(variable.GetType()), variable.GetInt64(), variable.GetFloat(),
                         variable.GetString()};
    });
    for (const auto& [name, value] : variables) {
      hash.Text(name);
      hash.Value(std::get<0>(value));
      hash.Value(std::get<1>(value));
      hash.Value(std::get<2>(value));
      hash.Text(std::get<3>(value));
    }
    if (XMLEventLamps* lamps = table->script->getLamps()) {
      for (int32_t i = 0; i < lamps->getCount(); ++i) {
        const sLampEntry* lamp = lamps->getLamp(i);
        if (lamp == nullptr) continue;
        hash.Value(lamp->status);
        hash.Value(lamp->timer);
        hash.Value(lamp->phase);
        hash.Value(lamp->afterStatus);
        hash.Value(lamp->intensity);
        hash.Value(lamp->timerRunning);
      }
    }
    hash.Value(Score());
    return hash.Get();
  }

  // The display's total; -1 without a display.
  int64_t Score() {
    auto* display = dynamic_cast<cTableDisplay*>(table->dmd);
    return display != nullptr && display->GetDisplay() != nullptr ? display->GetDisplay()->GetBallScore(0) : -1;
  }
  int32_t Int(const char* name) { return kernel.m_variableTable->Get(name)->GetInt(); }

  cXKernel kernel;
  std::unique_ptr<cRivovidTable> table;
  int32_t frame = 0;
  // The held actions sent; a test may set its own before Start.
  std::vector<sHeldAction> input{std::begin(kInputScript), std::end(kInputScript)};

 private:
  // Holds the physics worker until opened; the step posted behind it waits.
  struct sStepGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void Wait() {
      std::unique_lock<std::mutex> lock(mutex);
      opened.wait(lock, [this] { return open; });
    }
    void Open() {
      std::lock_guard<std::mutex> lock(mutex);
      open = true;
      opened.notify_all();
    }
  };

  int32_t m_shift;
  uint32_t m_randomSeed = kRandomSeed;

  static cDemoTableRun*& ActiveRun() {
    static cDemoTableRun* active = nullptr;
    return active;
  }

  // This run's components become the process kernel's, its seed the
  // generator's (the run before keeps where its own had got to), once the
  // run before has no step running.
  void Activate() {
    cDemoTableRun*& active = ActiveRun();
    if (active != this) {
      if (active != nullptr) {
        WaitPhysicsStatus(active->table->physicsHandover.Status(),
                          [](const EPHY_STATUS& status) { return status == EPHY_STATUS_FINISHED; });
        active->m_randomSeed = GetRandomSeed();
      }
      SetRandomSeed(m_randomSeed);
      active = this;
    }
    cXKernel* process = GetKernel();
    process->m_variableTable = kernel.m_variableTable;
    process->m_clock = kernel.m_clock;
    process->m_manTexture = kernel.m_manTexture;
    process->m_manRenderTarget = kernel.m_manRenderTarget;
    process->m_manObject = kernel.m_manObject;
    process->m_manCamera = kernel.m_manCamera;
  }

  void SendHeldActions() {
    for (const sHeldAction& held : input) {
      const int32_t at = frame - m_shift;
      if (at >= held.first && at <= held.last) table->onAction(held.action, 1);
    }
  }
};

}  // namespace zqv::framestest
