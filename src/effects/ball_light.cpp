// The smaller passes of a lightmap update: the ball light map (spots of
// burning balls and point lights in a top view of the playfield) and its
// post light, the ball marks stamped into the dirt target, and the dirt
// layer multiplied into the lightmap.
#include <algorithm>
#include <cmath>

#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "effects/lamp_lightmap.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"

namespace zqv {

namespace {

constexpr float kBallSpot = 0.2f;          // half-size of a ball's spot in u
constexpr uint32_t kFireColour = 0x784EF;  // red 239, green 132, blue 7
constexpr float kMarkHalfSize = 0.005f;

uint32_t LowByte(float value) {
  if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
  return static_cast<uint32_t>(static_cast<int32_t>(value)) & 0xFFu;
}

cTexture* FindTexture(cXKernel* kernel, const char* name) {
  return kernel->m_manTexture != nullptr ? kernel->m_manTexture->Search(name) : nullptr;
}

// Colour writes to alpha only, or to all four channels again.
void AlphaOnly(cXD3D* device, bool alphaOnly) {
  for (int32_t state : {CXD3D_RS_COLORMASKR, CXD3D_RS_COLORMASKG, CXD3D_RS_COLORMASKB}) {
    if (alphaOnly) {
      device->UnsetRenderState(state, 0);
    } else {
      device->SetRenderState(state, 1);
    }
  }
  device->SetRenderState(CXD3D_RS_COLORMASKA, 1);
  device->QueueRenderState(CXD3D_RS_COLORWRITE, 1);
}

}  // namespace

void cLampLightmap::PlayfieldSpot(const float point[3], float* u, float* v, int32_t* height, float* aspect) const {
  const float* minimum = m_playfieldBox;
  const float* maximum = m_playfieldBox + 3;
  const float width = maximum[0] - minimum[0] + 0.00001f;
  const float depth = maximum[2] - minimum[2] + 0.00001f;
  *aspect = width / depth;
  *u = (point[0] - minimum[0]) / width;
  *v = static_cast<float>(1.0 - static_cast<double>(point[2] - minimum[2]) / static_cast<double>(depth));
  *height = static_cast<int32_t>(std::clamp(point[1] - 100.0f, 0.0f, 255.0f));
}

void cLampLightmap::BallMarkPosition(int32_t orientation, float a, float b, float* x, float* y) {
  switch (orientation) {
    case 0:
      *x = a - 0.01f;
      *y = 1.0f - (b + 0.02f);
      break;
    case 1:
      *x = 1.0f - (a - 0.01f);
      *y = b + 0.02f;
      break;
    case 2:
      *x = 1.0f - (b - 0.01f);
      *y = a + 0.02f;
      break;
    case 3:
      *x = b - 0.01f;
      *y = 1.0f - (a + 0.02f);
      break;
    default:
      *x = 0.0f;
      *y = 0.0f;
      break;
  }
}

uint32_t cLampLightmap::BallMarkColour(float strength) {
  const double alpha = std::min(std::max(static_cast<double>(strength) / 150.0 * 0.25, 0.0), 0.5) * 0.1;
  return 0x00FFFFFFu | (static_cast<uint32_t>(alpha * 255.0) << 24);
}

uint32_t cLampLightmap::DirtColour(float amount) {
  const double alpha = std::clamp((1.0 - static_cast<double>(amount)) * 255.0, 0.0, 255.0);
  return 0x00FFFFFFu | (static_cast<uint32_t>(alpha) << 24);
}

void cLampLightmap::RenderBallLightMap(cRenderTarget* ballLight) {
  cXD3D* device = m_kernel->m_d3d;
  cManSprite* sprites = m_kernel->m_manSprite;
  device->SetRenderTarget(ballLight);
  device->Clear(1, 0.0f, 0.0f, 0.0f, 0.0f);
  sprites->RaiseLayer();

  // A spot in colour on this layer, its height code on the next.
  auto spot = [&](const float point[3], float halfSize, uint32_t colour) {
    float u = 0.0f, v = 0.0f, aspect = 1.0f;
    int32_t height = 0;
    PlayfieldSpot(point, &u, &v, &height, &aspect);
    const float l = u - halfSize, t = v - halfSize * aspect, r = u + halfSize, b = v + halfSize * aspect;
    if (cSprite* sprite = sprites->AddQuad(l, t, r, b, colour, FindTexture(m_kernel, "fire_light"), 0, nullptr)) {
      sprite->SetBlendMode(2);
    }
    sprites->RaiseLayer();
    sprites->AddQuad(l, t, r, b, static_cast<uint32_t>(height) << 24, FindTexture(m_kernel, "fire_light_pos"), 0,
                     nullptr);
    sprites->LowerLayer();
  };
  if (m_ballLightMap == 1) {
    if (cShader* thunder = GetCachedShader(LAMP_SHADER_SPHERE_THUNDER)) {
      const int32_t balls = BallCount();
      if (cShaderVariable* positions = thunder->findVariable("ballPos"); positions != nullptr && balls > 0) {
        positions->setFloat4(m_ballPos, balls);
      }
      if (cShaderVariable* count = thunder->findVariable("ballNum")) count->setInt(&balls, 1);
    }
    for (int32_t b = 0; b < BallCount(); ++b) {
      const float point[3] = {m_ballPos[b].x, m_ballPos[b].y, m_ballPos[b].z};
      spot(point, kBallSpot, kFireColour);
    }
  }
  for (const auto& [name, light] : m_pointLights) {
    const float point[3] = {light.x, light.y, light.z};
    const uint32_t colour = LowByte(light.red) | (LowByte(light.green) << 8) | (LowByte(light.blue) << 16) | (1u << 24);
    spot(point, light.size, colour);
  }
  sprites->Render(true, true);

  sprites->RaiseLayer();
  AlphaOnly(device, true);
  sprites->Render(true, true);
  AlphaOnly(device, false);
  sprites->LowerLayer();
  sprites->LowerLayer();
}

void cLampLightmap::RenderPostLight(cRenderTarget* ballLight, cRenderTarget* ballRender) {
  cManShader* shaders = m_kernel->m_manShader;
  cShader* shader = shaders != nullptr ? shaders->Search("postolight") : nullptr;
  if (shader == nullptr || ballLight == nullptr || ballRender == nullptr) return;
  const float* box = m_playfieldBox;
  if (cShaderVariable* minimum = shader->findVariable("playfieldMin")) minimum->setFloat3(box, 1);
  if (cShaderVariable* maximum = shader->findVariable("playfieldMax")) maximum->setFloat3(box + 3, 1);
  cTexture* picture = ballRender->GetColorTexture();
  if (picture != nullptr) picture->SetFilter(1, 1);
  m_kernel->m_manSprite->DrawFullscreenPass(2, shader, ballLight->GetColorTexture(), picture);
  if (picture != nullptr) picture->SetFilter(0, 0);
}

void cLampLightmap::TrackBall(const VECTOR3& q) {
  if (m_dirtAmount <= 0.0f) return;
  VECTOR3 d = m_trackHead.Sub(q);
  float distance = d.Length();
  float step = 0.05f;
  while (distance > 0.1f && distance < 100.0f) {
    const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
    const VECTOR3 direction = squared > 1e-30f ? d.Scale(1.0f / std::sqrt(squared)) : d;
    m_trackHead = m_trackHead.Sub(direction.Scale(step));
    m_ballMarksPending = 1;
    if (m_trackHead.z > 20.0f) m_ballMarks.push_back(m_trackHead);
    d = m_trackHead.Sub(q);
    distance = d.Length();
    step = std::min(0.05f, distance);
  }
  m_trackHead = q;
}

int32_t cLampLightmap::RenderBallMarks() {
  if (m_ballMarksPending == 0) return 1;
  m_ballMarksPending = 0;
  cXD3D* device = m_kernel != nullptr ? m_kernel->m_d3d : nullptr;
  cManSprite* sprites = m_kernel != nullptr ? m_kernel->m_manSprite : nullptr;
  if (device == nullptr || sprites == nullptr || m_dirtTarget == nullptr) {
    m_ballMarks.clear();
    return 1;
  }
  device->SetRenderTarget(m_dirtTarget);
  sprites->RaiseLayer();
  const uint32_t colour = BallMarkColour(m_ballMarkStrength);
  cTexture* mark = FindTexture(m_kernel, "golyokossz");
  for (const VECTOR3& point : m_ballMarks) {
    float x = 0.0f, y = 0.0f;
    BallMarkPosition(m_playfieldOrientation, point.x, point.y, &x, &y);
    cSprite* sprite = sprites->AddQuad(x - kMarkHalfSize, y - kMarkHalfSize, x + kMarkHalfSize, y + kMarkHalfSize,
                                       colour, mark, 0, nullptr);
    if (sprite != nullptr) sprite->SetBlendMode(1);
  }
  m_ballMarks.clear();
  sprites->Render(true, false);
  sprites->LowerLayer();
  device->RestorePreviousRenderTarget();
  return 1;
}

void cLampLightmap::RenderDirtLayer() {
  cXD3D* device = m_kernel->m_d3d;
  cManSprite* sprites = m_kernel->m_manSprite;
  // The base layer goes into the lightmap first.
  sprites->Render(true, false);
  cSprite* sprite =
      sprites->AddQuad(m_dirtRect[0], m_dirtRect[1], m_dirtRect[2], m_dirtRect[3], DirtColour(m_dirtAmount),
                       m_dirtTexture, 0, GetCachedShader(LAMP_SHADER_DIRTCORRECTION));
  if (sprite != nullptr) sprite->SetBlendMode(3);
  // The dirt never changes the lightmap's alpha.
  device->UnsetRenderState(CXD3D_RS_COLORMASKA, 0);
  device->QueueRenderState(CXD3D_RS_COLORWRITE, 1);
  sprites->Render(true, false);
  device->SetRenderState(CXD3D_RS_COLORMASKA, 1);
  device->QueueRenderState(CXD3D_RS_COLORWRITE, 1);
}

}  // namespace zqv
