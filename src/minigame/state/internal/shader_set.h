// The front end's shader set (world/minigame_shaders.cpp): loaded once per
// front end with the front end as the callback of its shaders, the shadow
// maps and their fixed set-up, the shadow light that follows the car, the
// alpha cuts and the releases.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "util/guarded_arrays.h"

namespace zqv {

class antMenu;
class cShader;
class cShadowMap;

class cMenuShaderSet {
 public:
  explicit cMenuShaderSet(antMenu& menu) : menu_(menu) {}
  cMenuShaderSet(const cMenuShaderSet&) = delete;
  cMenuShaderSet& operator=(const cMenuShaderSet&) = delete;

  // The set once per front end; a non-zero flag releases first.
  void loadShaders(int32_t releaseFirst = 0);
  void releaseShaders();
  void releaseTextures();
  void applyShadowMapSettings(int32_t slot);
  void updateShadowLight(int32_t carIndex, const char* carNameUnused);
  // The per-draw uniforms of the callback shaders.
  void setShaderUniforms(cShader* shader);
  // "alpha_clip" (value + 1/256) and "enabled" of the named alpha-cut
  // shader; the value is also recorded by name while enabled.
  void setAlphaCut(const char* name, float value, bool enabled);

  fixarray<cShadowMap*, 2> shadowMaps;
  std::map<std::string, float> alphaCuts;  // what setAlphaCut recorded

 private:
  antMenu& menu_;
};

}  // namespace zqv
