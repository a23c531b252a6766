// The table's action and setting tables: onAction's handler for each action
// code (grouped by theme: play, view, render settings, reflection settings)
// and getInfo's reader for each setting id, with the handlers' own steps
// (a flipper press, a new game, the camera choice, the mission, lamp and
// lightmap settings, the bonus skip). It keeps nothing of its own: the
// handlers write the table's settings and parts.
#pragma once

#include <array>
#include <cstdint>

#include "table/table_codes.h"

namespace zqv {

class cRivovidTable;

class cTableActionHandlers {
 public:
  // A code without a handler only marks its slot; an id without a reader reads -1.
  using Handler = void (*)(cRivovidTable& table, int32_t value, bool fresh);
  using Handlers = std::array<Handler, TABLE_ACTION_COUNT>;
  using Reader = int32_t (*)(cRivovidTable& table);
  using Readers = std::array<Reader, TABLE_INFO_COUNT>;

  static constexpr Handlers MakeHandlers();
  static constexpr Readers MakeReaders();

 private:
  static constexpr void AddPlayActions(Handlers& handlers);
  static constexpr void AddViewActions(Handlers& handlers);
  static constexpr void AddRenderSettings(Handlers& handlers);
  static constexpr void AddReflectionSettings(Handlers& handlers);

  static void PressFlipper(cRivovidTable& table, int32_t side);
  static void NewGame(cRivovidTable& table, int32_t value);
  static void SetCamera(cRivovidTable& table, int32_t value, bool fresh);
  // The mission number; the "mission" switch wins over the value.
  static void SetMission(cRivovidTable& table, int32_t value);
  static void SetFlickerChance(cRivovidTable& table, int32_t value);
  // Dirt and light force of the lamp lightmap renderers, value / 100.
  static void SetLightmapDirt(cRivovidTable& table, int32_t value);
  static void SetLightForce(cRivovidTable& table, int32_t value);
  // Actions 63 to 66, once no step runs.
  static void SwitchReplay(cRivovidTable& table, int32_t code);
  static void SkipBonus(cRivovidTable& table);
  // The count of the balls whose "ball_usage" is 0.
  static int32_t FreeBallCount(const cRivovidTable& table);
};

}  // namespace zqv
