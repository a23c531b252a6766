// The renderer's animation table as the enemies' loading step sees it:
// each name a model of the soldier folders whose meshes are the frames.
#include <map>
#include <string>
#include <vector>

#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "minigame/state/actor_globals.h"
#include "minigame/world/internal/model_families.h"
#include "minigame/world/jzvrender.h"

namespace zqv {

namespace {

class RendererAnimationTable final : public SoldierAnimationTable {
 public:
  explicit RendererAnimationTable(jzvrender& renderer) : renderer_(renderer) {}
  void clear() override { renderer_.modelFamilies().soldierMeshes.clear(); }
  void loadAnimation(const std::string& name, float scale) override {
    renderer_.modelFamilies().loadSoldierModel(name.c_str(), scale);
  }
  void loadTexturedAnimation(const std::string& name, float scale, int32_t folderKind, cTexture* texture) override {
    renderer_.modelFamilies().loadSoldierModelEx(name.c_str(), scale, folderKind, texture);
  }
  void releaseAnimation(const std::string& name, int32_t frameCount) override {
    renderer_.modelFamilies().soldierMeshes.erase(name);
    renderer_.unloadObjectFamily(name.c_str(), frameCount);
  }
  cTexture* soldierTexture(const std::string& name) override {
    cManTexture* textures = GetKernel()->m_manTexture;
    return textures != nullptr ? textures->Get("object/minigame4/car/soldier2/", name) : nullptr;
  }

 private:
  jzvrender& renderer_;
};

}  // namespace

void jzvrender::loadSoldierModels() {
  RendererAnimationTable table(*this);
  loadSoldierAnimations(table);
}

void jzvrender::unloadSoldierModels() {
  std::vector<std::string> names;
  const std::map<std::string, std::vector<cMesh*>>& meshes = familiesPart->soldierMeshes;
  names.reserve(meshes.size());
  for (const auto& entry : meshes) names.push_back(entry.first);
  RendererAnimationTable table(*this);
  for (const std::string& name : names) table.releaseAnimation(name, 0);
}

}  // namespace zqv
