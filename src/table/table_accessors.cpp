// The small accessors the play screen's in-game refresher reads the table
// through.
#include <cstddef>

#include "table/internal/room.h"
#include "table/table.h"

namespace zqv {

void SetGroupLevel(sTableLevelGroup& group, float level) {
  group.level = level;
  for (float& item : group.lampLevels) item = level;
  for (float& item : group.meshLevels) item = level;
}

int32_t cRivovidTable::getBallSlotValue(int32_t slot) const {
  if (slot < 0 || slot >= getBallSlotCount()) return 0;
  return settings.ballKind[static_cast<size_t>(slot)];
}

sTableRotation* cRivovidTable::getRotation() { return m_room->Rotation(); }

int32_t cRivovidTable::getFlag(int32_t index) const {
  switch (index) {
    case 0: return settings.cabinetViewFlag;
    case 1: return settings.cameraFlagA;
    case 2: return settings.cameraFlagB;
    default: return 0;
  }
}

}  // namespace zqv
