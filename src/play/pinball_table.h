// The table play screen, "game". It exists so that the start-up can register
// it and the loading screen can hand over to it; it carries the small helpers
// the table's game code needs (digits, result order, board names). What it
// shows today: the table's display along the top of the window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/event_control.h"

namespace zqv {

class cDMD;
class cRivovidTable;
class cTexture;

// One player's column of the results window (classic and 90-second games).
struct sResultPlayer {
  int32_t player = 0;
  int64_t total = 0;
  std::vector<std::string> labels;
  std::vector<std::string> values;
  std::vector<std::string> borders;  // colour texts
};

class c_pinballtable : public iBaseEventEntry {
 public:
  // Leaderboard types run from 0 to this.
  static constexpr int32_t kLastLeaderboardType = 21;

  explicit c_pinballtable(const char* name);
  ~c_pinballtable() override;

  // With a loaded table: waits for its physics step, passes the keys, runs
  // its frame; then draws.
  int Update() override;
  // "load_" + table id (from the loading thread): loads the table (when the
  // screen has one) and makes the table's display.
  int OnMessage(const char* text) override;
  // Waits for the table's physics step before anything else touches it.
  int Leave() override;
  // Lets the display made for the table go.
  int Exit() override;

  // The screen's table, made on the main thread (its render targets).
  void CreateTable();

  // The table's display (not owned; null: none), drawn through "dmd_big"
  // as a 4:1 strip along the top of the window until the HUD draws it.
  void SetDisplay(cDMD* display) { m_display = display; }
  cDMD* GetDisplay() const { return m_display; }
  // The strip into the current target; nothing without a display, its
  // texture or the shader.
  void DrawDisplayStrip();

  // Until the table load builds the whole table: the display of the table
  // from "script/<table>/<table>_animation.xml", showing its idle page, made
  // on the calling thread (its targets on the main thread). A table without
  // that file gets a display without one (mode 2). Replaces the display
  // made before.
  void LoadTableDisplay(const std::string& table);

  // (value / 10^position) mod 10 with signed division, so a negative value
  // gives 0 to -9; a position outside 0..10 gives 0.
  static int8_t DecimalDigit(int64_t value, int32_t position);
  // Highest total first.
  static bool CompareTotals(const sResultPlayer& a, const sResultPlayer& b);

  // The catalogue title of the table being played, else its id.
  std::string GetTableTitle() const;
  // The board the scores of a leaderboard type go to for the current table;
  // a type outside 0..21 gives the title and " - " alone.
  std::string GetLeaderboardDisplayName(int32_t type) const;
  // The translated name of the type; empty outside 0..21.
  static std::string GetLeaderboardNameKey(int32_t type);

  // The table played on this screen; null until the screen makes its own.
  std::unique_ptr<cRivovidTable> table;

 private:
  cDMD* m_display = nullptr;
  std::unique_ptr<cDMD> m_tableDisplay;  // the one LoadTableDisplay made
};

// Replaces the texture's image in place by the image of that name in the
// texture's own folder, so every user shows the new one; nothing when either
// is missing.
void ReloadTextureImage(cTexture* texture, const char* imageName);

}  // namespace zqv
