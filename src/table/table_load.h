// The table loader: reads a table's start-up description in three passes,
// spreads the file work over a pool of two workers, hands every GPU step to
// the main thread and wires the loaded pieces together.
//
// Threads: `cRivovidTable::load` runs on the play screen's loading worker.
// The loader never touches the graphics context: main-thread work goes
// through XThreadTask::RunOnMainThread(AndWait), and the fade to black is
// handed over with the loading screen through the named signal
// "screenToBlack".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/locks.h"
#include "table/load_jobs.h"

namespace tinyxml2 {
class XMLElement;
}  // namespace tinyxml2

namespace zqv {

class cRivovidTable;
class cObjectEntry;
class cXKernel;
class cTexture;
class cShader;
class iTableFigures;
class iTableParticleWorld;

// Where the loader posts its jobs. The game's pool is a cThreadPool of two
// workers; tests give one that records.
class iTableLoadPool {
 public:
  virtual ~iTableLoadPool() = default;
  // A job with a name and the name of the job it must follow (both may be empty).
  virtual void Post(std::function<void()> job, const std::string& name, const std::string& after) = 0;
  // Returns once no job is ready or running.
  virtual void WaitIdle() = 0;
};

// The bodies of the loader's jobs and main-thread tasks. The table fills the
// ones its own area builds; the areas above it register theirs (display,
// camera, sounds, lamp lightmaps, skins, shaders, uploads). An empty body is
// still posted under its name and does nothing, so the plan keeps its order.
struct sTableLoadJobs {
  using TableJob = std::function<void(cRivovidTable*)>;
  using FolderJob = std::function<void(cRivovidTable*, const std::string&)>;

  // First batch.
  std::function<void(cRivovidTable*, const std::string&, MeshNamePairs&)> loadScript;
  FolderJob loadCamera;
  FolderJob loadSound;
  FolderJob loadDisplay;  // "dmd"; it runs its main-thread finishing step itself
  FolderJob loadBallSkins;
  FolderJob createLampLightmaps;  // with the lightmap name
  TableJob setupPhysics;
  // Before pass 2.
  TableJob loadSharedAtlas;
  TableJob loadSharedTextures;
  // Pass 2.
  std::function<void(const sObjectLoadJob&)> loadObject;
  std::function<void(cRivovidTable*, const std::string& path, const std::string& file)> loadAtlas;
  std::function<void(cRivovidTable*, const std::string& path, const std::string& file,
                     const std::optional<std::string>& name)>
      loadTexture;
  // After pass 3.
  std::function<void(cRivovidTable*, const std::vector<std::string>&)> createPhysics;
  FolderJob loadShader;       // with the shader name
  FolderJob loadTableShader;  // the same, and "cabinetScale" initialised
  // Main-thread tasks.
  std::function<void(cRivovidTable*, int32_t)> createFireBallEffect;
  TableJob setupBallReflection;
  std::function<void(cTexture*)> uploadTexture;
  std::function<void(cShader*)> uploadShader;
  std::function<void()> uploadBuffers;
  TableJob setupSkinning;
  TableJob finishRenderSetup;
  // Queued on the deferred list at the end of a new load.
  TableJob playCoin;

  // A figures manager for a table with a "_soldier.xml" file; empty: none.
  std::function<iTableFigures*(cRivovidTable*)> makeFigures;
  // The lamp-glow particle pool: 500 slots, "glow_partcile" and "color",
  // the shader "pointsprite_lamp"; empty: none.
  std::function<iTableParticleWorld*(cRivovidTable*)> makeGlowParticles;
  // The material pass that ends the assembly.
  TableJob applyMaterialChanges;
};

// The bodies this area builds itself.
sTableLoadJobs DefaultTableLoadJobs();
// The figures manager's maker, which the area above the table registers at
// start-up (process-wide); DefaultTableLoadJobs hands it to every table.
void SetFiguresMaker(std::function<iTableFigures*(cRivovidTable*)> maker);
// The lamp-glow pool the assembly makes when the table has none.
iTableParticleWorld* MakeGlowParticles(cRivovidTable* table);
// The sound, display, lamp lightmap, skin, resource, shader, upload,
// position map and coin bodies, members of the table.
void RegisterTableLoadJobs(sTableLoadJobs& jobs);

// Every id's loaded object builds its physics objects in the table's world.
void createPhysicsJob(cRivovidTable* table, const std::vector<std::string>& ids);

// The names the loader gives its jobs.
inline constexpr const char* kScriptJobName = "xmlevent";
inline constexpr const char* kDisplayJobName = "dmd";
inline constexpr const char* kObjectJobName = "object";
// The hand-over with the loading screen.
inline constexpr const char* kScreenToBlackSignal = "screenToBlack";

// One run of cRivovidTable::load. Its lists live for that run only.
class cTableLoader {
 public:
  // A null pool: the loader makes a cThreadPool of two workers when it needs one.
  cTableLoader(cRivovidTable* table, const sTableLoadJobs& jobs, iTableLoadPool* pool = nullptr);
  ~cTableLoader();
  cTableLoader(const cTableLoader&) = delete;
  cTableLoader& operator=(const cTableLoader&) = delete;

  // The whole load of one table id; returns 1.
  int32_t load(const std::string& id);

  // --- the three passes over the description's root, one element at a time ---
  void readPass1(const tinyxml2::XMLElement* root);
  void readPass2(const tinyxml2::XMLElement* root);
  void readPass3(const tinyxml2::XMLElement* root);

  // --- the assembly (after the passes and the jobs) ---
  // Steps 1 to 7: references, variant matrices, shortcuts, shader names,
  // shader jobs, the reflection callback, the display meshes.
  void assembleFirst();
  // Steps 8 to 21.
  void assembleSecond();
  // Its steps, in order: 8, 9, 10 and 11, 12, 13, then 17 to 20.
  void scanMeshes();
  void createBalls();
  void linkTargetsAndNudgeZones();
  void placePlunger();
  void linkScript();
  void resetStartState();
  // Step 22: the load report.
  void report();
  // Step 14 alone: the seven batchers and every mesh's batch id.
  void batchMeshes();

  // The loader's lists.
  std::string scriptFolder;
  std::string lightmapName;
  std::vector<std::string> textureNames;  // starts with the shared textures
  std::vector<std::string> atlasNames;    // starts with "qx_shared"
  std::vector<std::string> flipperIds;
  std::vector<std::string> physicsIds;
  MeshNamePairs scriptPairs;
  std::string lastTextureJob;
  // The "skipDynamicsOpti" switch, read when the loader is made.
  bool skipDynamicsOpti = false;
  // The counts the upload waits needed, in order (tests read them).
  std::vector<int32_t> uploadWaits;

 private:
  void loadNew(const std::string& id);
  // loadNew's steps: the table emptied and the lists set for the id; the
  // shared resources, then passes 2 and 3 (each once the jobs before it
  // are done); the coin and the ball reflection once the table is ready.
  void resetForLoad(const std::string& id);
  void readResourcePasses(const tinyxml2::XMLElement* root);
  void postReadyJobs();
  void postFirstBatch();
  void postUploads();
  // One counted main-thread task per upload, the phase's log line, then the
  // wait until every task queued so far has counted.
  void uploadPhase(const char* phase, const std::vector<std::function<void()>>& uploads, int32_t& queued);
  void runOnMain(const std::function<void()>& task, bool wait);
  iTableLoadPool& pool();
  // assembleFirst's steps 1 and 5: references on the named textures and
  // atlases (null for a name that did not load) and the playfield
  // variants; the shader jobs.
  void referenceResources();
  void postShaderJobs();
  // readPass2's jobs: an object load, an atlas, a texture (each once).
  void postObjectJob(const tinyxml2::XMLElement* element, std::vector<std::string>& noOptimization);
  void postAtlasJob(const tinyxml2::XMLElement* element);
  void postTextureJob(const tinyxml2::XMLElement* element);

  cRivovidTable* m_table;
  sTableLoadJobs m_jobs;
  iTableLoadPool* m_pool;
  std::unique_ptr<iTableLoadPool> m_ownPool;
  std::unique_ptr<cXCriticalSection> m_objectLock;
  cSemaphore m_uploads;
};

// The object manager's object of that name; null without one.
cObjectEntry* FindLoadedObject(cXKernel* kernel, const std::string& name);

// The shared textures the table loader starts its texture list with.
const std::vector<std::string>& SharedTextureNames();
// The loader's 24 shaders and the table's 50.
const std::vector<std::string>& LoaderShaderNames();
const std::vector<std::string>& TableShaderNames();

}  // namespace zqv
