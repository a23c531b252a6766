// The table's models by name and their drawing: lookups over its objects,
// loads and unloads through the object manager, the batch list, the lamp
// lightmap meshes, the batches and layers drawn, the env parts and the
// meshes and textures of a batch shown or hidden. It keeps nothing of its own.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cMesh;
class cObjectEntry;
class cRivovidTable;
class cTexture;

class cTableModelHelpers {
 public:
  explicit cTableModelHelpers(cRivovidTable& table) : table(table) {}

  // --- model helpers and decorations (table_helpers.cpp) ---
  // The first mesh of `objects`, object by object, whose name matches the
  // wildcard pattern; null when none.
  cMesh* findObject(const std::string& pattern) const;
  // The registered model of that name, or loaded with its property file and
  // appended to both lists; null when it cannot be loaded.
  cObjectEntry* getOrLoadObject(const std::string& path, const std::string& file, const std::string& name);
  void unloadObject(const std::string& name);
  // Into / out of `batchObjects` only; the model stays loaded.
  void attachObject(const std::string& name);
  void detachObject(const std::string& name);
  // Every mesh of the model receives lamp lightmap renderer `index`.
  void addLampLightmapMeshes(cObjectEntry* model, int32_t index);
  void renderOptimized(int32_t index);
  // Layer 1 or 2 of the reflection and lightmap capture passes.
  void renderLayer(int32_t layer);
  // The "env" model's meshes whose names contain name, forced visible and
  // opaque; "box" draws the box model.
  void drawEnvPart(const std::string& name, int32_t flag);
  void setOptimizedMeshVisible(const std::string& name, int32_t index, int32_t value);
  void setOptimizedTextureVisible(cTexture* texture, int32_t index, int32_t value);
  void renderDebug();
  void drawEffectResult();

 private:
  cRivovidTable& table;
};

}  // namespace zqv
