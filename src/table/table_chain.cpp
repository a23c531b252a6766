#include "table/table_chain.h"

#include "effects/effect_chain.h"
#include "effects/particle_world.h"

namespace zqv {

cTableEffectChain::cTableEffectChain() : m_chain(std::make_unique<cEffectChain>()) {}
cTableEffectChain::~cTableEffectChain() = default;
void cTableEffectChain::ClearTextureBindings() { m_chain->ClearBindings(); }
void cTableEffectChain::Release() { m_chain->Release(); }

cTableParticleWorld::cTableParticleWorld() : m_world(std::make_unique<cParticleWorld>()) {}
cTableParticleWorld::~cTableParticleWorld() = default;
void cTableParticleWorld::Destroy() { m_world->Destroy(); }

}  // namespace zqv
