// The default bodies of the table's links that go through the effects
// area's own objects: a chain's render and the lamp lightmap renderer's
// dynamic light inputs.
#include "table/table_links.h"

#include <algorithm>

#include "effects/effect_chain.h"
#include "effects/lamp_lightmap.h"

namespace zqv {

namespace {

int32_t LightInputCount(int32_t count) { return std::clamp(count, 0, cLampLightmap::kMaxEntries); }

}  // namespace

void iTableEffectChain::Render(const std::function<void()>& draw) {
  if (cEffectChain* chain = GetEffectChain()) chain->Render(draw);
}

void iTableEffectChain::DrawResult() {
  if (cEffectChain* chain = GetEffectChain()) chain->DrawResult();
}

void iTableLampLightmap::SetFlipperInputs(int32_t count, const VECTOR4* positions, const VECTOR4* rotations,
                                          const VECTOR4* sizes) {
  cLampLightmap* renderer = GetRenderer();
  if (renderer == nullptr) return;
  const int32_t n = LightInputCount(count);
  std::copy(positions, positions + n, renderer->m_flipperPos);
  std::copy(rotations, rotations + n, renderer->m_flipperRot);
  std::copy(sizes, sizes + n, renderer->m_flipperSize);
  renderer->m_flipperCount = n;
}

void iTableLampLightmap::SetBallInputs(int32_t count, const VECTOR4* positions) {
  cLampLightmap* renderer = GetRenderer();
  if (renderer == nullptr) return;
  const int32_t n = LightInputCount(count);
  std::copy(positions, positions + n, renderer->m_ballPos);
  renderer->m_ballCount = n;
}

void iTableLampLightmap::SetLightSphere(const std::string& key, const VECTOR3& position, const VECTOR3& colour,
                                        float size) {
  cLampLightmap* renderer = GetRenderer();
  if (renderer == nullptr) return;
  sPointLight& light = renderer->m_pointLights[key];
  light.x = position.x;
  light.y = position.y;
  light.z = position.z;
  light.red = colour.x;
  light.green = colour.y;
  light.blue = colour.z;
  light.size = size;
}

void iTableLampLightmap::RemoveLightSphere(const std::string& key) {
  if (cLampLightmap* renderer = GetRenderer()) renderer->m_pointLights.erase(key);
}

void iTableLampLightmap::SetRenderFlags(int32_t raytraceMode, uint8_t ballLight, uint8_t caustics) {
  cLampLightmap* renderer = GetRenderer();
  if (renderer == nullptr) return;
  renderer->m_ballLightQuality = raytraceMode;
  renderer->m_ballLightMap = ballLight;
  renderer->m_ballCaustics = caustics;
}

void iTableLampLightmap::SetColourMode(int32_t n, int32_t mode, const VECTOR3& colour) {
  if (cLampLightmap* renderer = GetRenderer()) renderer->SetLampLightState(n, mode, colour.x, colour.y, colour.z);
}

void iTableLampLightmap::Render() {
  if (cLampLightmap* renderer = GetRenderer()) renderer->Render();
}

int32_t iTableLampLightmap::GetLightArray(const VECTOR4** entries) const {
  const cLampLightmap* renderer = GetRenderer();
  if (entries != nullptr) *entries = renderer != nullptr ? renderer->m_lightArray : nullptr;
  return renderer != nullptr ? LightInputCount(renderer->m_lightCount) : 0;
}

}  // namespace zqv
