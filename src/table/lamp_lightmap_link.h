// The lamp lightmap renderer as the table sees it: the effects area's
// cLampLightmap behind iTableLampLightmap. The table deletes it at unload.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "table/table_links.h"

namespace zqv {

class cLampLightmap;
class cXKernel;

class cTableLampLightmap : public iTableLampLightmap {
 public:
  // Made on a loader worker: the renderer makes its targets on the main thread.
  cTableLampLightmap(cXKernel* kernel, const std::string& folder);
  ~cTableLampLightmap() override;

  void RemoveAllMeshes() override;
  void SetDirt(float amount) override;
  void SetLightForce(float force) override;
  void SetPlayfieldMapping(const VECTOR4& rect, const VECTOR3& minimum, const VECTOR3& maximum, int32_t side) override;
  int32_t GetPlayfieldSide() const override;
  VECTOR4 GetPlayfieldRect() const override;
  void SetPrefix(const std::string& prefix) override;
  void AddLamps(cObjectEntry* object) override;
  void AddMesh(cMesh* mesh) override;
  void RemoveMesh(cMesh* mesh) override;
  void SetTexture(cTexture* texture) override;
  cTexture* GetLightmapTexture() override;
  std::vector<cMesh*> GetMeshes() const override;
  // Main thread only.
  void CreateTargets(int32_t size) override;

  cLampLightmap* GetRenderer() const override { return m_renderer.get(); }

 private:
  std::unique_ptr<cLampLightmap> m_renderer;
};

}  // namespace zqv
