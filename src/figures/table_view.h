// The figures mode's view of the game's table, and the maker the
// application registers with the table loader.
#pragma once

#include <string>

#include "figures/figures_table.h"

namespace zqv {

class cRivovidTable;
class iTableFigures;

class cRivovidTableView : public iFiguresTable {
 public:
  explicit cRivovidTableView(cRivovidTable* table) : m_table(table) {}

  std::string GetTableId() const override;
  cObjectEntry* GetOrLoadObject(const std::string& path, const std::string& file, const std::string& name) override;
  void UnloadObject(const std::string& name) override;
  void DetachObject(const std::string& name) override;
  void AddLampLightmapMeshes(cObjectEntry* object, int32_t index) override;
  void GetPlayfieldBox(VECTOR3* minimum, VECTOR3* maximum) const override;
  void ReleaseTexture(const std::string& name) override;
  XPhysis* GetWorld() const override;
  int32_t GetBallCount() const override;
  XPhysis_Ball* GetBall(int32_t slot) const override;
  int32_t GetPauseState() const override;
  float GetTimeFactor() const override;
  MATRIX4 GetPlacement() const override;
  int32_t GetInfo(int32_t id) const override;
  bool HasLights() const override;
  void SetLight(const std::string& name, const VECTOR3& position, const VECTOR3& colour, float size) override;
  void RemoveLight(const std::string& name) override;
  bool IsTouching(XPhysis_Ball* body, XPhysis_Ball* ball) const override;
  void RunAtSafePoint(const std::function<void()>& job) override;
  int32_t GetLampStatus(int32_t lamp) const override;
  void CallEvent(const std::string& name) override;

 private:
  cRivovidTable* m_table;
};

// A figures manager over the table (the table owns and deletes it).
iTableFigures* MakeSoldierManager(cRivovidTable* table);

}  // namespace zqv
