// The mode's 2D labels over the playfield: health bars and numbers over
// the figures, rising damage numbers, info texts with their icons, and the
// towers' ammunition.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "draw2d/font.h"
#include "draw2d/font_manager.h"
#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "figures/figures_hud.h"
#include "figures/figures_table.h"
#include "figures/internal/hud_draw.h"
#include "figures/mode_variables.h"
#include "figures/soldier.h"
#include "figures/soldier_manager.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "kernel/text_util.h"
#include "kernel/variable.h"
#include "table/table_codes.h"

namespace zqv {

namespace {

constexpr uint32_t kCentred = ALIGN_VCENTER | ALIGN_HCENTER;
constexpr float kSpriteScale = 1.35f;
constexpr float kReferenceSize = 33.0f;

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%d", static_cast<int32_t>(std::clamp(value, -2.0e9, 2.0e9)));
  return text;
}

uint32_t Alpha(float alpha) { return static_cast<uint32_t>(static_cast<int32_t>(alpha * 255.0f)) << 24; }

// The game's canvas: the sprite manager's quads and the preferred font.
class cKernelHudCanvas : public iFiguresHudCanvas {
 public:
  explicit cKernelHudCanvas(cXKernel* kernel) : m_kernel(kernel) {
    if (cManFont* fonts = kernel->m_manFont) {
      m_font = fonts->Lookup("qx_font_stroke");
      if (m_font == nullptr) m_font = fonts->Lookup("FuturaPT-Medium");
      if (m_font == nullptr) m_font = fonts->GetFirstFont();
    }
  }
  bool HasFont() override { return m_font != nullptr && m_kernel->m_manSprite != nullptr; }
  MATRIX4 GetViewProjection() override {
    MATRIX4 m;
    MatrixIdentity(&m);
    if (m_kernel->m_manCamera != nullptr) m_kernel->m_manCamera->GetMatrix(m.m, cManCamera::MATRIX_VIEWPROJECTION);
    return m;
  }
  float GetRotation() override {
    return m_kernel->m_manCamera != nullptr ? m_kernel->m_manCamera->GetRotation() : 0.0f;
  }
  int32_t GetBackBufferHeight() override { return m_kernel->m_d3d != nullptr ? m_kernel->m_d3d->GetHeight() : 1080; }
  int32_t GetDeviceId() override { return m_kernel->m_d3d != nullptr ? m_kernel->m_d3d->GetDeviceId() : 0; }
  bool AddQuad(const std::string& texture, float x, float y, float scale, uint32_t colour, float bounds[4]) override {
    cManTexture* textures = m_kernel->m_manTexture;
    cTexture* image = textures != nullptr ? textures->Lookup(texture) : nullptr;
    m_last = image != nullptr ? m_kernel->m_manSprite->AddTextureQuad(x, y, kCentred, scale, colour, image, 0, nullptr)
                              : nullptr;
    if (m_last == nullptr) return false;
    m_last->GetLastQuadBounds(&bounds[0], &bounds[1], &bounds[2], &bounds[3]);
    return true;
  }
  void ClipLastQuad(float left, float top, float right, float bottom) override {
    if (m_last != nullptr) m_last->ClipLastQuad(left, top, right, bottom);
  }
  void SetBlendMode(int32_t mode) override {
    if (m_last != nullptr) m_last->SetBlendMode(mode);
  }
  void SetDrawOrder(int32_t order) override {
    if (m_last != nullptr) m_last->SetDrawOrder(order);
  }
  void DrawText(const std::string& text, float x, float y, uint32_t colour, float scale, int32_t pixelSize) override {
    m_font->scale = scale;
    if (m_font->size != pixelSize) {
      m_font->size = pixelSize;
      m_font->UpdateSize();
    }
    m_font->DrawText(x, y, -2.0f, -2.0f, 2.0f, 2.0f, kCentred, colour, nullptr, Utf8ToWideString(text));
  }

 private:
  cXKernel* m_kernel;
  cFont* m_font = nullptr;
  cSprite* m_last = nullptr;
};

}  // namespace

bool cFiguresHudDraw::ProjectHudPoint(const VECTOR3& point, const MATRIX4& matrix, iFiguresHudCanvas& canvas, float* x,
                                      float* y, float* size) const {
  const VECTOR3 p{point.x + s_.tableMatrix.m[12], point.y + s_.tableMatrix.m[13], point.z + s_.tableMatrix.m[14]};
  const float* m = matrix.m;
  const float cx = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
  const float cy = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
  const float cz = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
  const float cw = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
  if (!(cw > 0.0f)) {
    *x = -1.0f;
    *y = -1.0f;
    *size = 0.0f;
    return false;
  }
  *x = 0.5f + 0.5f * cx / cw;
  *y = 0.5f + 0.5f * (1.0f - cy) / cw;
  const float f = std::clamp(cz / cw, 0.1f, 1.0f);
  const float h = (1.0f - f) * 30.0f;
  *size = std::min(30.0f, std::max(h, 7.0f)) * 2.0f * (static_cast<float>(canvas.GetBackBufferHeight()) / 1080.0f);
  if (s_.table != nullptr && s_.table->GetInfo(TABLE_INFO_CABINET_MODE) != 0) {
    *size *= 0.5f;
    if (canvas.GetDeviceId() == 8) *size *= 0.75f;
  }
  return true;
}

void cSoldierManager::DrawHud() {
  cKernelHudCanvas canvas(GetKernel());
  hudDraw.DrawHudOn(canvas);
}

void cSoldierManager::DrawOverlay() {}

namespace {

// The canvas's view and projection, turned by its rotation.
MATRIX4 HudMatrix(iFiguresHudCanvas& canvas) {
  MATRIX4 hud = canvas.GetViewProjection();
  const float rotation = canvas.GetRotation();
  if (std::fabs(rotation) > 0.01f) {
    const float a = -rotation * 0.017453292f;
    const MATRIX4 turn{{std::cos(a), std::sin(a), 0, 0, -std::sin(a), std::cos(a), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    hud = hud * turn;
  }
  return hud;
}

int32_t HudPixels(float value) { return std::clamp(static_cast<int32_t>(std::floor(value)), 1, 100); }

// A figure's health bar and number above its head, fading in and out with
// its life.
void DrawFigureHealth(cSoldierManager& manager, cSoldier& figure, const MATRIX4& hud, iFiguresHudCanvas& canvas) {
  figure.hudAlpha += ((figure.alive != 0 ? 1.0f : 0.0f) - figure.hudAlpha) * 0.1f;
  figure.hudHealth += (figure.lifeEnergy - figure.hudHealth) * 0.1f;
  if (figure.hudAlpha <= 0.05f) return;
  float x = 0.0f;
  float y = 0.0f;
  float size = 0.0f;
  manager.hudDraw.ProjectHudPoint(figure.position.Add(VECTOR3{0, figure.height, 0}), hud, canvas, &x, &y, &size);
  const float s = size / kReferenceSize;
  const float extra = figure.hudHealth >= 1000.0f ? 0.025f : 0.0f;
  const uint32_t colour = Alpha(figure.hudAlpha) | (figure.boss != 0 ? 0xff0000u : 0xffffffu);
  float bounds[4] = {0, 0, 0, 0};
  float top = 0.0f;
  float bottom = 0.0f;
  if (canvas.AddQuad("health_filled", x, y, s * kSpriteScale + extra, colour, bounds)) {
    const float ratio = figure.hudHealth / figure.maxEnergy;
    top = bounds[1];
    bottom = bounds[3];
    canvas.ClipLastQuad(bounds[0], bottom + (top - bottom) * ratio, bounds[2], bottom);
    canvas.SetBlendMode(1);
  }
  if (canvas.AddQuad("health_transparent", x, y, s * kSpriteScale + extra, colour, bounds)) canvas.SetBlendMode(1);
  canvas.DrawText(Number(std::ceil(std::max(figure.hudHealth, 0.0f))), x, top + (bottom - top) * 0.45f,
                  Alpha(figure.hudAlpha) | 0xffffffu, s, HudPixels(size));
}

// A damage number rising and fading.
void DrawDamagePopup(cSoldierManager& manager, const DamagePopup& popup, const MATRIX4& hud,
                     iFiguresHudCanvas& canvas) {
  const float u = std::max(0.0f, popup.timeLeft / popup.duration);
  const float alpha = u / std::max(u, 0.3f);
  float x = 0.0f;
  float y = 0.0f;
  float size = 0.0f;
  const float rise = (1.0f - popup.timeLeft / popup.duration) * 15.0f;
  manager.hudDraw.ProjectHudPoint(popup.position.Add(VECTOR3{0, rise, 0}), hud, canvas, &x, &y, &size);
  canvas.DrawText(Number(std::ceil(-popup.value)), x, y, Alpha(alpha) | 0xffu, size / kReferenceSize, HudPixels(size));
}

// An info sprite with its number, rising and fading.
void DrawInfoText(cSoldierManager& manager, const InfoText& text, const MATRIX4& hud, iFiguresHudCanvas& canvas) {
  const float v = std::min(text.time, 1.5f);
  const float alpha = std::clamp(v / 0.75f, 0.0f, 1.0f);
  float x = 0.0f;
  float y = 0.0f;
  float size = 0.0f;
  manager.hudDraw.ProjectHudPoint(text.position.Add(VECTOR3{0, (1.5f - v) * 25.0f / 1.5f, 0}), hud, canvas, &x, &y,
                                  &size);
  const float s = size / kReferenceSize;
  float bounds[4] = {0, 0, 0, 0};
  if (!canvas.AddQuad(text.name, x, y, s * kSpriteScale, Alpha(alpha) | 0xffffffu, bounds)) return;
  canvas.SetBlendMode(1);
  canvas.SetDrawOrder(-1);
  canvas.DrawText(Number(std::floor(text.value)), x, bounds[1] + (bounds[3] - bounds[1]) * 0.585f,
                  Alpha(alpha) | 0xd700u, s, HudPixels(size));
}

// A tower's ammunition icon with its bullets and its shot's damage.
void DrawTowerAmmo(cSoldierManager& manager, const TowerRecord& tower, float shotDamage, const MATRIX4& hud,
                   iFiguresHudCanvas& canvas) {
  float x = 0.0f;
  float y = 0.0f;
  float size = 0.0f;
  manager.hudDraw.ProjectHudPoint(tower.pivot.Add(VECTOR3{0, 10.0f, 0}), hud, canvas, &x, &y, &size);
  const float s = size / kReferenceSize;
  float b[4] = {0, 0, 0, 0};
  if (!canvas.AddQuad("ammo_icon", x, y, s * kSpriteScale, 0xffffffffu, b)) return;
  canvas.SetBlendMode(1);
  canvas.SetDrawOrder(-1);
  const float column = b[0] + (b[2] - b[0]) * 0.661f;
  canvas.DrawText(Number(tower.bullets), column, b[1] + (b[3] - b[1]) * 0.261f, 0xff00d700u, s, HudPixels(size));
  canvas.DrawText(Number(std::ceil(shotDamage)), column, b[1] + (b[3] - b[1]) * 0.539f, 0xff00d700u, s,
                  HudPixels(size));
}

}  // namespace

void cFiguresHudDraw::DrawHudOn(iFiguresHudCanvas& canvas) {
  cXScopedLock guard(s_.lock);
  if (s_.table == nullptr || s_.table->GetInfo(TABLE_INFO_GAME_STARTED) == 0 ||
      s_.table->GetInfo(TABLE_INFO_RUN_STATE) == 1 || !canvas.HasFont())
    return;
  const MATRIX4 hud = HudMatrix(canvas);
  for (std::unique_ptr<cSoldier>& entry : s_.figures) {
    if (entry->used != 0) DrawFigureHealth(s_, *entry, hud, canvas);
  }
  for (const DamagePopup& popup : damagePopups) {
    if (popup.finished == 0) DrawDamagePopup(s_, popup, hud, canvas);
  }
  for (const InfoText& text : infoTexts) {
    if (text.time > 0.0f) DrawInfoText(s_, text, hud, canvas);
  }
  const float shotDamage = ModeFloat("soldierDamage");
  for (const TowerRecord& tower : s_.towers) DrawTowerAmmo(s_, tower, shotDamage, hud, canvas);
}

}  // namespace zqv
