#include "table/table_load.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "fs/xml_helpers.h"
#include "gfx/buffer.h"
#include "gfx/render_device.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/named_signal.h"
#include "kernel/thread_pool.h"
#include "kernel/thread_task.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "math/vector.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "table/internal/ball_rules.h"
#include "table/sound_tasks.h"
#include "table/table.h"
#include "table/table_links.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

// The game's pool: two workers below normal priority.
class cTableThreadPool : public iTableLoadPool {
 public:
  cTableThreadPool() : m_pool(2, -1) {}
  void Post(std::function<void()> job, const std::string& name, const std::string& after) override {
    m_pool.Post(std::move(job), name, after);
  }
  void WaitIdle() override { m_pool.WaitIdle(); }

 private:
  cThreadPool m_pool;
};

// An attribute's raw text; absent differs from empty.
std::optional<std::string> Text(const tinyxml2::XMLElement* element, const char* name) {
  const char* value = element->Attribute(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

void SetInt(cXKernel* kernel, const char* name, int32_t value) {
  if (kernel != nullptr && kernel->m_variableTable != nullptr) kernel->m_variableTable->GetCopy(name)->SetInt(value);
}

// "table" 0, "env" 1, "blackGlass" 2; -1 for any other id.
int32_t LightmapIndex(const std::optional<std::string>& id) {
  if (!id) return -1;
  if (*id == "table") return 0;
  if (*id == "env") return 1;
  if (*id == "blackGlass") return 2;
  return -1;
}

int32_t SideCode(const std::string& side) {
  if (side == "up") return 1;
  if (side == "left") return 2;
  if (side == "right") return 3;
  return 0;
}

// Moves a mesh by a translation applied after its local placement.
void MoveMesh(cMesh* mesh, float x, float y, float z) {
  if (mesh == nullptr) return;
  MATRIX4 local;
  mesh->GetLocalMatrix(&local);
  MATRIX4 shift;
  MatrixTranslation(&shift, x, y, z);
  mesh->SetLocalMatrix(local * shift);
}

}  // namespace

cObjectEntry* FindLoadedObject(cXKernel* kernel, const std::string& name) {
  if (kernel == nullptr || kernel->m_manObject == nullptr) return nullptr;
  return kernel->m_manObject->Search(name);
}

const std::vector<std::string>& SharedTextureNames() {
  static const std::vector<std::string> names = {
      "color",          "rubber_white2", "metal_chrome_bar", "sky_island", "couch01",  "fabric01",     "floor01",
      "floor01_normal", "rug01",         "wall01",           "comode01",   "pillow01", "box_metal_ss", "fem2"};
  return names;
}

cTableLoader::cTableLoader(cRivovidTable* table, const sTableLoadJobs& jobs, iTableLoadPool* pool)
    : skipDynamicsOpti(table->kernel != nullptr && table->kernel->HasSwitch("skipDynamicsOpti")),
      m_table(table),
      m_jobs(jobs),
      m_pool(pool) {
  textureNames = SharedTextureNames();
  atlasNames = {"qx_shared"};
}

cTableLoader::~cTableLoader() = default;

iTableLoadPool& cTableLoader::pool() {
  if (m_pool == nullptr) {
    m_ownPool = std::make_unique<cTableThreadPool>();
    m_pool = m_ownPool.get();
  }
  return *m_pool;
}

void cTableLoader::runOnMain(const std::function<void()>& task, bool wait) {
  if (!task) return;
  if (wait) {
    XThreadTask::RunOnMainThreadAndWait(task);
  } else {
    XThreadTask::RunOnMainThread(task);
  }
}

int32_t cTableLoader::load(const std::string& id) {
  cRivovidTable& table = *m_table;
  cXKernel* kernel = table.kernel;
  SetInt(kernel, "launchBall", -1);
  SetInt(kernel, "eNewGameDalay", -1);
  SetInt(kernel, "GAMEMODE_TIMER", 0);
  SetInt(kernel, "missionSuccess", 0);
  SetInt(kernel, "missionPoint", 0);

  if (!table.tableId.empty() && id == table.tableId) {
    // The reset stops every effect source but the background's: it goes
    // first, so the coin and the rolling loop it would cut off are heard.
    table.resetBalls();
    if (cManSound* sound = kernel != nullptr ? kernel->m_manSound : nullptr) {
      cHandle<cSoundSource> coin = sound->GetSource(5);
      if (coin.Get() != nullptr) coin->Play(sound->GetSFX("coin"), 0, VECTOR3{0, 0, 0}, true);
      if (coin.Get() != nullptr) coin->SetVolume(1.0f);
      cHandle<cSoundSource> rolling = sound->GetSource(3);
      if (rolling.Get() != nullptr) {
        rolling->SetAccess(2);
        rolling->Play(sound->GetSFX("ballrolling"), 1, VECTOR3{0, 0, 0}, true);
        rolling->SetVolume(0.0f);
      }
    }
    return 1;
  }
  loadNew(id);
  return 1;
}

void cTableLoader::loadNew(const std::string& id) {
  resetForLoad(id);
  const std::string startup = "script/" + id + "_startup.xml";
  if (std::unique_ptr<tinyxml2::XMLDocument> document{loadXMLDoc(startup, nullptr, false)}) {
    readPass1(document->RootElement());
  }

  postFirstBatch();

  if (std::unique_ptr<tinyxml2::XMLDocument> document{loadXMLDoc(startup, nullptr, false)}) {
    readResourcePasses(document->RootElement());
    document.reset();
    m_objectLock.reset();
  }
  pool().WaitIdle();

  std::vector<std::string> ids = physicsIds;
  ids.push_back("metal");
  pool().Post(
      [this, ids] {
        if (m_jobs.createPhysics) m_jobs.createPhysics(m_table, ids);
      },
      {}, {});

  assembleFirst();
  pool().WaitIdle();
  assembleSecond();
  postReadyJobs();

  cNamedSignal* fade = GetNamedSignal(kScreenToBlackSignal);
  fade->Set("start");
  fade->WaitFor("end");
  fade->Clear();

  postUploads();

  if (m_jobs.setupSkinning) runOnMain([this] { m_jobs.setupSkinning(m_table); }, true);
  if (m_jobs.finishRenderSetup) runOnMain([this] { m_jobs.finishRenderSetup(m_table); }, true);
  if (m_table->kernel != nullptr && m_table->kernel->HasSwitch("debug")) report();
  // The pool goes with the loader; it waits until idle.
  if (m_pool != nullptr) m_pool->WaitIdle();
  scriptPairs.clear();
  flipperIds.clear();
  physicsIds.clear();
  textureNames.clear();
  atlasNames.clear();
  lastTextureJob.clear();
}

void cTableLoader::resetForLoad(const std::string& id) {
  cRivovidTable& table = *m_table;
  table.settings.prismLamps = 0;
  table.settings.gameStarted = 0;
  table.settings.runState = 0;
  table.getBallRules().ClearTilt();
  table.unload();
  table.lightmapForce = 1.0f;
  table.tableId = id;
  table.filePrefix = id;
  scriptFolder = "script/" + id + "/";
  lightmapName = id;
  textureNames = SharedTextureNames();
  atlasNames = {"qx_shared"};
}

void cTableLoader::readResourcePasses(const tinyxml2::XMLElement* root) {
  m_objectLock = std::make_unique<cXCriticalSection>();
  pool().WaitIdle();
  pool().Post(
      [this] {
        if (m_jobs.loadSharedAtlas) m_jobs.loadSharedAtlas(m_table);
      },
      {}, {});
  pool().Post(
      [this] {
        if (m_jobs.loadSharedTextures) m_jobs.loadSharedTextures(m_table);
      },
      {}, {});
  pool().WaitIdle();
  readPass2(root);
  pool().WaitIdle();
  readPass3(root);
}

void cTableLoader::postReadyJobs() {
  // The coin plays on the sound step, when the table is ready.
  if (m_jobs.playCoin) {
    cRivovidTable* target = m_table;
    sTableLoadJobs::TableJob coin = m_jobs.playCoin;
    QueueSoundTask([coin, target] { coin(target); });
  }
  if (m_jobs.setupBallReflection) {
    cRivovidTable* target = m_table;
    sTableLoadJobs::TableJob reflection = m_jobs.setupBallReflection;
    runOnMain([reflection, target] { reflection(target); }, false);
  }
}

void cTableLoader::postFirstBatch() {
  cRivovidTable* table = m_table;
  const std::string folder = scriptFolder;
  iTableLoadPool& jobs = pool();
  jobs.Post(
      [this, table, folder] {
        if (m_jobs.loadScript) m_jobs.loadScript(table, folder, scriptPairs);
      },
      kScriptJobName, {});
  jobs.Post(
      [this, table, folder] {
        if (m_jobs.loadCamera) m_jobs.loadCamera(table, folder);
      },
      {}, {});
  jobs.Post(
      [this, table, folder] {
        if (m_jobs.loadSound) m_jobs.loadSound(table, folder);
      },
      {}, {});
  jobs.Post(
      [this, table, folder] {
        if (m_jobs.loadDisplay) m_jobs.loadDisplay(table, folder);
      },
      kDisplayJobName, kScriptJobName);
  jobs.Post(
      [this, table, folder] {
        if (m_jobs.loadBallSkins) m_jobs.loadBallSkins(table, folder);
      },
      {}, {});
  const std::string lightmap = lightmapName;
  jobs.Post(
      [this, table, lightmap] {
        if (m_jobs.createLampLightmaps) m_jobs.createLampLightmaps(table, lightmap);
      },
      {}, {});
  jobs.Post(
      [this, table] {
        if (m_jobs.setupPhysics) m_jobs.setupPhysics(table);
      },
      {}, {});
}

namespace {

// Every registered entry of a manager, in the manager's order.
template <class T>
std::vector<T*> AllEntries(cManagerThreadSafe<T>* manager) {
  std::vector<T*> entries;
  if (manager == nullptr) return entries;
  for (T* entry = manager->SearchNext("*", nullptr); entry != nullptr; entry = manager->SearchNext("*", entry)) {
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace

void cTableLoader::uploadPhase(const char* phase, const std::vector<std::function<void()>>& uploads, int32_t& queued) {
  for (const std::function<void()>& upload : uploads) {
    runOnMain(
        [this, upload] {
          if (upload) upload();
          m_uploads.Modify([](int& count) { ++count; });
        },
        false);
  }
  queued += static_cast<int32_t>(uploads.size());
  XLog(LOG_FATAL, "m_signal", "%s", phase);
  uploadWaits.push_back(queued);
  const int32_t target = queued;
  m_uploads.WaitUntil([target](int count) { return count == target; });
}

void cTableLoader::postUploads() {
  cXKernel* kernel = m_table->kernel;
  int32_t queued = 0;
  std::vector<std::function<void()>> uploads;
  for (cTexture* texture : AllEntries<cTexture>(kernel != nullptr ? kernel->m_manTexture : nullptr)) {
    uploads.push_back([this, texture] {
      if (m_jobs.uploadTexture) m_jobs.uploadTexture(texture);
    });
  }
  uploadPhase("TEXTURE", uploads, queued);
  uploads.clear();
  for (cShader* shader : AllEntries<cShader>(kernel != nullptr ? kernel->m_manShader : nullptr)) {
    uploads.push_back([this, shader] {
      if (m_jobs.uploadShader) m_jobs.uploadShader(shader);
    });
  }
  uploadPhase("SHADER", uploads, queued);
  uploadPhase("VERTEX", {[this] {
                if (m_jobs.uploadBuffers) m_jobs.uploadBuffers();
              }},
              queued);
}

// --- pass 1: paths ---

void cTableLoader::readPass1(const tinyxml2::XMLElement* root) {
  if (root == nullptr) return;
  for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    if (std::string(element->Name()) != "setPath") continue;
    if (auto script = Text(element, "script")) scriptFolder = *script;
    if (auto prefix = Text(element, "prefix")) {
      m_table->filePrefix = *prefix;
      lightmapName = *prefix;
    }
    if (auto lightmap = Text(element, "lightmap")) lightmapName = *lightmap;
  }
}

namespace {

// A nudge zone: where it is and the push its side and force give.
sNudgeZone ReadNudgeZone(const tinyxml2::XMLElement* element) {
  sNudgeZone zone;
  zone.position = VECTOR3{XMLReadFloat(element, "x"), XMLReadFloat(element, "y"), XMLReadFloat(element, "z")};
  const std::string side = XMLReadString(element, "side");
  VECTOR3 direction{0, 0, 0};
  if (side == "left")
    direction = VECTOR3{-10, 0, -10};
  else if (side == "right")
    direction = VECTOR3{10, 0, -10};
  else if (side == "down")
    direction = VECTOR3{0, 0, -10};
  else if (side == "up")
    direction = VECTOR3{0, 0, 10};
  const float force = std::fabs(XMLReadFloat(element, "force"));
  zone.force = VECTOR3{direction.x * force, direction.y * force, direction.z * force};
  return zone;
}

// A game mode's missions by their ids.
void ReadGameMode(const tinyxml2::XMLElement* element, cRivovidTable& table) {
  const auto type = static_cast<int32_t>(XMLReadFloat(element, "type"));
  std::vector<int32_t> missions;
  for (const tinyxml2::XMLElement* mission = element->FirstChildElement("mission"); mission != nullptr;
       mission = mission->NextSiblingElement("mission")) {
    missions.push_back(static_cast<int32_t>(XMLReadFloat(mission, "id")));
  }
  table.content.gameModeMissions[type] = std::move(missions);
}

// The names a pass-2 element adds to the table's lists; false for an
// element that adds none.
bool ReadTableList(const std::string& name, const tinyxml2::XMLElement* element, cRivovidTable& table) {
  if (name == "addtarget") {
    cTableContent::sTarget target;
    target.id = Text(element, "id").value_or("");
    target.pattern = Text(element, "obj").value_or("");
    table.content.targets.push_back(target);
  } else if (name == "addNudgeZone") {
    table.content.nudgeZones.push_back(ReadNudgeZone(element));
  } else if (name == "used") {
    if (auto texture = Text(element, "texture")) table.content.usedTextureNames.push_back(*texture);
  } else if (name == "cabinet") {
    if (auto object = Text(element, "obj")) table.content.cabinetObjectNames.push_back(*object);
  } else if (name == "glass") {
    if (auto texture = Text(element, "texture")) table.content.glassTextureNames.push_back(*texture);
  } else if (name == "reflection") {
    auto object = Text(element, "obj");
    auto mesh = Text(element, "mesh");
    if (object && mesh) table.content.reflectionPairs.emplace_back(*object, *mesh);
  } else if (name == "lampType") {
    if (auto type = Text(element, "type"); type && *type == "prism") table.settings.prismLamps = 1;
  } else if (name == "gamemod") {
    ReadGameMode(element, table);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// --- pass 2: objects, lists and resources ---

void cTableLoader::readPass2(const tinyxml2::XMLElement* root) {
  if (root == nullptr) return;
  // Read and kept, then emptied before the no-batching names go in: the
  // attribute has no effect.
  std::vector<std::string> noOptimization;
  for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    const std::string name = element->Name();
    if (name == "loadobject") {
      postObjectJob(element, noOptimization);
    } else if (name == "addflipper") {
      if (auto id = Text(element, "id")) flipperIds.push_back(*id);
    } else if (name == "createphysics") {
      if (auto id = Text(element, "id")) physicsIds.push_back(*id);
    } else if (name == "atlasmap") {
      postAtlasJob(element);
    } else if (name == "texture") {
      postTextureJob(element);
    } else {
      ReadTableList(name, element, *m_table);
    }
  }
  noOptimization.clear();
}

void cTableLoader::postObjectJob(const tinyxml2::XMLElement* element, std::vector<std::string>& noOptimization) {
  const cRivovidTable& table = *m_table;
  auto id = Text(element, "id");
  auto path = Text(element, "path");
  auto file = Text(element, "file");
  if (!id || !path || !file) return;
  const cXD3D* device = table.kernel != nullptr ? table.kernel->m_d3d : nullptr;
  if (device != nullptr && device->GetDeviceId() == CXD3D_DEVICEID_PS4 && *id == "sidewall") return;
  sObjectLoadJob job;
  job.lock = m_objectLock.get();
  job.table = m_table;
  job.path = *path;
  job.file = *file;
  job.id = *id;
  job.script = Text(element, "script");
  job.drawListText = Text(element, "drawList");
  bool drawList = true;
  element->QueryBoolAttribute("drawList", &drawList);
  job.drawList = drawList;
  bool calculateNormal = false;
  element->QueryBoolAttribute("calculateNormal", &calculateNormal);  // read, changes nothing
  if (auto optimization = Text(element, "optimalization"); optimization && *optimization == "false") {
    noOptimization.push_back(*id);
  }
  pool().Post(
      [this, job] {
        if (m_jobs.loadObject) m_jobs.loadObject(job);
      },
      kObjectJobName, lastTextureJob);
}

void cTableLoader::postAtlasJob(const tinyxml2::XMLElement* element) {
  auto path = Text(element, "path");
  auto file = Text(element, "file");
  if (!path || !file || Contains(atlasNames, *file)) return;
  atlasNames.push_back(*file);
  cRivovidTable* target = m_table;
  pool().Post(
      [this, target, path = *path, file = *file] {
        if (m_jobs.loadAtlas) m_jobs.loadAtlas(target, path, file);
      },
      {}, {});
}

void cTableLoader::postTextureJob(const tinyxml2::XMLElement* element) {
  auto path = Text(element, "path");
  auto file = Text(element, "file");
  if (!path || !file || Contains(textureNames, *file)) return;
  textureNames.push_back(*file);
  lastTextureJob = *path + *file;
  cRivovidTable* target = m_table;
  pool().Post(
      [this, target, path = *path, file = *file, registered = Text(element, "name")] {
        if (m_jobs.loadTexture) m_jobs.loadTexture(target, path, file, registered);
      },
      lastTextureJob, {});
}

namespace {

// Every mesh with the "from" texture in slot 0 gets the "to" texture; the
// "from" texture is let go. A "from" that names no texture changes nothing.
void ReplaceTexture(const tinyxml2::XMLElement* element, cRivovidTable& table, cXKernel* kernel) {
  auto from = Text(element, "from");
  auto to = Text(element, "to");
  if (!from || !to || kernel == nullptr || kernel->m_manTexture == nullptr) return;
  cTexture* source = kernel->m_manTexture->Search(*from);
  if (source == nullptr) return;
  cTexture* replacement = kernel->m_manTexture->Search(*to);
  for (cObjectEntry* object : table.content.objects) {
    if (object == nullptr) continue;
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (mesh->GetTexture(0) == source) mesh->SetTexture(0, replacement);
    }
  }
  kernel->m_manTexture->ClearUp(source);
}

// The object's mesh (or all of its meshes) taken out of a lamp lightmap.
void RemoveFromLightmap(const tinyxml2::XMLElement* element, cRivovidTable& table, cXKernel* kernel) {
  const int32_t index = LightmapIndex(Text(element, "id"));
  if (index < 0 || table.lampLightmaps[index] == nullptr) return;
  cObjectEntry* object = FindLoadedObject(kernel, Text(element, "obj").value_or(""));
  if (object == nullptr) return;
  if (auto mesh = Text(element, "mesh")) {
    table.lampLightmaps[index]->RemoveMesh(object->GetMesh(*mesh));
  } else {
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      table.lampLightmaps[index]->RemoveMesh(mesh);
    }
  }
}

// The object's lamps (unless add is false) and its receiving meshes into
// the lightmap, each receiver drawing the lightmap in slot 1.
void AddToLightmap(const tinyxml2::XMLElement* element, iTableLampLightmap* renderer, cObjectEntry* object) {
  bool add = true;
  element->QueryBoolAttribute("add", &add);
  if (add) renderer->AddLamps(object);
  std::vector<cMesh*> receivers;
  if (auto mesh = Text(element, "mesh")) {
    if (cMesh* one = object->GetMesh(*mesh)) receivers.push_back(one);
  } else {
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) receivers.push_back(mesh);
  }
  for (cMesh* mesh : receivers) {
    renderer->AddMesh(mesh);
    mesh->SetTexture(1, renderer->GetLightmapTexture());
  }
}

// A lamp lightmap's force, or its object, base texture and prefix.
void ReadLightmap(const tinyxml2::XMLElement* element, cRivovidTable& table, cXKernel* kernel) {
  if (element->Attribute("force") != nullptr) {
    element->QueryFloatAttribute("force", &table.lightmapForce);
    return;
  }
  const int32_t index = LightmapIndex(Text(element, "id"));
  if (index < 0 || table.lampLightmaps[index] == nullptr) return;
  iTableLampLightmap* renderer = table.lampLightmaps[index];
  if (auto objectName = Text(element, "obj")) {
    if (cObjectEntry* object = FindLoadedObject(kernel, *objectName)) AddToLightmap(element, renderer, object);
  }
  if (auto base = Text(element, "baseTexture")) {
    renderer->SetTexture(kernel != nullptr && kernel->m_manTexture != nullptr ? kernel->m_manTexture->Search(*base)
                                                                              : nullptr);
  }
  if (auto prefix = Text(element, "prefix")) renderer->SetPrefix(*prefix);
}

}  // namespace

// --- pass 3: settings on loaded objects ---

void cTableLoader::readPass3(const tinyxml2::XMLElement* root) {
  if (root == nullptr) return;
  cRivovidTable& table = *m_table;
  cXKernel* kernel = table.kernel;
  for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    const std::string name = element->Name();
    if (name == "sidewall") {
      cObjectEntry* sidewall = FindLoadedObject(kernel, "sidewall");
      if (sidewall == nullptr) continue;
      MoveMesh(sidewall->GetMesh("left_wall"), XMLReadFloat(element, "left"), 0, 0);
      MoveMesh(sidewall->GetMesh("right_wall"), XMLReadFloat(element, "right"), 0, 0);
      MoveMesh(sidewall->GetMesh("back_wall"), 0, 0, XMLReadFloat(element, "top"));
    } else if (name == "lightmapPlayfield") {
      iTableLampLightmap* renderer = table.lampLightmaps[0];
      if (renderer == nullptr) continue;
      const VECTOR4 rect{XMLReadFloat(element, "x"), XMLReadFloat(element, "y"), XMLReadFloat(element, "z"),
                         XMLReadFloat(element, "w")};
      renderer->SetPlayfieldMapping(rect, VECTOR3{0, 0, 0}, VECTOR3{1, 1, 1}, SideCode(XMLReadString(element, "side")));
    } else if (name == "phyBall") {
      element->QueryIntAttribute("counter", &table.ballCount);
    } else if (name == "phyMaterial") {
      if (auto id = Text(element, "id"); id && table.world != nullptr) table.world->loadMaterials(*id);
    } else if (name == "replace") {
      ReplaceTexture(element, table, kernel);
    } else if (name == "delightmap") {
      RemoveFromLightmap(element, table, kernel);
    } else if (name == "lightmap") {
      ReadLightmap(element, table, kernel);
    }
  }
}

// --- the jobs this area builds ---

void createPhysicsJob(cRivovidTable* table, const std::vector<std::string>& ids) {
  if (table != nullptr) table->recreatePhysicsObjects(ids);
}

namespace {

// Set once at start-up by the area that makes the figures.
struct sFiguresMakerPart : iKernelApplicationPart {
  std::function<iTableFigures*(cRivovidTable*)> maker;
};

std::function<iTableFigures*(cRivovidTable*)>& FiguresMaker() {
  return GetKernel()->GetApplicationPart<sFiguresMakerPart>().maker;
}

}  // namespace

void SetFiguresMaker(std::function<iTableFigures*(cRivovidTable*)> maker) { FiguresMaker() = std::move(maker); }

sTableLoadJobs DefaultTableLoadJobs() {
  sTableLoadJobs jobs;
  RegisterTableLoadJobs(jobs);
  jobs.loadScript = loadScriptJob;
  jobs.setupPhysics = setupPhysicsJob;
  jobs.loadObject = loadObjectJob;
  jobs.createPhysics = createPhysicsJob;
  jobs.createFireBallEffect = createFireBallEffectTask;
  jobs.setupSkinning = setupSkinningTask;
  jobs.applyMaterialChanges = [](cRivovidTable* table) { table->applyMaterialChanges(); };
  jobs.makeGlowParticles = MakeGlowParticles;
  jobs.makeFigures = FiguresMaker();
  return jobs;
}

}  // namespace zqv

namespace zqv {

int32_t cRivovidTable::load(const std::string& id) {
  cTableLoader loader(this, loadJobs != nullptr ? *loadJobs : sTableLoadJobs{});
  return loader.load(id);
}

}  // namespace zqv
