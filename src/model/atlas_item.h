// One named image inside a texture atlas. The atlas manager of the 2D area
// fills these records and owns them; meshes only point at them (beside a
// texture slot) and read them when they draw.
#pragma once

#include <cstdint>

namespace zqv {

class cAtlasMap;
class cTexture;

struct sAtlasItem {
  cAtlasMap* atlas = nullptr;   // the atlas that holds the item
  cTexture* texture = nullptr;  // the atlas texture when the item was read
  // The texture rectangle, 0..1 texture coordinates.
  float uLeft = 0.0f;
  float vTop = 0.0f;
  float uRight = 0.0f;
  float vBottom = 0.0f;
  // Size in atlas pixels as stored in the texture.
  float width = 0.0f;
  float height = 0.0f;
  // Size of the source image before its transparent border was trimmed.
  float realWidth = 0.0f;
  float realHeight = 0.0f;
  // Where the trimmed image lies inside the source image, in pixels.
  float deltaX = 0.0f;
  float deltaY = 0.0f;
  int32_t rotate = 0;  // 1: stored turned by a quarter turn
};

}  // namespace zqv
