// What drawing takes from a control: its shader name, sprite layer and
// default font (each also taken from up the tree), and how a picture
// stretches over the control's rectangle.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cDialogBase;

class cDialogDrawSettings {
 public:
  void SetShaderName(const std::string& value) { shaderName = value; }
  const std::string& GetOwnShaderName() const { return shaderName; }
  // The nearest non-empty shader name up the owner's tree (the root's,
  // even empty).
  static const std::string& GetShaderName(const cDialogBase& owner);
  void SetSpriteLayer(int32_t value) { spriteLayer = value; }
  int32_t GetSpriteLayer() const { return spriteLayer; }
  // The largest sprite layer up the owner's tree.
  static int32_t GetWorldSpriteLayer(const cDialogBase& owner);
  void SetDefaultFontName(const std::string& value) { defaultFontName = value; }
  // The first default font name up the owner's tree; empty when none.
  static const std::string& GetDefaultFontName(const cDialogBase& owner);
  void SetStretch(bool value) { stretch = value; }
  bool GetStretch() const { return stretch; }
  void SetStretchType(int32_t value) { stretchType = value; }
  int32_t GetStretchType() const { return stretchType; }
  void SetStretchAspectRatio(float value) { stretchAspectRatio = value; }
  float GetStretchAspectRatio() const { return stretchAspectRatio; }

 private:
  std::string shaderName;
  int32_t spriteLayer = 0;
  std::string defaultFontName;
  bool stretch = false;
  int32_t stretchType = 0;  // 1 "inside", 2 "outside"
  float stretchAspectRatio = 0.0f;
};

}  // namespace zqv
