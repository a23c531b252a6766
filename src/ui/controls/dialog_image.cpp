#include "ui/controls/dialog_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "draw2d/atlas_map.h"
#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "model/atlas_item.h"
#include "ui/dialog_frame.h"
#include "ui/dialog_layout.h"
#include "ui/dialog_picture.h"
#include "ui/dialog_property.h"
#include "ui/input/dialog_pointer.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

namespace {

constexpr float kFlashingPeriod = 3.14f;
constexpr const char* kNoPicture = "noimage";

sDialogRect LastImageQuadBounds(const cSprite* sprite) {
  sDialogRect r;
  sprite->GetLastQuadBounds(&r.left, &r.top, &r.right, &r.bottom);
  return r;
}

cManSprite* ImageSprites() {
  cXKernel* kernel = DialogKernel();
  return kernel != nullptr ? kernel->m_manSprite : nullptr;
}

}  // namespace

bool IsNoPictureName(const std::string& name) { return name.empty() || name == kNoPicture; }

cDialogImage::cDialogImage() { Construct(); }

cDialogImage::cDialogImage(const char* controlName) : cDialogProxy(controlName) { Construct(); }

void cDialogImage::Construct() {
  SetScale(1.0f);
  SetStretch(false);
  SetVisible(true, true);
}

cDialogImage::~cDialogImage() { ReleasePicture(); }

void cDialogImage::ReleasePicture() {
  if (atlasItem != nullptr && atlasItem->atlas != nullptr) atlasItem->atlas->RefSub();
  if (texture != nullptr) texture->RefSub();
  atlasItem = nullptr;
  texture = nullptr;
}

// --- pictures ----------------------------------------------------------------

bool cDialogImage::SetTexture(const char* pictureName) {
  std::string given = pictureName != nullptr ? pictureName : "";
  if (given == textureName) return HasPicture();
  textureName = given;
  return LoadResources();
}

bool cDialogImage::LoadResources() {
  flags |= DIALOG_FLAG_LAYOUT | DIALOG_FLAG_RECT;
  if (parent != nullptr) parent->InvalidateLayout();
  for (size_t i = 0; i < children.size(); ++i) children[i]->InvalidateTree();

  ReleasePicture();
  // "noimage" stands for a deliberately empty picture: no search, no log.
  if (IsNoPictureName(textureName)) return false;

  sDialogPicture found = FindDialogPicture(textureName);
  // A resource on its way out is never taken.
  if (found.item != nullptr && found.item->atlas != nullptr && found.item->atlas->IsMarkedForClearUp()) {
    found.item = nullptr;
  }
  if (found.texture != nullptr && found.texture->IsMarkedForClearUp()) found.texture = nullptr;
  if (!found.Found()) {
    XLog(LOG_ERROR, "cDialogImage", "Search failed [%s]", textureName.c_str());
    return false;
  }
  if (found.item != nullptr) {
    atlasItem = found.item;
    if (atlasItem->atlas != nullptr) atlasItem->atlas->RefAdd();
  } else {
    texture = found.texture;
    texture->RefAdd();
  }
  return true;
}

// --- layout --------------------------------------------------------------------

sDialogRect cDialogImage::GetBaseDimension() { return imageRect; }

float cDialogImage::NaturalScale() const {
  sDialogPoint reference = GetDialogFrameworkSettings().referenceSize;
  if (atlasItem != nullptr && atlasItem->atlas != nullptr) {
    reference = sDialogPoint{atlasItem->atlas->GetWidth(), atlasItem->atlas->GetHeight()};
  }
  return GetWorldScale() * GetRatioScale(reference);
}

void cDialogImage::UpdateLayout() {
  if (!HasPicture()) return;
  if (GetStretch()) {
    imageRect = baseRect;
    return;
  }
  cManSprite* sprites = ImageSprites();
  if (sprites == nullptr) return;
  sScreenRect r = atlasItem != nullptr
                      ? sprites->CalcAtlasRect(baseRect.left, baseRect.top, align, NaturalScale(), atlasItem, true)
                      : sprites->CalcTextureRect(baseRect.left, baseRect.top, align, NaturalScale(), texture);
  imageRect = sDialogRect{r.left, r.top, r.right, r.bottom};
}

// --- frame -----------------------------------------------------------------------

int32_t cDialogImage::Update(float frameTime) {
  if (textureName.empty()) return 0;

  cXKernel* kernel = DialogKernel();
  float phase = kernel != nullptr && kernel->m_clock != nullptr ? kernel->m_clock->GetPhase() : 0.0f;
  if (flashing) {
    flashingAngle = std::fmod(phase * flashingSpeed, kFlashingPeriod);
  } else if (flashingAngle > 0.0f) {
    flashingAngle = phase * 10.0f;
    if (flashingAngle > kFlashingPeriod) flashingAngle = 0.0f;
  } else {
    flashingAngle = flashingAngle + (0.0f - flashingAngle) * frameTime;
  }
  flashingFactor = std::fabs(std::cos(flashingAngle));

  if (IsVisibleInTree()) {
    if (!IsNoPictureName(textureName) && !HasPicture()) LoadResources();
    Draw();
  }
  // Pointer handling waits until every control has queued its quads.
  PostDialogCallback([this] { HandlePointer(); });
  return 0;
}

sDialogRect cDialogImage::StretchedQuad() const {
  const float s = GetScale();
  const sDialogRect& b = baseRect;
  sDialogRect q{b.right + (b.left - b.right) * s, b.bottom + (b.top - b.bottom) * s, b.left + (b.right - b.left) * s,
                b.top + (b.bottom - b.top) * s};
  if (GetStretchType() != 1 && GetStretchType() != 2) return q;

  sDialogPoint size = PicturePixelSize(sDialogPicture{atlasItem, texture});
  float a = SafeDivide(size.x, size.y);
  // A ratio of 0 would collapse the picture; only a positive one replaces
  // the picture's own.
  if (GetStretchAspectRatio() > 0.0f) a = GetStretchAspectRatio();
  sDialogPoint view = DialogViewSize();
  float q2 = SafeDivide(view.x * q.Width(), view.y * q.Height());
  float r = SafeDivide(a, q2);
  float width = q.Width();
  float height = q.Height();
  bool fitHeight = GetStretchType() == 1 ? r >= 1.0f : r <= 1.0f;
  if (fitHeight) {
    float changed = SafeDivide(height, r);
    q.top -= (changed - height) * 0.5f;
    q.bottom += (changed - height) * 0.5f;
  } else {
    float changed = width * r;
    q.left -= (changed - width) * 0.5f;
    q.right += (changed - width) * 0.5f;
  }
  return q;
}

void cDialogImage::Draw() {
  if (!HasPicture()) return;
  cXKernel* kernel = DialogKernel();
  cManSprite* sprites = ImageSprites();
  if (sprites == nullptr) return;

  sDialogColor c = GetWorldColor();
  c.a *= flashingFactor;
  if (blend != 0) {
    c.r *= c.a / 255.0f;
    c.g *= c.a / 255.0f;
    c.b *= c.a / 255.0f;
  }
  if (IsDisabledInTree()) {
    c.r *= 0.5f;
    c.g *= 0.5f;
    c.b *= 0.5f;
  }
  const uint32_t colour = PackDialogColour(c);
  const int32_t drawOrder = GetWorldSpriteLayer();
  cShader* shader = nullptr;
  const std::string& shaderText = GetShaderName();
  if (!shaderText.empty() && kernel->m_manShader != nullptr) shader = kernel->m_manShader->Search(shaderText);

  cSprite* sprite = nullptr;
  if (!GetStretch()) {
    sDialogPoint at = GetPosition();
    sprite = atlasItem != nullptr
                 ? sprites->AddAtlasSprite(at.x, at.y, align, NaturalScale(), colour, atlasItem, drawOrder, shader)
                 : sprites->AddTextureQuad(at.x, at.y, align, NaturalScale(), colour, texture, drawOrder, shader);
  } else {
    sDialogRect q = StretchedQuad();
    sprite = atlasItem != nullptr
                 ? sprites->AddAtlasQuad(q.left, q.top, q.right, q.bottom, colour, atlasItem, drawOrder, shader)
                 : sprites->AddQuad(q.left, q.top, q.right, q.bottom, colour, texture, drawOrder, shader);
  }
  if (sprite == nullptr) return;
  if (directTexture != nullptr) sprite->SetTexture(0, directTexture);

  sprite->SetBlendMode(blend != 0 ? 4 : GetDialogFrameworkSettings().alphaType);
  if ((flip & DIALOG_FLIP_HORIZONTAL) != 0) sprite->FlipLastQuadV();
  if ((flip & DIALOG_FLIP_VERTICAL) != 0) sprite->FlipLastQuadH();
  UpdateLayout();

  imageRect = LastImageQuadBounds(sprite);
  sDialogRect clipRect = GetClipRect();
  sprite->ClipLastQuad(clipRect.left, clipRect.top, clipRect.right, clipRect.bottom);
  clippedRect = LastImageQuadBounds(sprite);

  if (rotation != 0.0f) {
    sprite->RotateLastQuad(imageRect.left + imageRect.Width() * axis.x, imageRect.top + imageRect.Height() * axis.y,
                           rotation);
  }
  imageRect = LastImageQuadBounds(sprite);
  if (sizeSource != nullptr) imageRect = sizeSource->GetBaseDimension();
}

// --- pointer ---------------------------------------------------------------------

bool cDialogImage::HitTestAlpha(float x, float y) {
  if (!alphaCheck) return true;
  if (!HasPicture()) return false;
  float fx = SafeDivide(x - imageRect.left, imageRect.Width());
  float fy = SafeDivide(y - imageRect.top, imageRect.Height());
  return IsOpaqueTexel(PictureTexel(sDialogPicture{atlasItem, texture}, fx, fy));
}

int32_t cDialogImage::GetPointerDown() {
  sDialogPoint at;
  int32_t id = GetPointerDownAt(this, &at);
  return id != 0 && HitTestAlpha(at.x, at.y) ? id : 0;
}

int32_t cDialogImage::GetPointerPressed() {
  sDialogPoint at;
  int32_t id = GetPointerPressedAt(this, &at);
  return id != 0 && HitTestAlpha(at.x, at.y) ? id : 0;
}

void cDialogImage::OnPropertyChanged(cDialogBase* source, const char* property, const char* value) {
  (void)source;
  if (property == nullptr) return;
  if (std::strcmp(property, "reset") == 0) {
    pointerPress.SetCapturedPointer(0);
    return;
  }
  bool off = value != nullptr && std::strcmp(value, "off") == 0;
  if ((std::strcmp(property, "enable") == 0 || std::strcmp(property, "visible") == 0) && off &&
      pointerPress.CapturedPointer() != 0) {
    ReleaseDialogPointer(pointerPress.CapturedPointer());
    pointerPress.SetCapturedPointer(0);
    if (parent != nullptr) parent->OnChildEvent(this, "lostFocus", 0);
    QueueEvent("onLostFocus");
    SetFocusFlag(false);
  }
}

// --- properties ----------------------------------------------------------------

bool cDialogImage::SetProperty(const std::string& property, const void* value, int32_t kind) {
  if (kind == DIALOG_PROPERTY_TEXT) {
    std::string given = PropertyText(value);
    if (property == "image" || property == "texture") {
      if (given != textureName) {
        textureName = given;
        LoadResources();
      }
      return true;
    }
    if (property == "flip") {
      if (given == "normal") {
        flip = 0;
      } else {
        flip = 0;
        if (given.find("horizontal") != std::string::npos) flip |= DIALOG_FLIP_HORIZONTAL;
        if (given.find("vertical") != std::string::npos) flip |= DIALOG_FLIP_VERTICAL;
      }
      return true;
    }
    return false;
  }
  if (kind == DIALOG_PROPERTY_NUMBER) {
    float number = PropertyNumber(value);
    if (property == "image") {
      SetScale(number);
      return true;
    }
    if (property == "rotate") {
      rotation = number;
      return true;
    }
    if (property == "alpha") {
      SetAlpha(number);
      return true;
    }
  }
  return false;
}

}  // namespace zqv
