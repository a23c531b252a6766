// Where the figures mode's HUD goes: screen quads of named textures and
// font text, with the camera and screen facts the labels are sized by. The
// game's canvas writes the sprite manager and a font; tests record.
#pragma once

#include <cstdint>
#include <string>

#include "math/matrix.h"

namespace zqv {

class iFiguresHudCanvas {
 public:
  virtual ~iFiguresHudCanvas() = default;
  // False when no font can draw the texts: then there is no HUD.
  virtual bool HasFont() = 0;
  // The camera's view x projection of the current level, and the screen
  // rotation in degrees.
  virtual MATRIX4 GetViewProjection() = 0;
  virtual float GetRotation() = 0;
  virtual int32_t GetBackBufferHeight() = 0;
  virtual int32_t GetDeviceId() = 0;
  // A quad of the named texture centred at (x, y); its bounds (left, top,
  // right, bottom). False when the texture is missing (nothing added).
  virtual bool AddQuad(const std::string& texture, float x, float y, float scale, uint32_t colour, float bounds[4]) = 0;
  // On the quad just added.
  virtual void ClipLastQuad(float left, float top, float right, float bottom) = 0;
  virtual void SetBlendMode(int32_t mode) = 0;
  virtual void SetDrawOrder(int32_t order) = 0;
  // Centred text at the font's draw scale and pixel size.
  virtual void DrawText(const std::string& text, float x, float y, uint32_t colour, float scale, int32_t pixelSize) = 0;
};

}  // namespace zqv
