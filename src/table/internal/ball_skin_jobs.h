// The ball skins' names, and the load's ball skin jobs on a table: every
// skin texture preloaded, one main-thread step each, and on prism-lamp
// tables the lamp glow cube map as the ball's light layer. It keeps nothing
// of its own: the textures stay with the texture manager.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cRivovidTable;

class cTableBallSkinJobs {
 public:
  explicit cTableBallSkinJobs(cRivovidTable& table) : table(table) {}

  // Skin number n: the texture name ("b_vas01" .. "b_logo06") and its
  // material class; false (class -1) past the last group.
  static bool getBallSkinName(int32_t n, std::string* name, int32_t* materialClass);

  // Every ball skin texture, one main-thread step each.
  void preloadBallSkins();
  // Main thread: the ball's light layer on prism-lamp tables, and the
  // "LightLayer" value of the ball's dynamic shaders.
  void setupBallMaterials();

 private:
  void loadBallSkinTexture(const std::string& name);

  cRivovidTable& table;
};

}  // namespace zqv
