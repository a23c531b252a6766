// The render device's eight texture stages (the texture, its bind target and
// the name generation it was bound at, the active unit) and the bindless
// textures it keeps resident for a few frames.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "gfx/render_device.h"

namespace zqv {

class cDeviceTextureStages {
 public:
  explicit cDeviceTextureStages(cXD3D& device);

  void SetTexture(int32_t stage, iDeviceTexture* texture);
  void SetTextureStage(int32_t stage, iDeviceTexture* texture);
  iDeviceTexture* GetTexture(int32_t stage) const;
  iDeviceTexture* UnbindTexture(iDeviceTexture* texture);
  void RebindAllTextures();
  // A full re-application: no unit is taken as active any more.
  void ForgetActiveUnit() { m_activeUnit = -1; }

  void KeepResident(iResidentTexture* texture);
  void ForgetResident(iResidentTexture* texture);
  bool IsResident(iResidentTexture* texture) const { return m_resident.count(texture) != 0; }
  // The frame end's step: each resident texture's count goes down a frame;
  // those at 0 are made non-resident and forgotten.
  void ExpireResident();

 private:
  cXD3D& m_device;
  iDeviceTexture* m_stages[cXD3D::kStages] = {};
  int32_t m_activeUnit = -1;
  uint32_t m_stageTargets[cXD3D::kStages] = {};
  uint32_t m_stageGenerations[cXD3D::kStages] = {};  // TextureNameGeneration() when each stage was bound
  std::unordered_map<iResidentTexture*, int32_t> m_resident;
};

}  // namespace zqv
