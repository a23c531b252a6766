#include "minigame/systems/hud_system.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <sstream>

#include "draw2d/font_manager.h"
#include "kernel/text_util.h"
#include "minigame/components/object_components.h"
#include "minigame/components/physics_components.h"
#include "minigame/components/spatial_components.h"
#include "minigame/components/vehicle_components.h"
#include "minigame/framework/ecs/component_type.h"
#include "minigame/framework/ecs/query.h"
#include "minigame/framework/ecs/world.h"
#include "minigame/state/kocsi3d.h"
#include "minigame/state/minigame_state.h"
#include "minigame/state/scene.h"
#include "minigame/systems/editor_selection.h"

namespace zqv {

namespace {

constexpr float kHudNoClip[4] = {-2.0f, -2.0f, 2.0f, 2.0f};

b2Body* hudBodyOf(const ecs::Entity& entity) {
  const RigidBody* rigid = entity.getComponent<RigidBody>();
  return rigid != nullptr && !rigid->bodies.empty() ? rigid->bodies.front() : nullptr;
}

std::string hudLine(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

void drawHudGreen(OverlayText& out, float x, float y, const std::string& line) {
  out.drawText(HUDSystem::kFont, x, y, kHudNoClip, HUDSystem::kAlignment, HUDSystem::kGreen, 0, line);
}

}  // namespace

void FontManagerText::setScale(const std::string& font, float scale) {
  if (cFont* found = fonts != nullptr ? fonts->Search(font) : nullptr) found->scale = scale;
}

void FontManagerText::drawText(const std::string& font, float x, float y, const float clip[4], uint32_t flags,
                               uint32_t colour, int32_t layer, const std::string& text) {
  // The layer is the sprite queue's argument; the game passes 0 (no shader).
  (void)layer;
  if (cFont* found = fonts != nullptr ? fonts->Search(font) : nullptr) {
    found->DrawText(x, y, clip[0], clip[1], clip[2], clip[3], flags, colour, nullptr, Utf8ToWideString(text));
  }
}

std::string collectableLabel(const ecs::Entity& entity) {
  std::ostringstream label;
  const char* separator = "";
  auto part = [&](const char* name) {
    label << separator << name;
    separator = "_";
  };
  if (entity.hasComponent<Exit>()) part("exit");
  if (const Bonus* bonus = entity.getComponent<Bonus>()) {
    if (bonus->stars != 0) {
      part("stars:");
      label << bonus->stars;
    }
    if (bonus->coins != 0) {
      part("coins:");
      label << bonus->coins;
    }
    if (bonus->time != 0.0) {
      part("time:");
      label << bonus->time;
    }
  }
  if (const Fuel* fuel = entity.getComponent<Fuel>()) {
    part("fuel:");
    label << fuel->capacity;
  }
  return label.str();
}

void HUDSystem::update(ecs::World* entityWorld, double) {
  OverlayText* out = text.get();
  FontManagerText kernelFonts(currentGame() != nullptr ? currentGame()->services.font : nullptr);
  if (out == nullptr) out = &kernelFonts;
  drawLabels(entityWorld, *out);
  drawColumn(*out);
}

void HUDSystem::drawLabels(ecs::World* entityWorld, OverlayText& out) {
  if (entityWorld == nullptr || entityWorld->entities == nullptr || !scene) return;
  const EditorSelection selection = currentEditorSelection();
  ecs::ComponentRange collectables(entityWorld->entities, ecs::componentTypeId<Collectable>());
  for (ecs::Entity* entity : collectables) {
    if (selection.singleGround()) {
      const ecs::Entity* ground = scene->getGround(selection.index).get();
      const b2Body* groundBody = ground != nullptr ? hudBodyOf(*ground) : nullptr;
      if (groundBody == nullptr) continue;
      const b2Body* body = hudBodyOf(*entity);
      if (body == nullptr || body->GetWorld() != groundBody->GetWorld()) continue;
    }
    const Position* at = entity->getComponent<Position>();
    if (at == nullptr) continue;
    const std::string label = collectableLabel(*entity);
    out.setScale(kFont, 0.75f);
    const VECTOR2 screen = scene->worldToScreen(at->x, at->y);
    if (!label.empty()) out.drawText(kFont, screen.x, screen.y, kHudNoClip, kAlignment, kWhite, 0, label);
    out.setScale(kFont, 1.0f);
  }
}

void HUDSystem::drawColumn(OverlayText& out) {
  out.setScale(kFont, 1.0f);
  if (!scene) return;
  const VECTOR2 focus = scene->getCameraFocusPosition();
  drawHudGreen(out, 0.5f, 0.0f, hudLine("position(m) : %.2f", focus.x));
  if (const ecs::Entity* ground = scene->getGround(scene->groundsPart().currentGround).get()) {
    if (const HeightMap2d* map = ground->getComponent<HeightMap2d>()) {
      drawHudGreen(out, 0.5f, 0.05f, hudLine("height(m) : %.2f", map->getHeight(focus.x)));
    }
  }
  if (scene->run.finished) {
    drawHudGreen(out, 0.5f, 0.1f, "Game Over");
    drawHudGreen(out, 0.5f, 0.15f, scene->isWin() ? "You Win!" : "You Loose!");
  }
  const ecs::Entity* player = scene->player.get();
  if (player != nullptr) {
    if (const b2Body* body = hudBodyOf(*player)) {
      const b2Vec2 velocity = body->GetLinearVelocity();
      const double speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y) * 3.6;
      drawHudGreen(out, 0.75f, 0.0f, hudLine("speed(km/h) : %.2f", speed));
    }
  }
  drawHudGreen(out, 0.75f, 0.1f, hudLine("time(s): %.2f/%.2f", scene->ruleValues().timeLimit, scene->run.raceTime));
  if (player == nullptr) return;
  float y = 0.25f;
  if (const Fuel* fuel = player->getComponent<Fuel>())
    drawHudGreen(out, 0.75f, y, hudLine("fuel(l) : %.3f", fuel->amount));
  y = 0.3f;
  if (const Nitro* nitro = player->getComponent<Nitro>()) {
    drawHudGreen(out, 0.75f, y, hudLine("nitro(l) : %.3f", nitro->amount));
  }
  y += 0.05f;
  // The wheel-health slot: no vehicle carries that component, so it stays blank.
  y += 0.05f;
  drawHudGreen(out, 0.75f, y, hudLine("ground : %d", scene->groundIndexOf(scene->getGroundOf(scene->player))));
  y += 0.05f;
  drawHudGreen(out, 0.75f, y, hudLine("FairAI : %d", scene->cardDecks().hasAiDeck ? 1 : 0));
  y += 0.05f;
  if (const CarInfo* info = player->getComponent<CarInfo>()) {
    drawHudGreen(out, 0.75f, y, hudLine("hp : %.1f", info->condition * 100.0f));
  }
}

}  // namespace zqv
