// The tank game end to end, in process: the menu's tank button starts the
// demo table with the tank game, its level starts, is prepared and counts
// down, the posed tank's gun points ahead, key 2 fires the rocket slot whose
// button darkens and refills, and the rocket's hit makes a burst and a
// crater on the cabinet's screen; key 3 runs the machine gun, whose bullets
// the world frame's soldier step fires; zombies are released ahead, drawn,
// and burst when the gun kills them; a plane flies over and is drawn; the
// tank's visible cabin and gun are posed. The run plays with the weapons a
// new run has (level 0). The clock is stepped: every frame is a sixtieth of
// a second of game time. The cabinet's screen before and after the rocket's
// hit is kept in the build folder's road_screenshots
// ("tank_rocket_before.ppm", "tank_rocket_hit.ppm", and
// "tank_rocket_crater.ppm" once the burst is gone). With ZQV_ROAD_LOG set
// the game's log is printed; with ZQV_KEEP_SCREENSHOTS set to a folder a
// frame with the zombies is written there ("tank_zombies.ppm"), and one with
// a plane over the tank ("tank_plane.ppm").
#include <GL/glew.h>
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "application.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/texture.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "minigame/components/actor_records.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/framework/ecs/entity.h"
#include "minigame/framework/ecs/entity_manager.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/ant_menu.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/world/jzvrender.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/render_state.h"
#include "play/internal/game_modes.h"
#include "play/pinball_table.h"
#include "support/demo_road.h"
#include "support/held_keys.h"
#include "support/in_content_folder.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_image.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"

using namespace zqv;

namespace tank_road_cases {

constexpr int32_t kKeyRight = 262;
constexpr int32_t kKey2 = 50;
constexpr int32_t kKey3 = 51;
constexpr double kSteppedFrame = 1.0 / 60.0;

// The road's frames, clicks and keys through the game's own loop.
using TankRoad = testsupport::DemoRoad;

struct sTankRoadResult {
  bool ran = false;
  std::string minigameId;
  int32_t mode = -1;
  bool shootButtonsCut = false;  // the four shoot buttons draw through their alpha cuts
  bool levelStarted = false;
  bool prepared = false;
  bool promptShown = false;
  bool running = false;
  bool gunAlongTheBarrel = false;  // the posed tank's muzzle lies ahead of the barrel's rear
  bool rocketReadyBefore = false;
  bool rocketFired = false;  // key 2: the slot spent, its cooldown started
  float cutAfterKey = -1;
  float cutLater = -1;
  bool rocketFlew = false;       // its rocket in flight
  bool rocketHit = false;        // and gone where it hit
  bool burstWhereItHit = false;  // the world's last explosion there
  bool burstQueued = false;      // a burst effect queued there
  float craterDepth = 0;         // the ground's new dent near the hit (negative)
  bool hitOnScreen = false;      // the hit within the cabinet's view
  float hitX = -1;               // there, 0..1 along the columns and rows
  float hitY = -1;
  int32_t hitAreaChanged = -1;  // pixels of the hit's area changed by the burst
  int32_t restOfScreenChanged = -1;
  bool rocketReadyAgain = false;
  float cutWhenReady = -1;
  bool gunFired = false;         // key 3 pressed with a zombie in reach
  bool tracersFlying = false;    // key 3: the machine gun's bullets in the scene's list
  bool zombiesReleased = false;  // ground enemies walking ahead of the tank
  bool zombieDrawn = false;      // one of them with its frames in view
  bool zombieBurst = false;      // one killed by the gun bursts into pieces
  int32_t diedBefore = -1;
  int32_t diedAfter = -1;
  std::string gunLoop;            // what the gun's loop saw when it stopped
  bool cabinAndGunPosed = false;  // the visible turret meshes follow the posing
  bool planeFlew = false;         // a plane record moved over half a second
  bool planeDrawn = false;        // and its model was placed where it flies
  bool planeOverTank = false;     // a plane came in over the tank
};

// The first flying plane's index in the front end's list; -1 without one.
int32_t FirstPlane(const antMenu& menu) {
  for (size_t i = 0; i < menu.soldierStep().soldiers.size(); ++i) {
    if (menu.soldierStep().soldiers[i].kind == 2 && menu.soldierStep().soldiers[i].active != 0)
      return static_cast<int32_t>(i);
  }
  return -1;
}
sTankRoadResult g_tank;

// The cabinet's screen as the minigame last drew it (its rows as the
// projection's y runs, the top row first).
struct CabinetImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;
};

CabinetImage ReadCabinet(cXKernel* k) {
  CabinetImage image;
  cRenderTarget* target = k->m_manRenderTarget != nullptr ? k->m_manRenderTarget->Lookup("rtg_gameRender") : nullptr;
  cTexture* colour = target != nullptr ? target->GetColorTexture() : nullptr;
  if (colour == nullptr) return image;
  image.width = colour->GetWidth();
  image.height = colour->GetHeight();
  image.rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
  glBindTexture(GL_TEXTURE_2D, colour->GetGLName());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return image;
}

// Kept in the build folder's road screenshots.
void KeepCabinet(const CabinetImage& image, const char* name) {
  const std::filesystem::path folder = std::filesystem::path(ZQV_CONTENT_PARENT).parent_path() / "road_screenshots";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::ofstream out(folder / name, std::ios::binary);
  out << "P6\n" << image.width << " " << image.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
}

// The pixels of a box of the two images (centre in 0..1 along the rows and
// columns, half sizes as shares) that differ by more than 40 in a channel.
int32_t ChangedPixels(const CabinetImage& a, const CabinetImage& b, float cx, float cy, float hw, float hh) {
  if (a.width != b.width || a.height != b.height || a.rgb.empty()) return -1;
  const int32_t x0 = std::max(0, static_cast<int32_t>((cx - hw) * static_cast<float>(a.width)));
  const int32_t x1 = std::min(a.width, static_cast<int32_t>((cx + hw) * static_cast<float>(a.width)));
  const int32_t y0 = std::max(0, static_cast<int32_t>((cy - hh) * static_cast<float>(a.height)));
  const int32_t y1 = std::min(a.height, static_cast<int32_t>((cy + hh) * static_cast<float>(a.height)));
  int32_t changed = 0;
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 3;
      for (size_t c = 0; c < 3; ++c) {
        if (std::abs(static_cast<int32_t>(a.rgb[i + c]) - static_cast<int32_t>(b.rgb[i + c])) > 40) {
          ++changed;
          break;
        }
      }
    }
  }
  return changed;
}

// A world point on the cabinet's screen (0..1 along its columns and rows)
// through the view and projection the world was last drawn with.
bool OnScreen(const float (&viewProjection)[16], float x, float y, float z, float& sx, float& sy) {
  const float* m = viewProjection;
  const float cx = x * m[0] + y * m[4] + z * m[8] + m[12];
  const float cy = x * m[1] + y * m[5] + z * m[9] + m[13];
  const float cw = x * m[3] + y * m[7] + z * m[11] + m[15];
  if (!(cw > 0.0f)) return false;
  sx = cx / cw * 0.5f + 0.5f;
  sy = cy / cw * 0.5f + 0.5f;
  return sx >= 0.0f && sx <= 1.0f && sy >= 0.0f && sy <= 1.0f;
}

// The player's rocket in flight: an entity with the rocket's flight record
// that was not there before the key.
ecs::Entity* NewRocket(const Scene& scene, const std::set<int32_t>& before) {
  if (scene.world == nullptr || scene.world->entities == nullptr) return nullptr;
  ecs::ComponentRange flights(scene.world->entities, ecs::componentTypeId<extraRocket>());
  for (ecs::Entity* entity : flights) {
    const extraRocket* flight = entity->getComponent<extraRocket>();
    if (flight->label1 == "rocket" && before.count(entity->id) == 0) return entity;
  }
  return nullptr;
}

std::set<int32_t> Flights(const Scene& scene) {
  std::set<int32_t> ids;
  if (scene.world == nullptr || scene.world->entities == nullptr) return ids;
  ecs::ComponentRange flights(scene.world->entities, ecs::componentTypeId<extraRocket>());
  for (ecs::Entity* entity : flights) ids.insert(entity->id);
  return ids;
}

// The lowest dent the ground's deformation gained between two copies, over
// the samples within 8 units of x.
float DeepestNewDent(const HeightMap2d& map, const std::vector<float>& before, float x) {
  const int64_t centre = static_cast<int64_t>(x / map.spacing);
  const int64_t reach = static_cast<int64_t>(8.0f / map.spacing);
  float deepest = 0;
  for (int64_t i = centre - reach; i <= centre + reach; ++i) {
    if (i < 0 || i >= static_cast<int64_t>(map.deformation.size())) continue;
    const float old = i < static_cast<int64_t>(before.size()) ? before[static_cast<size_t>(i)] : 0.0f;
    deepest = std::min(deepest, map.deformation[static_cast<size_t>(i)] - old);
  }
  return deepest;
}

// Follows the rocket until it is gone; its last place is where it hit.
bool FollowToTheHit(TankRoad& road, const util::Handle<ecs::Entity>& rocket, b2Vec2& last) {
  return road.FramesUntil(
      [&] {
        const ecs::Entity* entity = rocket.get();
        const RigidBody* body = entity != nullptr ? entity->getComponent<RigidBody>() : nullptr;
        if (body != nullptr && !body->bodies.empty()) last = body->bodies.front()->GetPosition();
        return entity == nullptr;
      },
      1200, "the rocket's hit");
}

// What the rocket's hit left: the world's explosion and a queued burst
// there, the ground's dent, and the cabinet's screen changed where the hit
// is drawn (the view of the world's last drawing).
void SeeTheHit(TankRoad& road, const jzvrender& world, const HeightMap2d* map, const std::vector<float>& dentsBefore,
               const CabinetImage& before, const float (&viewProjection)[16], const b2Vec2& hit) {
  const VECTOR3 burst = world.values.lastExplosion;
  g_tank.burstWhereItHit = std::fabs(burst.x - hit.x) < 2.0f;
  for (const EffectRecord& effect : world.shared->effectQueue) {
    if ((effect.kind == 0 || effect.kind == 1) && std::fabs(effect.x - hit.x) < 2.0f) g_tank.burstQueued = true;
  }
  if (map != nullptr) g_tank.craterDepth = DeepestNewDent(*map, dentsBefore, hit.x);
  road.Frames(6);
  const CabinetImage after = ReadCabinet(road.k);
  g_tank.hitOnScreen = OnScreen(viewProjection, hit.x, hit.y, burst.z, g_tank.hitX, g_tank.hitY);
  g_tank.hitAreaChanged = g_tank.hitOnScreen ? ChangedPixels(before, after, g_tank.hitX, g_tank.hitY, 0.1f, 0.12f) : -1;
  g_tank.restOfScreenChanged = ChangedPixels(before, after, 0.5f, 0.5f, 0.5f, 0.5f);
  KeepCabinet(before, "tank_rocket_before.ppm");
  KeepCabinet(after, "tank_rocket_hit.ppm");
}

// Key 2: the rocket slot fires; its button darkens and refills over the
// cooldown (25 s: a run starts with the weapon parts at level 0), and the
// slot is ready again when it runs out. The rocket flies until it hits:
// its burst is queued and drawn where it hit, and the ground is dented.
void PlayTheRocket(TankRoad& road, Kocsi3D& game, Scene& scene) {
  jzvrender& world = *game.renderer;
  float viewProjection[16] = {};
  // The world's camera, read while the world draws its soldiers.
  const std::function<void(int32_t)> drawSoldiers = world.frameSteps.drawSoldiers;
  world.frameSteps.drawSoldiers = [&world, &viewProjection, drawSoldiers](int32_t pass) {
    if (world.camera != nullptr) world.camera->GetMatrix(viewProjection, cManCamera::MATRIX_VIEWPROJECTION);
    if (drawSoldiers) drawSoldiers(pass);
  };
  const ecs::Entity* ground = scene.getGround(scene.groundsPart().currentGround).get();
  const HeightMap2d* map = ground != nullptr ? ground->getComponent<HeightMap2d>() : nullptr;
  const std::vector<float> dentsBefore = map != nullptr ? map->deformation : std::vector<float>{};
  const std::set<int32_t> flightsBefore = Flights(scene);
  const CabinetImage before = ReadCabinet(road.k);
  const int32_t keyFrame = road.frames;
  g_tank.rocketReadyBefore = scene.frontEndValues().shootReady[1] == 1;
  road.keys = {kKey2};
  road.Frames(2);
  road.keys.clear();
  g_tank.rocketFired = scene.frontEndValues().shootReady[1] == 0 && scene.frontEndValues().shootCooldown[1] > 0;
  road.Frames(2);
  g_tank.cutAfterKey = game.frontEnd->shaderSet().alphaCuts["alphacut1"];

  util::Handle<ecs::Entity> rocket;
  g_tank.rocketFlew = road.FramesUntil(
      [&] {
        rocket = NewRocket(scene, flightsBefore);
        return rocket.get() != nullptr;
      },
      120, "the rocket in flight");
  b2Vec2 hit{0, 0};
  g_tank.rocketHit = g_tank.rocketFlew && FollowToTheHit(road, rocket, hit);
  if (g_tank.rocketHit) SeeTheHit(road, world, map, dentsBefore, before, viewProjection, hit);
  world.frameSteps.drawSoldiers = drawSoldiers;
  // The burst gone, the crater stays.
  road.Frames(keyFrame + 360 - road.frames);
  if (g_tank.rocketHit) KeepCabinet(ReadCabinet(road.k), "tank_rocket_crater.ppm");

  road.Frames(keyFrame + 450 - road.frames);  // 7.5 s after the key, under a third of the cooldown
  g_tank.cutLater = game.frontEnd->shaderSet().alphaCuts["alphacut1"];
  g_tank.rocketReadyAgain =
      road.FramesUntil([&] { return scene.frontEndValues().shootReady[1] == 1; }, 2400, "the rocket ready again");
  road.Frames(1);
  g_tank.cutWhenReady = game.frontEnd->shaderSet().alphaCuts["alphacut1"];
}

// The gun loop's frames, presses of key 3 and frames stood waiting, and
// where the zombies ahead stood against the muzzle when it stopped.
std::string GunLoopSummary(const antMenu& menu, const Scene& scene, int32_t frames, int32_t shots, int32_t waited) {
  const VECTOR3& muzzle = scene.worldValues().effectPoints[1];
  char line[160];
  std::snprintf(line, sizeof(line),
                "%d frames, key 3 on %d, stood %d, running %d; zombies ahead (dx, dy, half height):", frames, shots,
                waited, scene.run.running ? 1 : 0);
  std::string text = line;
  for (const SoldierRecord& r : menu.soldierStep().soldiers) {
    if (r.kind != 3 || r.active == 0 || r.x < muzzle.x) continue;
    std::snprintf(line, sizeof(line), " (%.1f, %.1f, %.1f %s)", r.x - muzzle.x, r.y - muzzle.y, r.halfHeight,
                  r.header.next.c_str());
    text += line;
  }
  return text;
}

// Key 3 runs the machine gun (4 s of fire, then 30 s to reload at level 0);
// each frame's soldier step fires its bullets. The zombies are released
// ahead of the tank and drawn; the player drives up to them and fires
// whenever the gun is ready and a drawn zombie is within its bullets'
// reach, until one is killed and bursts.
void PlayTheGun(TankRoad& road, Kocsi3D& game, Scene& scene) {
  antMenu* menu = game.frontEnd;
  const auto aheadOfTank = [&](const SoldierRecord& record) {
    return record.kind == 3 && record.active != 0 && record.header.next == "walk" &&
           record.actors.first.get() != nullptr && record.x > scene.worldValues().effectPoints[1].x;
  };
  const auto anyZombie = [&](const std::function<bool(const SoldierRecord&)>& test) {
    for (const SoldierRecord& record : menu->soldierStep().soldiers) {
      if (test(record)) return true;
    }
    return false;
  };
  // Within the bullets' reach (40 from the tank) and level with the muzzle.
  const auto inReach = [&](const SoldierRecord& r) {
    const VECTOR3& muzzle = scene.worldValues().effectPoints[1];
    return aheadOfTank(r) && r.frameCount > 0 && r.x < muzzle.x + 30.0f && std::fabs(r.y - muzzle.y) < r.halfHeight;
  };
  const auto near = [&](const SoldierRecord& r) {
    return aheadOfTank(r) && r.x < scene.worldValues().effectPoints[1].x + 25.0f;
  };
  g_tank.zombiesReleased = road.FramesUntil([&] { return anyZombie(aheadOfTank); }, 600, "zombies released");
  g_tank.zombieDrawn = road.FramesUntil(
      [&] { return anyZombie([&](const SoldierRecord& r) { return aheadOfTank(r) && r.frameCount > 0; }); }, 600,
      "a zombie drawn");
  g_tank.diedBefore = menu->soldierStep().zombieDiedCC;
  // The tank drives on while no zombie is near and fires whenever the gun
  // is ready and one is within reach, until one bursts or the run ends. A
  // zombie near but never level with the muzzle (held on a ridge or in a
  // dip) is not waited for longer than 5 s in a row with the gun ready: the
  // tank rolls on for 1 s. While the gun fires and reloads it stands.
  int32_t frames = 0;
  int32_t shots = 0;
  int32_t waited = 0;
  int32_t standing = 0;
  int32_t rolling = 0;
  for (; frames < 9000 && !g_tank.zombieBurst && scene.run.running; ++frames) {
    const bool fire = scene.frontEndValues().shootReady[3] == 1 && anyZombie(inReach);
    if (standing >= 300) rolling = 60;
    const bool wait = !fire && rolling == 0 && anyZombie(near);
    standing = wait && scene.frontEndValues().shootReady[3] == 1 ? standing + 1 : 0;
    rolling = std::max(0, rolling - 1);
    road.keys = fire ? std::vector<int32_t>{kKey3} : wait ? std::vector<int32_t>{} : std::vector<int32_t>{kKeyRight};
    if (!road.Frame()) break;
    shots += fire ? 1 : 0;
    waited += wait ? 1 : 0;
    if (fire) g_tank.gunFired = true;
    g_tank.tracersFlying = g_tank.tracersFlying || !scene.soldierShots.empty();
    g_tank.zombieBurst = anyZombie([](const SoldierRecord& r) { return r.kind == 3 && r.animMode == 2 && r.active; });
  }
  road.keys.clear();
  g_tank.diedAfter = menu->soldierStep().zombieDiedCC;
  g_tank.gunLoop = GunLoopSummary(*menu, scene, frames, shots, waited);
}

void PlayTheTankGame(TankRoad& road) {
  if (!road.WaitUntil([&] { return road.Current() == "menu" && TankRoad::Shown("minigame_tank"); }, "the menu")) return;
  if (!road.Click("minigame_tank")) return;
  if (!road.WaitUntil([&] { return currentGame() != nullptr && currentGame()->frontEnd != nullptr; }, "the tank game"))
    return;
  Kocsi3D* game = currentGame();
  g_tank.minigameId = road.Game()->GetModes().minigameId;
  g_tank.mode = modeSettings().mode;
  g_tank.shootButtonsCut = true;
  for (const char* number : {"1", "2", "3", "4"}) {
    cDialogBase* button = FindDialog((std::string("shoot") + number + "_button").c_str());
    g_tank.shootButtonsCut =
        g_tank.shootButtonsCut && button != nullptr && button->GetShaderName() == std::string("alphacut") + number;
  }

  // The level starts behind the start dialog, its world is prepared, a key
  // answers the prompt and the count runs.
  g_tank.levelStarted = road.WaitUntil([&] { return game->state.levelStarted != 0; }, "the level started");
  if (!g_tank.levelStarted || game->renderer == nullptr) return;
  g_tank.prepared = road.WaitUntil([&] { return game->renderer->readiness.load() == 7; }, "the world prepared");
  g_tank.promptShown = road.FramesUntil([] { return TankRoad::Shown("pressstart_4"); }, 300, "the press-start prompt");
  road.keys = {kKeyRight};
  road.Frames(1);
  road.keys.clear();
  g_tank.running =
      road.FramesUntil([&] { return currentScene() != nullptr && currentScene()->run.running; }, 400, "the run");
  if (!g_tank.running) return;
  Scene* scene = currentScene();
  const int32_t planeIndex = FirstPlane(*game->frontEnd);
  const float planeX = planeIndex >= 0 ? game->frontEnd->soldierStep().soldiers[planeIndex].x : 0.0f;
  road.Frames(30);
  if (planeIndex >= 0 && static_cast<size_t>(planeIndex) < game->frontEnd->soldierStep().soldiers.size()) {
    const SoldierRecord* plane = &game->frontEnd->soldierStep().soldiers[planeIndex];
    const ecs::Entity* entity = plane->actors.first.get();
    const extraSoldier* soldier = entity != nullptr ? entity->getComponent<extraSoldier>() : nullptr;
    g_tank.planeFlew = std::fabs(plane->x - planeX) > 1.0f;
    g_tank.planeDrawn = soldier != nullptr && std::fabs(soldier->modelOffset[0] - plane->x) < 1.0f;
  }
  const VECTOR3 muzzle = scene->worldValues().effectPoints[1];
  const VECTOR3 rear = scene->worldValues().effectPoints[4];
  g_tank.gunAlongTheBarrel = muzzle.x > rear.x + 0.5f && std::fabs(muzzle.z - rear.z) < 0.5f;

  PlayTheRocket(road, *game, *scene);
  PlayTheGun(road, *game, *scene);
  antMenu* menu = game->frontEnd;
  road.Frames(10);
  road.KeepFrame("tank_zombies.ppm");
  g_tank.planeOverTank = road.FramesUntil(
      [&] {
        const float tankX = scene->worldValues().effectPoints[1].x;
        for (const SoldierRecord& r : menu->soldierStep().soldiers) {
          if (r.kind == 2 && r.active != 0 && r.x > tankX && r.x < tankX + 15.0f) return true;
        }
        return false;
      },
      900, "a plane over the tank");
  road.KeepFrame("tank_plane.ppm");
  // The visible cabin and gun follow the turret posing, the gun ahead.
  cObjectEntry* tank = game->renderer->objects != nullptr ? game->renderer->objects->Lookup("tank01") : nullptr;
  cMesh* cabin = tank != nullptr ? tank->GetMesh("Cabin") : nullptr;
  cMesh* gun = tank != nullptr ? tank->GetMesh("MachineGun") : nullptr;
  if (cabin != nullptr && gun != nullptr) {
    MATRIX4 cabinMatrix;
    MATRIX4 gunMatrix;
    cabin->GetMatrix(&cabinMatrix);
    gun->GetMatrix(&gunMatrix);
    g_tank.cabinAndGunPosed = sMeshRenderState::Read(cabin->RenderState->TransformMode) == -1 &&
                              sMeshRenderState::Read(gun->RenderState->TransformMode) == -1 &&
                              gunMatrix.m[12] > cabinMatrix.m[12];
  }
}

void RunTankRoad(cXKernel* k) {
  if (!k->m_window->IsReady() || k->m_eventControl == nullptr || k->m_d3d == nullptr || k->m_controll == nullptr) {
    return;
  }
  g_tank.ran = true;
  k->Hooks().updateClock = [](cXKernel* kernel) {
    kernel->m_clock->Update();
    kernel->m_clock->SetFrameTime(kSteppedFrame);
  };
  TankRoad road(k);
  PlayTheTankGame(road);
  if (TankRoad::Shown("main_button_exit")) road.Click("main_button_exit");
  for (int32_t i = 0; i < 100 && road.Frame(); ++i) {
  }
}

std::string RunTheGame(void (*road)(cXKernel*)) {
  cXKernel* kernel = GetKernel();
  ConfigureApplication(kernel);
  kernel->Hooks().runMainLoop = road;
  const char* argv[] = {"rivovid"};
  testing::internal::CaptureStdout();
  kernel->Run(1, argv);
  cXDebug::WaitLogWritten();
  return testing::internal::GetCapturedStdout();
}

TEST(TankRoad, MenuTankButtonStartsTheTankGameWhoseRocketAndGunFireByKeys) {
  testsupport::InContentFolder folder(ZQV_CONTENT_PARENT);
  ASSERT_TRUE(folder.Entered()) << ZQV_CONTENT_PARENT;
  g_tank = sTankRoadResult{};
  const std::string log = RunTheGame(&RunTankRoad);
  if (!g_tank.ran) GTEST_SKIP() << "no display for GLFW";
  if (std::getenv("ZQV_ROAD_LOG") != nullptr || HasFailure()) std::fprintf(stderr, "%s", log.c_str());
  EXPECT_EQ(g_tank.minigameId, "minigame_TankvsZombie");
  EXPECT_EQ(g_tank.mode, 1);
  EXPECT_TRUE(g_tank.shootButtonsCut);
  EXPECT_TRUE(g_tank.levelStarted);
  EXPECT_TRUE(g_tank.prepared) << "the tank level's world prepared in the background";
  EXPECT_TRUE(g_tank.promptShown);
  EXPECT_TRUE(g_tank.running) << "the run starts after the count";
  EXPECT_TRUE(g_tank.gunAlongTheBarrel) << "the posed tank's gun points ahead";
  EXPECT_TRUE(g_tank.rocketReadyBefore);
  EXPECT_TRUE(g_tank.rocketFired) << "key 2 fires the rocket slot";
  EXPECT_GT(g_tank.cutAfterKey, 0.9f) << "its button dark at first";
  EXPECT_LT(g_tank.cutAfterKey, 1.0f);
  EXPECT_LT(g_tank.cutLater, g_tank.cutAfterKey - 0.2f) << "and refilling over the cooldown";
  EXPECT_TRUE(g_tank.rocketFlew) << "the rocket flies";
  EXPECT_TRUE(g_tank.rocketHit) << "and hits";
  EXPECT_TRUE(g_tank.burstWhereItHit) << "the world's explosion is where the rocket hit";
  EXPECT_TRUE(g_tank.burstQueued) << "a burst is queued there";
  EXPECT_LT(g_tank.craterDepth, -0.05f) << "the hit digs a crater";
  EXPECT_TRUE(g_tank.hitOnScreen) << "the hit is in the cabinet's view";
  EXPECT_GT(g_tank.hitAreaChanged, 100) << "the burst and the crater change the hit's area on screen at " << g_tank.hitX
                                        << ", " << g_tank.hitY << " (of " << g_tank.restOfScreenChanged
                                        << " changed pixels)";
  EXPECT_TRUE(g_tank.rocketReadyAgain);
  EXPECT_EQ(g_tank.cutWhenReady, 1.0f) << "a ready slot's button is whole";
  EXPECT_TRUE(g_tank.gunFired) << "a zombie came within the gun's reach";
  EXPECT_TRUE(g_tank.tracersFlying) << "key 3 runs the machine gun";
  EXPECT_TRUE(g_tank.zombiesReleased) << "zombies walk ahead after the count";
  EXPECT_TRUE(g_tank.zombieDrawn) << "a released zombie is drawn";
  EXPECT_TRUE(g_tank.zombieBurst) << "a zombie killed by the gun bursts; the gun's loop: " << g_tank.gunLoop;
  std::fprintf(stderr, "the gun's loop: %s\n", g_tank.gunLoop.c_str());
  EXPECT_GT(g_tank.diedAfter, g_tank.diedBefore) << "the kill is counted";
  EXPECT_TRUE(g_tank.cabinAndGunPosed) << "the tank's visible cabin and gun are posed";
  EXPECT_TRUE(g_tank.planeFlew) << "the planes fly";
  EXPECT_TRUE(g_tank.planeDrawn) << "a flying plane is drawn where it is";
  EXPECT_TRUE(g_tank.planeOverTank) << "the planes come in over the tank";
  const size_t fired = log.find("ACTION simpleRocket");
  EXPECT_NE(fired, std::string::npos) << "the rocket's action is logged";
  EXPECT_NE(log.find("meteor_impact_metal", fired == std::string::npos ? 0 : fired), std::string::npos)
      << "its hit's sound is logged";
  for (const char* file : {"carsettings_min_1.xml", "carsettings_max_1.xml", "terrain_base.txt"}) {
    EXPECT_EQ(log.find(std::string("Open failed [script\\minigame\\level\\") + file), std::string::npos)
        << "the tank game's level data: " << file;
  }
  for (const char* name : {"pressstart_4", "soldierScore0", "chkpnt_txt", "ingame_score_level_text"}) {
    EXPECT_EQ(log.find(std::string("Search failed [") + name + "]"), std::string::npos) << name;
  }
}

}  // namespace tank_road_cases
