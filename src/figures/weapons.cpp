// The weapons' steps of the frame: towers and their shots, rockets,
// lightning, tornado and the explosion lights.
#include "figures/mode_records.h"
#include "figures/soldier_manager.h"

namespace zqv {

void RocketRecord::Update(float) {}
void TowerRecord::UpdateState(float) {}
float TowerRecord::GetAimYaw() const { return 0.0f; }
void TowerRecord::GetShotStart(VECTOR3* start, VECTOR3* direction) const {
  *start = pivot;
  *direction = VECTOR3{0, 0, 1};
}
void cSoldierManager::DeliverShots(float) {}
void cSoldierManager::UpdateRockets(float, bool) {}
void cSoldierManager::UpdateTower(int32_t, float) {}
void cSoldierManager::UpdateLightningLight(float) {}
void cSoldierManager::UpdateTornado(float) {}
void cSoldierManager::UpdateExplosionLights() {}

}  // namespace zqv
