#include "table/table.h"

#include <memory>
#include <string>
#include <vector>

#include "draw2d/atlas_map.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "script/event_base.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "table/internal/ball_drawing.h"
#include "table/internal/ball_rules.h"
#include "table/internal/ball_skin_jobs.h"
#include "table/internal/camera_step.h"
#include "table/internal/glass.h"
#include "table/internal/lamp_lightmap_jobs.h"
#include "table/internal/material_pass.h"
#include "table/internal/mirror_scenes.h"
#include "table/internal/model_helpers.h"
#include "table/internal/motion.h"
#include "table/internal/replay.h"
#include "table/internal/resource_jobs.h"
#include "table/internal/room.h"
#include "table/internal/setup_passes.h"
#include "table/internal/step_rules.h"
#include "table/internal/velocity_pass.h"
#include "table/internal/walls.h"
#include "table/table_links.h"
#include "table/table_load.h"
#include "tablephy/xphysics_shapes.h"
#include "tablephy/xphysics_world.h"

namespace zqv {

namespace {

template <class T>
void DeleteAndClear(T*& pointer) {
  delete pointer;
  pointer = nullptr;
}

void SetVariable(cVariableTable* variables, const std::string& name, int32_t value) {
  if (variables != nullptr) variables->GetCopy(name)->SetInt(value);
}

}  // namespace

cRivovidTable::cRivovidTable(cXKernel* kernelIn)
    : kernel(kernelIn),
      physicsHandover(*this),
      debugViews(*this),
      loadJobs(std::make_unique<sTableLoadJobs>(DefaultTableLoadJobs())),
      m_ballRules(std::make_unique<cTableBallRules>()),
      m_cameraStep(std::make_unique<cTableCameraStep>()),
      m_velocityPass(std::make_unique<cVelocityPass>()),
      m_replay(std::make_unique<cTableReplay>()),
      m_motion(std::make_unique<cTableMotion>()),
      m_room(std::make_unique<cTableRoom>()),
      m_materialPass(std::make_unique<cTableMaterialPass>(*this)),
      m_glass(std::make_unique<cTableGlass>(*this)),
      m_walls(std::make_unique<cTableWalls>(*this)),
      m_mirrorScenes(std::make_unique<cTableMirrorScenes>(*this)),
      m_setupPasses(std::make_unique<cTableSetupPasses>(*this)),
      m_modelHelpers(std::make_unique<cTableModelHelpers>(*this)),
      m_resourceJobs(std::make_unique<cTableResourceJobs>(*this)),
      m_soundJobs(std::make_unique<cTableSoundJobs>(*this)),
      m_lampLightmapJobs(std::make_unique<cTableLampLightmapJobs>(*this)),
      m_ballSkinJobs(std::make_unique<cTableBallSkinJobs>(*this)),
      m_ballDrawing(std::make_unique<cTableBallDrawing>(*this)),
      m_stepRules(std::make_unique<cTableStepRules>(*this)) {
  if (cXClock* clock = kernel != nullptr ? kernel->m_clock : nullptr) {
    // Made here, on the main thread: the step only finds it, and the debug
    // overlay walks the timers without the clock's lock.
    clock->GetTimer("Record");
    clock->SetCountdownState(kCountdownSlot, 1);
    clock->SetCountdownUserData(kCountdownSlot, 0);
    clock->ResetCountdown(kCountdownSlot, 0.0f);
    clock->SetCountdownLength(kCountdownSlot, 4.0f);
    clock->SetCountdownValue(kCountdownSlot, 0.0f);
  }

  if (cManRenderTarget* targets = kernel != nullptr ? kernel->m_manRenderTarget : nullptr) {
    renderTarget = targets->Add("render", 128, 128, TYPE_RT_COLOR_TEXTURE | TYPE_RT_CUBE);
    targets->Add("cube_ball_reflection", 256, 512, TYPE_RT_COLOR_TEXTURE);
    targets->Add("cube_ball_light", 128, 128, TYPE_RT_COLOR_TEXTURE);
  }
  m_mirrorScenes->installSceneDrawTasks();
}

cRivovidTable::~cRivovidTable() {
  unload();
  // The shaders outlive the table: none may call back into it afterwards.
  if (cManShader* shaders = kernel != nullptr ? kernel->m_manShader : nullptr) {
    shaders->ForEach([this](cShader* shader) {
      if (shader->getCallback() == this) shader->setCallback(nullptr);
      return true;
    });
  }
  if (cManRenderTarget* targets = kernel != nullptr ? kernel->m_manRenderTarget : nullptr) {
    for (const char* name : {"cube_ball_reflection", "cube_ball_light"}) targets->ClearUp(targets->Search(name));
    targets->ClearUp(renderTarget);
    targets->ClearUp(sceneTarget);
  }
  renderTarget = nullptr;
  sceneTarget = nullptr;
}

void cRivovidTable::runDeferredTasks() { XThreadTask::RunQueue(deferredTasks); }

namespace {

// The effect chains, the ball's render target, the lightmaps' meshes and
// the particle worlds.
void ReleaseEffects(cRivovidTable& table) {
  for (iTableEffectChain*& chain : table.effectChains) {
    if (chain == nullptr) continue;
    chain->ClearTextureBindings();
    chain->Release();
    DeleteAndClear(chain);
  }
  cXKernel* kernel = table.kernel;
  if (cManRenderTarget* targets = kernel != nullptr ? kernel->m_manRenderTarget : nullptr) {
    if (cRenderTarget* ballRender = targets->Lookup("ballRender")) targets->ClearUp(ballRender);
  }
  for (iTableLampLightmap* lightmap : table.lampLightmaps) {
    if (lightmap != nullptr) lightmap->RemoveAllMeshes();
  }
  for (iTableParticleWorld*& particles : table.particleWorlds) {
    if (particles == nullptr) continue;
    particles->Destroy();
    DeleteAndClear(particles);
  }
}

// The batchers and the table's objects, their lists and shortcuts.
void ReleaseObjects(cRivovidTable& table) {
  table.tableId.clear();
  table.settings.usedTableLevel = 0;
  for (cObjectOptimization*& batcher : table.content.batchers) DeleteAndClear(batcher);

  cManObject* models = table.kernel != nullptr ? table.kernel->m_manObject : nullptr;
  for (cObjectEntry* object : table.content.objects) {
    object->ReleasePhysics();
    if (models != nullptr) models->ClearUp(object);
  }
  table.settings.materialVariant = -1;
  table.settings.materialDirty = 0;
  table.content.playfieldVariants.clear();
  table.content.batchObjects.clear();
  table.content.objects.clear();
  for (cObjectEntry** shortcut : {&table.content.mainModel, &table.content.ballModel, &table.content.ballShadowModel,
                                  &table.content.ballGlowModel, &table.content.glassModel, &table.content.envModel,
                                  &table.content.reflectionModel, &table.content.glowModel,
                                  &table.content.leftHandModel, &table.content.rightHandModel, &table.content.boxModel,
                                  &table.content.dmdModel, &table.content.tableModel, &table.content.sidewallModel}) {
    *shortcut = nullptr;
  }
}

// The display, the script, the balls and their fire, the world and the camera.
void ReleaseScriptAndWorld(cRivovidTable& table) {
  if (table.dmd != nullptr) {
    if (table.script != nullptr) table.script->setDMD(nullptr);
    table.dmd->Release();
    DeleteAndClear(table.dmd);
  }
  // The script unhooks its contact callback from the world, so it goes first.
  DeleteAndClear(table.script);
  for (XPhysis_Ball* ball : table.balls) delete ball;
  table.balls.clear();
  for (iTableFireEffect* effect : table.ballFireEffects) delete effect;
  table.ballFireEffects.clear();
  DeleteAndClear(table.world);
  DeleteAndClear(table.camera);
}

// The atlases and textures the table holds, and the ones it named.
// A name that did not load left a null entry.
void ReleaseTextures(cRivovidTable& table) {
  for (cAtlasMap* atlas : table.content.atlases) {
    if (atlas != nullptr) atlas->RefSub();
  }
  table.content.atlases.clear();
  for (cTexture* texture : table.content.textures) {
    if (texture != nullptr) texture->RefSub();
  }
  table.content.textures.clear();
  cXKernel* kernel = table.kernel;
  if (cManTexture* textureManager = kernel != nullptr ? kernel->m_manTexture : nullptr) {
    for (const std::vector<std::string>* names : {&table.content.usedTextureNames, &table.content.glassTextureNames}) {
      for (const std::string& name : *names) textureManager->ClearUpByName(name);
    }
  }
  table.content.usedTextureNames.clear();
  table.content.glassTextureNames.clear();
  table.content.reflectionPairs.clear();
  table.content.cabinetObjectNames.clear();
}

// The menu voice of the table and of the three table kinds.
void StopTableVoices(cManSound& sound, const std::string& baseName) {
  sound.StopSFX("sound/menu/male/" + baseName);
  for (const char* voice : {"sound/menu/male/retro", "sound/menu/male/remake", "sound/menu/male/deluxe"}) {
    sound.StopSFX(voice);
  }
}

}  // namespace

void cRivovidTable::unload() {
  runDeferredTasks();
  waitPhysicsIdle();
  if (soldierManager != nullptr) soldierManager->DeleteBodies();

  if (world != nullptr) world->storeTransforms();
  if (script != nullptr) script->resetGameVariables();
  DeleteAndClear(replayRing);
  m_replay->ClearFrames();

  ReleaseEffects(*this);
  ReleaseObjects(*this);
  for (iTableLampLightmap*& lightmap : lampLightmaps) DeleteAndClear(lightmap);
  ReleaseScriptAndWorld(*this);

  cManSound* sound = kernel != nullptr ? kernel->m_manSound : nullptr;
  if (sound != nullptr) {
    for (const std::string& name : content.tableSounds) sound->StopSFX(name);
  }
  content.tableSounds.clear();
  ReleaseTextures(*this);
  if (sound != nullptr) StopTableVoices(*sound, getBaseTableName());

  content.nudgeZones.clear();
  content.targets.clear();
  content.gameModeMissions.clear();
  content.tableShaderNames.clear();
  content.dynamicShaderNames.clear();

  if (soldierManager != nullptr) {
    soldierManager->ReleaseResources();
    DeleteAndClear(soldierManager);
  }
}

void cRivovidTable::resetBalls() {
  runDeferredTasks();

  cVariableTable* variables = kernel != nullptr ? kernel->m_variableTable : nullptr;
  cManSound* sound = kernel != nullptr ? kernel->m_manSound : nullptr;
  if (script != nullptr) {
    for (int32_t slot = 0; slot < ballCount; ++slot) {
      SetVariable(variables, StringFormat("ball_usage[%d]", slot), 1);
      SetVariable(variables, StringFormat("ball_captive_ball[%d]", slot), 0);
      if (variables != nullptr) variables->GetCopy(StringFormat("ball_usage[%d]_type", slot))->SetString("playfield");
    }
    SetVariable(variables, "eManualBallOut", 0);
    SetVariable(variables, "eBall", 0);
    SetVariable(variables, "magnet_ball_id", -1);

    // The background loop plays on; every other effect stops.
    if (sound != nullptr) {
      cHandle<cSoundSource> background = sound->FindSourcePlaying(sound->GetSFX("background"));
      for (int32_t index = 0; index < sound->GetEffectSourceCount(); ++index) {
        if (background.Get() != nullptr && sound->GetSource(index).Get() == background.Get()) continue;
        sound->StopSource(index);
      }
    }

    // The plunger parts pull back and let only balls through.
    if (content.tableModel != nullptr) {
      for (cMesh* mesh = content.tableModel->FindMesh("golyokilovo*", nullptr); mesh != nullptr;
           mesh = content.tableModel->FindMesh("golyokilovo*", mesh)) {
        BPhysis_Object* physics = mesh->GetPhysics();
        if (physics == nullptr) continue;
        physics->setMotor(-50.0f, 50.0f, 1);
        physics->setBallMask(0);
      }
    }

    if (dmd != nullptr) {
      dmd->ResetBallScores();
      dmd->ResetAnimations();
    }
    settings.gameStarted = 0;
    settings.runState = 0;
    for (XPhysis_Ball* ball : balls) ball->setPosition({0, 0, 0});
    if (dmd != nullptr) dmd->Update(100.0f);
    settings.cabinetModeChanged = 1;
    script->resetGameVariables();

    if (settings.missionNumber == 0) {
      script->setRoot("demo");
      fireEvent("demo");
      fireEvent("demo_backglass");
    }

    m_ballRules->ClearTilt();
    playerSums.Reset();
    m_motion->ResetBob();
    m_replay->ClearInputs();
  }

  onAction(TABLE_ACTION_FIRE_BALL, 0);
  if (soldierManager != nullptr) soldierManager->Stop();
}

std::string cRivovidTable::getBaseTableName() const {
  for (const char* word : {"retro", "20", "deluxe"}) {
    const size_t at = tableId.find(word);
    if (at != std::string::npos) return tableId.substr(0, at);
  }
  return tableId;
}

void cRivovidTable::fireEvent(const char* name) {
  if (script != nullptr) script->callEvent(name, nullptr, nullptr);
}

}  // namespace zqv
