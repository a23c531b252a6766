// The cabinet's side walls and the room's floor as the table's settings
// ask: each mirrors the scene through its own chain and shows the table's
// wear through the used texture. It keeps nothing of its own.
#pragma once

#include <cstdint>

namespace zqv {

class cMesh;
class cRivovidTable;

class cTableWalls {
 public:
  explicit cTableWalls(cRivovidTable& table) : table(table) {}

  void applySidewalls();
  void applyFloor();

 private:
  void setupSidewallMesh(cMesh* mesh, int32_t slot);

  cRivovidTable& table;
};

}  // namespace zqv
