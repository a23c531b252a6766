// The table's own effect chains and particle worlds: the reflection,
// weather and wall layers the dressing creates on demand. Each owns its
// engine object; the table deletes it through the interface.
#pragma once

#include <memory>

#include "table/table_links.h"

namespace zqv {

class cEffectChain;
class cParticleWorld;

class cTableEffectChain : public iTableEffectChain {
 public:
  cTableEffectChain();
  ~cTableEffectChain() override;
  void ClearTextureBindings() override;
  void Release() override;
  cEffectChain* GetEffectChain() override { return m_chain.get(); }

 private:
  std::unique_ptr<cEffectChain> m_chain;
};

class cTableParticleWorld : public iTableParticleWorld {
 public:
  cTableParticleWorld();
  ~cTableParticleWorld() override;
  void Destroy() override;
  cParticleWorld* GetParticleWorld() override { return m_world.get(); }

 private:
  std::unique_ptr<cParticleWorld> m_world;
};

}  // namespace zqv
