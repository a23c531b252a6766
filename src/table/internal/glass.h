// The table's reflective and transparent layers as its settings ask: the
// cover glass, the backglass and the playfield with their mirror chains,
// the room window with its weather, and the render set-up rebuild. It keeps
// nothing of its own: the chains are the table's.
#pragma once

namespace zqv {

class cMesh;
class cRivovidTable;

class cTableGlass {
 public:
  explicit cTableGlass(cRivovidTable& table) : table(table) {}

  void applyGlass();
  void applyPlayfieldReflection();
  void applyWeather();
  void rebuildRenderSetup();

 private:
  void setupGlassMesh(cMesh* mesh);
  void setupBackglassMesh(cMesh* mesh);
  void setupPlayfieldMesh(cMesh* mesh);

  cRivovidTable& table;
};

}  // namespace zqv
