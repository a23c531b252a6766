// The lamps of a lightmap update: the light array of the lit big lamps
// nearest to the balls, and one additive sprite group per lit big lamp in
// its colour, with the program and alpha code that tell the shader its
// colour mode and light-array slot.
#include <algorithm>
#include <cmath>

#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "effects/lamp_light.h"
#include "effects/lamp_lightmap.h"
#include "gfx/render_target.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "model/bounding_box.h"
#include "model/mesh.h"
#include "model/render_state.h"

namespace zqv {

namespace {

// The lamp that stands where the table's combined light picture puts it.
constexpr int32_t kFixedLamp = 155;
constexpr float kFixedLampCentre[3] = {-108.0f, 230.0f, 106.0f};
constexpr float kLitThreshold = 0.001f;
constexpr float kNoBallDistance = 1000.0f;

// The colour cycle of mode 2: red, yellow, green, cyan, blue, magenta.
constexpr float kCycle[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};

// Lamps lit per ball by ball light quality 0 to 5.
int32_t NearestLampCount(int32_t quality) {
  static constexpr int32_t kCounts[6] = {0, 2, 4, 8, 16, 32};
  return quality >= 0 && quality <= 5 ? kCounts[quality] : 0;
}

// The mesh's intensity word as 0..1, worked out in double precision.
float LampIntensity(const cMesh* mesh) {
  if (mesh == nullptr || mesh->RenderState == nullptr) return 0.0f;
  return static_cast<float>(static_cast<double>(sMeshRenderState::Read(mesh->RenderState->Opacity)) * (1.0 / 255.0));
}

bool IsBigLamp(const cMesh* mesh) { return mesh != nullptr && mesh->l_pPhySettings.Device == kLampDeviceBigLamp; }

float Fraction(double value) { return static_cast<float>(value - std::floor(value)); }

}  // namespace

bool CompareLightsByBallDistance(const sLightRecord& a, const sLightRecord& b) { return a.distance < b.distance; }

void cLampLightmap::BuildLightArray() {
  m_lightRecords.clear();
  const int32_t balls = BallCount();
  for (cLampLight* light : m_lampLights) {
    const float intensity = LampIntensity(light->m_mesh);
    if (!(intensity > kLitThreshold) || !IsBigLamp(light->m_mesh)) continue;
    sLightRecord record;
    record.intensity = intensity;
    record.lampIndex = light->m_lampIndex;
    if (light->m_lampIndex == kFixedLamp) {
      record.x = kFixedLampCentre[0];
      record.y = kFixedLampCentre[1];
      record.z = kFixedLampCentre[2];
    } else {
      sBoundingBox box = light->m_mesh->GetBoundingBox(true);
      const VECTOR3& centre = box.GetCenter();
      record.x = centre.x;
      record.y = centre.y;
      record.z = centre.z;
    }
    record.y += 1.2f;
    record.distance = kNoBallDistance;
    for (int32_t b = 0; b < balls; ++b) {
      const float dx = m_ballPos[b].x - record.x;
      const float dy = m_ballPos[b].y - record.y;
      const float dz = m_ballPos[b].z - record.z;
      const float squared = dx * dx + dy * dy + dz * dz;
      record.distance = std::min(record.distance, squared > 1e-30f ? std::sqrt(squared) : squared);
    }
    m_lightRecords.push_back(record);
  }
  std::stable_sort(m_lightRecords.begin(), m_lightRecords.end(), CompareLightsByBallDistance);
  if (m_lightRecords.size() > static_cast<size_t>(kMaxEntries)) m_lightRecords.resize(kMaxEntries);
  for (size_t k = 0; k < m_lightRecords.size(); ++k) {
    const sLightRecord& record = m_lightRecords[k];
    m_lightArray[k] = VECTOR4(record.x, record.y, record.z, record.intensity);
  }
  m_lightCount = static_cast<int32_t>(m_lightRecords.size());
}

sLampSpriteChoice cLampLightmap::ChooseLampSprite(size_t position, double runTime) const {
  sLampSpriteChoice choice;
  if (position >= m_lampLights.size()) return choice;
  const cLampLight* light = m_lampLights[position];
  float intensity = LampIntensity(light->m_mesh);
  intensity *= light->m_lampIndex == kFixedLamp ? 0.5f : m_lampBrightness;
  if (!(intensity > kLitThreshold) || !IsBigLamp(light->m_mesh)) return choice;
  choice.lit = true;
  choice.intensity = intensity;

  // One cycle per 100 seconds, neighbouring lamps a tenth of a cycle apart.
  const float phase = Fraction(runTime * 0.01 + static_cast<double>(position) * 0.1);
  if (light->m_colourMode == 2) {
    const float h = 6.0f * phase;
    const int32_t k = std::clamp(static_cast<int32_t>(h), 0, 5);
    const float f = h - std::floor(h);
    const float* from = kCycle[k];
    const float* to = kCycle[(k + 1) % 6];
    choice.red = (from[0] + (to[0] - from[0]) * f) * intensity;
    choice.green = (from[1] + (to[1] - from[1]) * f) * intensity;
    choice.blue = (from[2] + (to[2] - from[2]) * f) * intensity;
  } else if (light->m_colourMode == 3) {
    choice.red = light->m_red * intensity;
    choice.green = light->m_green * intensity;
    choice.blue = light->m_blue * intensity;
  } else {
    choice.red = choice.green = choice.blue = intensity;
  }

  const int32_t considered = std::min(NearestLampCount(m_ballLightQuality), m_lightCount);
  for (int32_t j = 0; j < considered && j < static_cast<int32_t>(m_lightRecords.size()); ++j) {
    if (m_lightRecords[static_cast<size_t>(j)].lampIndex == light->m_lampIndex) {
      choice.found = true;
      choice.slot = j;
      break;
    }
  }
  choice.alphaCode = static_cast<float>(light->m_colourMode * 64 + choice.slot) / 255.0f;
  choice.drawOrder = choice.found ? 1 : 0;

  int32_t shader = light->m_colourMode > 0 ? LAMP_SHADER_LAMPS3 : LAMP_SHADER_LAMPS;
  if (choice.found && GetCachedShader(LAMP_SHADER_SPHERE) != nullptr) shader = LAMP_SHADER_SPHERE;
  if (light->m_parts.empty()) return choice;
  if (light->m_parts.front()->m_substituted != 0) {
    shader = shader == LAMP_SHADER_SPHERE   ? LAMP_SHADER_SPHERE_THUNDER
             : shader == LAMP_SHADER_LAMPS3 ? LAMP_SHADER_LAMPS3_THUNDER
                                            : LAMP_SHADER_LAMPS_THUNDER;
  }
  choice.shader = shader;
  choice.colour = VECTOR4(choice.red, choice.green, choice.blue, choice.alphaCode).ToColor32();
  return choice;
}

void cLampLightmap::QueueLampSprites(cRenderTarget* ballRender) {
  cManSprite* sprites = m_kernel->m_manSprite;
  const double runTime = m_kernel->m_clock != nullptr ? m_kernel->m_clock->GetRunTime() : 0.0;
  const bool sphere =
      GetCachedShader(LAMP_SHADER_SPHERE) != nullptr || GetCachedShader(LAMP_SHADER_SPHERE_THUNDER) != nullptr;
  cTexture* ballPicture = ballRender != nullptr && sphere ? ballRender->GetColorTexture() : nullptr;
  std::vector<cSprite*> queued;
  for (size_t position = 0; position < m_lampLights.size(); ++position) {
    const sLampSpriteChoice choice = ChooseLampSprite(position, runTime);
    if (choice.shader < 0) continue;
    cLampLight* light = m_lampLights[position];
    cShader* shader = GetCachedShader(choice.shader);
    VECTOR4 colour;
    colour.XColorFromRGBA32(choice.colour);
    queued.clear();
    if (sSpriteVertexList* list = light->m_vertexList) {
      list->shader = shader;
      list->drawOrder = choice.drawOrder;
      for (GFXSpriteVertexBuffer& vertex : list->vertices) {
        vertex.r = colour.x;
        vertex.g = colour.y;
        vertex.b = colour.z;
        vertex.a = colour.w;
      }
      queued.push_back(sprites->AddVertexList(list));
    } else {
      for (const cLampLightPart* part : light->m_parts) {
        const float* r = part->m_rect;
        if (part->m_atlasItem != nullptr) {
          queued.push_back(sprites->AddAtlasQuad(r[0], r[1], r[2], r[3], choice.colour, part->m_atlasItem,
                                                 choice.drawOrder, shader));
        } else if (part->m_texture != nullptr) {
          queued.push_back(
              sprites->AddQuad(r[0], r[1], r[2], r[3], choice.colour, part->m_texture, choice.drawOrder, shader));
        }
      }
    }
    for (cSprite* sprite : queued) {
      if (sprite == nullptr) continue;
      sprite->SetBlendMode(2);
      sprite->SetTexture(1, ballPicture);
    }
  }
}

}  // namespace zqv
