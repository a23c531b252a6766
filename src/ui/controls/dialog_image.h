// The image control: one picture, an atlas item or a whole texture found by
// name, drawn at its natural size or stretched over the control's rectangle,
// mirrored, rotated about a pivot, flashing, and optionally clickable on its
// opaque texels only. Most widgets are built from images.
#pragma once

#include <cstdint>
#include <string>

#include "ui/dialog_proxy.h"

namespace zqv {

class cTexture;
class cSprite;
struct sAtlasItem;

// Flip bits of an image.
enum DIALOG_FLIP : int32_t {
  DIALOG_FLIP_HORIZONTAL = 0x1,  // turned upside down
  DIALOG_FLIP_VERTICAL = 0x2,    // mirrored left to right
};

class cDialogImage : public cDialogProxy<cDialogImage, DIALOG_TYPE_IMAGE> {
 public:
  cDialogImage();
  explicit cDialogImage(const char* controlName);
  // Drops the references on the atlas map or the texture.
  ~cDialogImage() override;

  // --- virtual operations ---
  // The picture's rectangle as last laid out or drawn.
  sDialogRect GetBaseDimension() override;
  void UpdateLayout() override;
  // Pointers over transparent texels do not count when alphaCheck is set.
  int32_t GetPointerDown() override;
  int32_t GetPointerPressed() override;
  // Finds the picture again; true when one is held.
  bool LoadResources() override;
  int32_t Update(float frameTime) override;
  void OnPropertyChanged(cDialogBase* source, const char* property, const char* value) override;
  bool SetProperty(const std::string& property, const void* value, int32_t kind) override;

  // The same name again only reports whether a picture is held; a new name
  // is stored and loaded. Null counts as empty.
  bool SetTexture(const char* pictureName);
  bool SetTextureStr(const std::string& pictureName) { return SetTexture(pictureName.c_str()); }
  const std::string& GetTexture() const { return textureName; }
  bool HasPicture() const { return atlasItem != nullptr || texture != nullptr; }
  const sAtlasItem* GetAtlasItem() const { return atlasItem; }
  cTexture* GetTextureResource() const { return texture; }
  // A texture set by the caller (a render target's picture), drawn in place
  // of the named one, which still gives the size; not owned: the caller
  // clears it before the texture goes.
  void SetDirectTexture(cTexture* value) { directTexture = value; }
  cTexture* GetDirectTexture() const { return directTexture; }

  void SetSizeSource(cDialogBase* control) { sizeSource = control; }
  void SetRotation(float degrees) { rotation = degrees; }
  float GetRotation() const { return rotation; }
  void SetAxis(float x, float y) { axis = sDialogPoint{x, y}; }
  void SetFlip(int32_t bits) { flip = bits; }
  int32_t GetFlip() const { return flip; }
  void SetFlashing(bool value) { flashing = value; }
  void SetFlashingSpeed(int32_t value) { flashingSpeed = static_cast<float>(value); }
  void SetAlphaCheck(bool value) { alphaCheck = value; }
  void SetBlend(int32_t value) { blend = value; }
  void SetMouseDown(bool value) { mouseDown = value; }
  const sDialogRect& GetClippedRect() const { return clippedRect; }
  float GetFlashingFactor() const { return flashingFactor; }

  // True where the picture is opaque (alpha above 128) at a position in
  // screen units; always true without alphaCheck, false without a picture.
  bool HitTestAlpha(float x, float y);

  // --- fields ---
  cDialogBase* sizeSource = nullptr;  // after a draw, the rectangle is taken from it
  std::string textureName;            // empty and "noimage": no picture
  bool alphaCheck = false;
  sDialogRect imageRect;  // the picture's rectangle, screen units
  sDialogRect clippedRect;
  sAtlasItem* atlasItem = nullptr;    // holds one reference on its atlas map
  cTexture* texture = nullptr;        // holds one reference
  cTexture* directTexture = nullptr;  // not owned
  int32_t blend = 0;                  // premultiplied colour, additive blending
  float rotation = 0.0f;              // degrees about the pivot
  sDialogPoint axis{0.5f, 0.5f};      // pivot, fractions of the drawn quad
  int32_t flip = 0;                   // DIALOG_FLIP bits
  float flashingAngle = 0.0f;         // 0..3.14
  float flashingFactor = 0.0f;        // alpha multiplier of this frame
  float flashingSpeed = 5.0f;
  bool flashing = false;
  bool mouseDown = false;  // read from dialog files; has no effect

 private:
  void Construct();
  void ReleasePicture();
  // Queues the quad and updates the rectangles from it.
  void Draw();
  // The quad of a stretched picture: the laid-out rectangle scaled about
  // its centre and fitted to the picture's ratio by stretchType.
  sDialogRect StretchedQuad() const;
  // The scale of a picture drawn at its natural size.
  float NaturalScale() const;
};

// True for names that mean "no picture".
bool IsNoPictureName(const std::string& name);

}  // namespace zqv
