// The table's material pass and its whole-table handlers: the pending
// setting changes applied in their fixed order after the physics wait (room
// visibility, playfield variant, glass textures, glow lamps, dynamic
// shaders, metal, used material), the lamp lightmaps' new targets and the
// texture quality. It keeps nothing of its own: it dresses the table's
// meshes and clears the table's refresh flags.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cRivovidTable;

class cTableMaterialPass {
 public:
  explicit cTableMaterialPass(cRivovidTable& table) : table(table) {}

  // Applies every pending setting change: the physics wait, then the
  // handlers in their fixed order (main-thread ones through the main queue).
  void applyMaterialChanges();
  void applyRoomVisibility();
  void applyPlayfieldVariant();
  void applyGlassTextureSet();
  void applyGlowLampVisibility();
  void applyDynamicShaders();
  void applyMetalVisibility();
  void applyUsedMaterial();
  // New lamp lightmap targets (size, size, 128); 0 when a renderer is missing.
  int32_t refreshLightmaps(int32_t size);
  // Skips the first mip levels of slot-0 textures that have enough of them.
  void setTextureQuality(int32_t level);
  // The variant word of the table id: "retro", "remake", "deluxe", "award" or empty.
  std::string getTableVariant() const;

 private:
  // Every mesh loaded with the shader `name` gets the shader `shaderName`
  // (null when the manager lacks it), over the table's objects and batches.
  void setShaderByBaseName(const char* name, const char* shaderName);

  cRivovidTable& table;
};

}  // namespace zqv
