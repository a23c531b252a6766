// A ball slot's fire effect as the table holds it.
#pragma once

#include <memory>

#include "table/table_links.h"

namespace zqv {

class cFireEffect;

class cTableFireEffect : public iTableFireEffect {
 public:
  // Loads the effect's texture and shader: main thread.
  cTableFireEffect();
  ~cTableFireEffect() override;

  cFireEffect* GetEffect() const { return m_effect.get(); }
  void Draw(int32_t zOrder) override;
  void Follow(const VECTOR3& position) override;
  void SpawnParticles() override;
  void Advance(float dt) override;

 private:
  std::unique_ptr<cFireEffect> m_effect;
};

}  // namespace zqv
