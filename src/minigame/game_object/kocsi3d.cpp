#include "minigame/state/kocsi3d.h"

#include <box2d/b2_world.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "draw2d/atlas_map.h"
#include "draw2d/sprite_manager.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "math/spline_path.h"
#include "minigame/actors/soldier_frame_step.h"
#include "minigame/car_ai/car_ai_game.h"
#include "minigame/components/ai_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/events/minigame_events.h"
#include "minigame/framework/dfsm/state_table.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/framework/ecs/events.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/framework/util/binder.h"
#include "minigame/game_object/menu_state.h"
#include "minigame/game_object/own_camera.h"
#include "minigame/gameplay/card_ground.h"
#include "minigame/gameplay/game_rules.h"
#include "minigame/render/line_mesh.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/atlas_inset.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/systems/editor_control_system.h"
#include "minigame/systems/minigame_systems.h"
#include "minigame/systems/sound_system.h"
#include "minigame/world/jzvrender.h"
#include "online/score_board.h"
#include "online/video_ads.h"
#include "sound/sound_manager.h"
#include "sound/sound_music.h"
#include "ui/dialog.h"
#include "ui/dialog_message.h"
#include "ui/files/dialog_loader.h"
#include "ui/settings/dialog_settings.h"
#include "ui/settings/dialog_settings_store.h"

namespace zqv {

namespace {

constexpr double kMaxFrameStep = 1.0 / 15.0;

const EnvironmentColour kEnvironmentColours[10] = {{81, 106, 16},   {235, 199, 167}, {160, 165, 47}, {227, 206, 189},
                                                   {192, 176, 142}, {87, 107, 6},    {223, 144, 84}, {56, 67, 22},
                                                   {84, 170, 23},   {50, 71, 28}};

// The front end's arcade controls of the frame drive the cars' machines.
void passArcadeInputs(antMenu* frontEnd, Scene* scene) {
  if (frontEnd == nullptr || scene == nullptr || !scene->carContext) return;
  const ArcadeInput& input = frontEnd->runValues().input;
  ai3::ArcadeInputs& inputs = scene->carContext->arcadeInputs;
  inputs.right = input.inputRight != 0;
  inputs.left = input.inputLeft != 0;
  inputs.up = input.inputUpHeld != 0;
  inputs.down = input.inputDownHeld != 0;
}

}  // namespace

EnvironmentColour environmentColour(int32_t environment) {
  if (environment > 19) return {10, 10, 30};
  // Negative numbers are no environment: the first colour.
  return kEnvironmentColours[std::max(environment, 0) % 10];
}

Kocsi3D::Kocsi3D(const char* name) : GameBase(name) {
  state.game = this;
  makeMinigameCurrent(&state);
  frontEnd = new antMenu(this);
  saveFinishedRun = [] { SaveMinigameProgress(false); };
  reportGameOver = [this](int32_t result, int32_t type) {
    frontEnd->gameOverReport(result, type);
    Scene* scene = state.scene;
    if (type == 3 && scene != nullptr && scene->levelFlow().levelGroup == "time_trial") submitTimeTrial(*scene);
  };
  trackExtension = [this] { return prepareTrack(); };
  outGameChoice = MenuState::outGameMenu;
}

Kocsi3D::~Kocsi3D() {
  // Current while it goes; afterwards the one before, unless that was this.
  MinigameState* before = currentMinigame();
  makeMinigameCurrent(&state);
  state.extRenderDone = false;
  if (renderer != nullptr) renderer->shutdown();
  // The removals below are a tear-down, not game events.
  if (world) world->sendEntityDestroyedEvents = false;
  unloadSounds();
  if (world) world->releaseManagers();
  delete frontEnd;
  frontEnd = nullptr;
  if (renderer != nullptr) renderer->tearDown();
  delete renderer;
  renderer = nullptr;
  gameControl.reset();
  collisionSystem.reset();
  dynamicsStepper.reset();
  editorControl.reset();
  world.reset();
  animSystem.reset();
  hudSystem.reset();
  soundSystem.reset();
  renderingSystem.reset();
  cameraControl.reset();
  cameraSystem.reset();
  state.scene = nullptr;
  // The loaded dialog set belongs to whoever loaded it.
  delete rootDialog;
  rootDialog = nullptr;
  // Every machine went with the systems and the scene: the state tables go
  // with their owner, while the block allocator still holds their functors.
  dfsm::StateMachineManager::destroyDeleters();
  state.subscriptionList.releaseAll();
  state.watchList.releaseAll();
  state.game = nullptr;
  makeMinigameCurrent(before != &state ? before : nullptr);
}

int Kocsi3D::Init() {
  const CurrentMinigame current(&state);
  SetRandomSeed(static_cast<uint32_t>(std::time(nullptr)));
  const int result = GameBase::Init();
  // What the set-up does to the camera is the minigame's own placement.
  if (!ownCamera) ownCamera = std::make_unique<OwnCamera>();
  const ScopedOwnCamera camera(services.camera, *ownCamera);
  if (world) world->sendEntityDestroyedEvents = true;
  frontEnd->selectMinigame(std::string(state.typeName));
  loadResources();
  if (state.setUpPending) {
    state.setUpPending = false;
    if (services.camera != nullptr) {
      services.camera->SetNearFar(20.0f, 5000.0f);
      services.camera->SetFov(30.0f);
    }
    // The systems hold the scene; it goes with the last of them.
    util::smartPtr<Scene> scene(new Scene());
    state.scene = scene.get();
    frontEnd->setUp();
    registerFallbackGroups();
    createSystems();
    char name[32];
    const RuleFactory timed(new util::FunctorHandler<RuleFactory, GameRule* (*)(Scene*)>(&GameRuleTime24::create));
    for (int32_t i = 0; i < 180; ++i) {
      std::snprintf(name, sizeof name, "lvl_%d", i);
      registerLevelGroup(name, 1, timed);
    }
    for (const char* stem : {"lvlextra_%d", "lvlextra2_%d"}) {
      for (int32_t i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof name, stem, i);
        registerLevelGroup(name, 1, timed);
      }
    }
    LoadMinigameProgress(false);
  }
  if (renderer == nullptr) {
    renderer = new jzvrender();
    connectWorldFrame();
  }
  menuFrame();
  frontEnd->showStartDialogPending = 1;
  return result;
}

namespace {

// The road card's ground calls, handed on to the renderer's tools as they
// stand (the dust's second value is not read there).
class RendererGround : public CardGroundPort {
 public:
  explicit RendererGround(jzvrender& renderer) : renderer_(renderer) {}
  void spawnGroundDust(int32_t x, float spare, float y, float width) override {
    renderer_.spawnGroundDust(static_cast<float>(x), spare, y, width);
  }
  void flattenGround(int32_t start, float count, float strength) override {
    renderer_.flattenGround(start, static_cast<int32_t>(count), strength);
  }
  void smoothGround(int32_t start, float count, float strength) override {
    renderer_.smoothGround(start, static_cast<int32_t>(count), strength);
  }

 private:
  jzvrender& renderer_;
};

}  // namespace

void Kocsi3D::connectWorldFrame() {
  worldGround = std::make_unique<RendererGround>(*renderer);
  if (frontEnd != nullptr) frontEnd->cardActions().cardGround = worldGround.get();
  jzvrender* r = renderer;
  WorldFrameSteps& steps = r->frameSteps;
  steps.updateSegments = [r] { r->updateSegments(); };
  steps.poseVehicle = [r](int32_t index, const std::string& name) { r->updateVehicleModel(index, name); };
  steps.updateShadowLight = [this](int32_t index, const std::string& name) {
    if (frontEnd != nullptr) frontEnd->updateShadowLight(index, name.c_str());
  };
  steps.placeTankChain = [r](int32_t index) { r->placeTankChain(index); };
  steps.drawSoldiers =
      soldierFrameStep(*r, {[this] { return frontEnd; }, [this] { return state.runValues.inGameLastFrame; },
                            [this] { stopSound("tank_gun"); }});
  steps.worldLayerDepth = [r](const void* box2dWorld, int32_t& layer) {
    return r->worldLayerDepth(const_cast<b2World*>(static_cast<const b2World*>(box2dWorld)), &layer);
  };
  steps.collectPowerup = [this](ecs::Entity* chest) {
    if (frontEnd != nullptr) frontEnd->onBoxPickup(chest);
  };
}

int Kocsi3D::Enter() {
  const CurrentMinigame current(&state);
  return GameBase::Enter() != 0 ? 1 : 0;
}

int Kocsi3D::Update() {
  if (GetKernel() == nullptr || hasServices() == 0) return 0;
  const CurrentMinigame current(&state);
  if (!ownCamera) ownCamera = std::make_unique<OwnCamera>();
  const ScopedOwnCamera camera(services.camera, *ownCamera);
  int32_t& firstFrame = minigameCarryOver().firstFrame;
  if (firstFrame == 1) {
    menuFrame();
  } else {
    inGameProcessing();
  }
  firstFrame = 0;
  return 1;
}

int Kocsi3D::Leave() {
  state.setUpPending = true;
  return 1;
}

int Kocsi3D::OnMessage(const char* text) {
  if (text == nullptr) return 1;
  const CurrentMinigame current(&state);
  static constexpr const char kType[] = "minigametype_";
  if (std::strstr(text, kType) != nullptr) {
    // Everything after the prefix's 13 characters, counted from the start.
    state.typeName = std::strlen(text) > 13 ? std::string(text + 13) : std::string();
    return 1;
  }
  if (std::strcmp(text, "gamerewardgift") == 0) {
    frontEnd->n_coin += 10;
    state.runValues.game_rated = 1;
    frontEnd->saveGame();
    frontEnd->refreshStatusTexts();
  }
  if (std::strstr(text, "DIALOG") != nullptr) {
    const cDialogMessage message(text);
    const std::string& control = message.GetControlName();
    if ((control == "icon_ads_coin_button" || control == "icon_ads_star_button") && videoAds) {
      state.adRewardKind = control == "icon_ads_coin_button" ? 1 : 2;
      videoAds->ShowVideo();
    }
    MenuState::ingameMenu(message.parentName, message.GetControlName());
  } else {
    frontEnd->onMessage(text);
  }
  if (std::strcmp(text, "iphone_applicationDidEnterBackground") == 0) {
    if (cDialogSettings* store = GetDialogFrameworkSettings().store) store->Save();
    SaveMinigameProgress(false);
    frontEnd->saveGame();
  }
  return 1;
}

void Kocsi3D::loadResources() {
  if (services.texture != nullptr) {
    for (const char* name : {"loading", "launch", "background_map", "timer_gradient", "background"}) {
      services.texture->Get("texture/minigame/", name, 0, 1, false);
    }
  }
  loadResourceSounds();
  static const char* const kDialogSets[7] = {"menuDummy",  "menu2Dummy", "menu3Dummy", "menu4Dummy",
                                             "menu5Dummy", "menu6Dummy", "menu7Dummy"};
  const int32_t mode = std::clamp(modeSettings().mode, 1, 7);
  if (services.texture != nullptr && rootDialog == nullptr) {
    cDialogLoader loader;
    rootDialog = loader.Load("script/minigame/", kDialogSets[mode - 1], this);
    // The game object lays its dialogs out itself, in its screen target's
    // size: the dialogs' global pass leaves them, whatever the file says.
    if (rootDialog != nullptr) {
      rootDialog->SetSeparated(true);
      rootDialog->VisitTree();
    }
  }
  for (const char* name :
       {"minigame_main", "minigame_loadingscreen", "minigame_launchscreen", "minigame_soldiers", "minigame_ingame"}) {
    showDialog(name, true);
  }
  showDialog("minigame_effectscreen", false);
  cManAtlasMap* atlases = services.atlas;
  sAtlasItem* background = atlases != nullptr ? atlases->FindItem("background") : nullptr;
  if (background != nullptr && background->texture != nullptr) {
    insetAtlasItemOnce(*background, 10.0f, static_cast<float>(background->texture->GetWidth()),
                       static_cast<float>(background->texture->GetHeight()), minigameCarryOver().backgroundInset);
  }
}

void Kocsi3D::createSystems() {
  if (lineMesh != nullptr) lineMesh->halfWidth = 0.05f;
  Scene* current = state.scene;
  if (current != nullptr) {
    TerrainProfile& profile = current->terrain().terrainProfile;
    profile.factor = 0.5f;
    profile.length = 1000;
    profile.knots = profile.length / 20;
    for (const VECTOR2& p : {VECTOR2{0, 0.9f}, VECTOR2{0.3f, 0.9f}, VECTOR2{0.5f, 0.5f}, VECTOR2{1.0f, 0.1f}}) {
      profile.mixPoints.push_back(p);
    }
    for (const VECTOR2& p : {VECTOR2{0, 0.1f}, VECTOR2{0.3f, 0.1f}, VECTOR2{0.5f, 0.6f}, VECTOR2{1.0f, 0.7f}}) {
      profile.gainPoints.push_back(p);
    }
  }
  loadModeSounds();
  world = util::smartPtr<ecs::World>(new ecs::World());
  const util::smartPtr<Scene> scene(current);
  editorControl = util::smartPtr<EditorControlSystem>(new EditorControlSystem());
  editorControl->setScene(world.get(), scene);
  if (current != nullptr) current->init(world.get());
  dynamicsStepper = util::smartPtr<DynamicsStepper>(new DynamicsStepper());
  dynamicsStepper->setScene(world.get(), scene);
  collisionSystem = util::smartPtr<CollisionSystem>(new CollisionSystem());
  collisionSystem->setScene(world.get(), scene);
  gameControl = util::smartPtr<GameControlSystem2>(new GameControlSystem2());
  gameControl->setScene(world.get(), scene);
  if (current != nullptr) {
    for (const Scene::EntityHandle& handle : current->worlds) {
      ecs::Entity* physical = handle.get();
      if (physical == nullptr) continue;
      EventPostSolve::Handler onSolve;
      util::bindFirst(&GameControlSystem2::onPostSolve, gameControl.get(), onSolve);
      gameControl->addNamedConnection(physical->connect<EventPostSolve>(onSolve), "");
    }
  }
  // The step handlers once: the post-step one must run once per step.
  ecs::EventPreUpdate::Handler pre;
  util::bindFirst(&GameControlSystem2::beforePhysics, gameControl.get(), pre);
  gameControl->addNamedConnection(dynamicsStepper->connect<ecs::EventPreUpdate>(pre), "");
  ecs::EventPostUpdate::Handler post;
  util::bindFirst(&GameControlSystem2::afterPhysics, gameControl.get(), post);
  gameControl->addNamedConnection(dynamicsStepper->connect<ecs::EventPostUpdate>(post), "");

  cameraSystem = util::smartPtr<CameraSystem>(new CameraSystem());
  cameraSystem->setScene(world.get(), scene);
  cameraControl = util::smartPtr<CameraControlSystem>(new CameraControlSystem());
  cameraControl->setScene(world.get(), scene);
  renderingSystem = util::smartPtr<RenderingSystem>(new RenderingSystem());
  renderingSystem->setScene(world.get(), scene);
  soundSystem = util::smartPtr<SoundSystem>(new SoundSystem());
  soundSystem->setScene(world.get(), scene);
  hudSystem = util::smartPtr<HUDSystem>(new HUDSystem());
  hudSystem->setScene(world.get(), scene);
  animSystem = util::smartPtr<AnimSystem>(new AnimSystem());
  animSystem->setScene(world.get(), scene);

  if (services.sound != nullptr) {
    if (cSoundMusic* music = services.sound->GetMusic()) music->Play("music/demo/theme", 1);
  }
  if (current != nullptr) current->restartLevel();
}

void Kocsi3D::menuFrame() {
  if (services.d3d != nullptr) services.d3d->Clear(0x1 | 0x2, 0.0f, 0.0f, 0.0f, 1.0f);
  const double dt = services.clock != nullptr ? services.clock->GetElapsedTime() : 0.0;
  if (rootDialog != nullptr) rootDialog->UpdateFrame(static_cast<float>(dt));
  frontEnd->frameUpdate(0, dt);
}

void Kocsi3D::inGameProcessing() {
  const double dt = services.clock->GetElapsedTime();
  const double raw = services.clock->GetRawElapsedTime();
  services.camera->Update(static_cast<float>(dt));
  if (Scene* scene = state.scene; scene != nullptr) {
    float x = 0;
    float y = 0;
    if (services.input->GetTouchPosition(0, &x, &y)) {
      const int32_t touch = services.input->GetTouchState(0);
      if ((touch & 2) != 0) {
        scene->panPress(x, y);
      } else if ((touch & 4) != 0) {
        scene->panRelease(x, y);
      }
      scene->panMove(x, y);
    }
    const float wheel = services.input->GetMouseState().y;
    if (wheel != 0) scene->zoomBy(wheel);
  }
  const EnvironmentColour colour = environmentColour(frontEnd->environment);
  services.d3d->Clear(0x1 | 0x2, colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f, 1.0f);
  frontEnd->frameUpdate(1, dt);
  passArcadeInputs(frontEnd, state.scene);
  frameStep(raw);
  updateHud();
  // The world frame: the launch screen, the segments, the preparation step
  // and, once the level is ready, the world drawn.
  if (renderer != nullptr) {
    // The camera and the vehicles are placed first, once there is a level.
    if (renderer->isReady() && !renderer->vehicles.empty()) renderer->prepareFrame();
    renderer->drawWorld();
  }
  if (rootDialog != nullptr) rootDialog->UpdateFrame(static_cast<float>(dt));
  services.sprite->Render(true, false);
}

void Kocsi3D::frameStep(double dt) {
  const CurrentMinigame current(&state);
  stepLogic(dt);
  if (frontEnd != nullptr) frontEnd->onFrame();
}

void Kocsi3D::stepLogic(double dt) {
  frameTime = std::clamp(dt, 0.0, kMaxFrameStep);
  ecs::World* entities = world.get();
  auto run = [&](ecs::SystemBase* system) {
    if (system != nullptr) system->runUpdate(entities, frameTime);
  };
  run(dynamicsStepper.get());
  run(collisionSystem.get());
  if (entities != nullptr) {
    ecs::ComponentRange runners(entities->entities, ecs::componentTypeId<BehaviorState>());
    for (ecs::Entity* entity : runners) entity->getComponent<BehaviorState>()->update(frameTime);
  }
  run(gameControl.get());
  run(animSystem.get());
  run(cameraControl.get());
  run(soundSystem.get());
  // Control input lasts one step: the next frame's systems see none.
  if (entities != nullptr) {
    ecs::ComponentRange controls(entities->entities, ecs::componentTypeId<ControlState>());
    for (ecs::Entity* entity : controls) {
      ControlState* control = entity->getComponent<ControlState>();
      control->value = 0;
      control->flag = 0;
    }
  }
  Scene* scene = state.scene;
  if (scene == nullptr) return;
  scene->advanceLevelTimer(frameTime);
  scene->update();
  if (scene->isPaused() || scene->run.finished || scene->run.exitReached) return;
  // The player car may not exist yet.
  ecs::Entity* car = scene->player.get();
  if (car == nullptr) return;
  if (const DualWheels* wheels = car->getComponent<DualWheels>(); wheels != nullptr && wheels->exitTimerStarted == 4) {
    playSound("nitro", 5, 0, 1, 1.0f);
  }
  if (const Fuel* fuel = car->getComponent<Fuel>();
      fuel != nullptr && fuel->amount > 0 && fuel->amount < 0.2 * fuel->capacity) {
    playSound("fuel_empty", -1, 0, 1, 1.0f);
  }
}

void Kocsi3D::submitTimeTrial(const Scene& scene) {
  cxScoreBoard* board = GetKernel()->m_scoreBoard;
  const int32_t index = scene.levelFlow().levelIndex + 8;
  // A level without a board of its own submits nowhere.
  if (board == nullptr || index < 0 || index >= board->GetBoardCount()) return;
  board->SetCurrentBoard(index);
  const double hundredths = scene.run.raceTime * 100.0;
  const bool inRange = hundredths >= 0.0 && hundredths < 9.2e18;
  board->SubmitScore(inRange ? static_cast<int64_t>(hundredths) : 0);
}

}  // namespace zqv
