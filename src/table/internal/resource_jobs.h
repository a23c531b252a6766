// The load's resource jobs on a table: the display, the shared atlas,
// textures by element and by name, the room textures, physics objects made
// again, the shaders with the table as their callback, and the GPU phases'
// bodies. It keeps nothing of its own: what they load goes to the table's content.
#pragma once

#include <string>
#include <vector>

namespace zqv {

class cRivovidTable;
class cShader;
class cTexture;

class cTableResourceJobs {
 public:
  explicit cTableResourceJobs(cRivovidTable& table) : table(table) {}

  // The display, its animation file (mode 2 without one) and its targets.
  void createDisplay(const std::string& scriptFolder);
  void loadSharedAtlas();
  void loadAtlasElement(const std::string& path, const std::string& file);
  void loadTextureElement(const std::string& path, const std::string& file);
  // Appends the texture, null included, to the content's textures (AddTexture).
  void loadNamedTexture(const std::string& path, const std::string& file, const std::string& name);
  void preloadRoomTextures();
  void recreatePhysicsObjects(const std::vector<std::string>& ids);
  void loadShader(const std::string& name);
  // Loads the shader, starts "cabinetScale" at 0, makes the table its callback.
  void attachShader(const std::string& name);
  // The GPU phases' bodies, main thread.
  static void updateTexture(cTexture* texture);
  static void prepareShader(cShader* shader);
  static void uploadBuffers();

 private:
  cRivovidTable& table;
};

}  // namespace zqv
