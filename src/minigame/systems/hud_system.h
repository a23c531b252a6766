// The minigame's diagnostic overlay for the flat view of a level: a label
// over every pick-up saying what it gives, and a column of green values
// (camera, ground, game over, speed, time, fuel, nitro, ground index, fair
// AI, hit points). Nothing steps it in the game; a host runs its update.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "minigame/systems/system_stub.h"

namespace zqv {

class cManFont;

// The font calls the overlay makes, by font name; the game's go to the
// kernel's font manager, a test's to a recorder.
class OverlayText {
 public:
  virtual ~OverlayText() = default;
  // Sets the named font's text scale; nothing when there is no such font.
  virtual void setScale(const std::string& font, float scale) = 0;
  virtual void drawText(const std::string& font, float x, float y, const float clip[4], uint32_t flags, uint32_t colour,
                        int32_t layer, const std::string& text) = 0;
};

// Looks the font up in the manager before every call.
class FontManagerText : public OverlayText {
 public:
  explicit FontManagerText(cManFont* fonts) : fonts(fonts) {}
  void setScale(const std::string& font, float scale) override;
  void drawText(const std::string& font, float x, float y, const float clip[4], uint32_t flags, uint32_t colour,
                int32_t layer, const std::string& text) override;

  cManFont* fonts;  // not owned; null draws nothing
};

class HUDSystem : public SystemStub {
 public:
  static constexpr const char* kFont = "font";
  static constexpr uint32_t kAlignment = 5;  // left | top: the position is the top-left corner
  static constexpr uint32_t kWhite = 0xFFFFFFFFu;
  static constexpr uint32_t kGreen = 0xFF00FF00u;

  // Draws the labels, then the column; dt is not used.
  void update(ecs::World* world, double dt) override;
  void drawLabels(ecs::World* world, OverlayText& out);
  void drawColumn(OverlayText& out);

  // Where the text goes; null: the game object's font manager.
  std::unique_ptr<OverlayText> text;
};

// What a pick-up gives, its parts joined by "_" ("" when it gives nothing).
std::string collectableLabel(const ecs::Entity& entity);

}  // namespace zqv
