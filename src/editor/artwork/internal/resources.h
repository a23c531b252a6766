// The artwork editor's resources: the names of the textures, targets,
// models and objects it made or loaded (released by the host's Release),
// the texture files a load did not find, and the per-group draw records.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace zqv {

class cEditor2;
class cTexture;

class cArtworkResources {
 public:
  cTexture* CreateTargetTexture(cEditor2& ed, const std::string& name, int32_t format, int32_t width, int32_t height);
  // Loaded once; a file not found is not looked for again.
  cTexture* LoadTexture(cEditor2& ed, const std::string& path, const std::string& name);
  void ReleaseObjects(cEditor2& ed);
  // The targets go; a "_nodel" target's texture stays for the table.
  void ReleaseTargets(cEditor2& ed);
  // Every texture made or loaded but the "_nodel" ones.
  void ReleaseTextures(cEditor2& ed);
  // Every object kept by name goes.
  void ReleaseCreatedObjects(cEditor2& ed);
  // The per-group draw records; nothing is drawn into them yet.
  void clearDrawLists(cEditor2& ed);

  // A target (or model) the editor made, released with the others.
  void keepTarget(const std::string& name) { createdTargets.push_back(name); }
  void keepModel(const std::string& name) { createdModels.push_back(name); }

 private:
  std::vector<std::string> createdTextures;
  // Files a load did not find: not looked for again every frame.
  std::set<std::string> missingTextures;
  std::vector<std::string> createdTargets;
  std::vector<std::string> createdModels;
  std::vector<std::string> createdObjects;
  // The draw records of each group (filled by the drawing).
  std::unordered_map<std::string, std::vector<std::string>> drawLists;
};

}  // namespace zqv
