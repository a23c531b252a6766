#include "tablephy/physics_registry.h"

namespace zqv {

void BPhysis_Registry::addObject(BPhysis_Object* object) { (void)object; }
void BPhysis_Registry::removeObject(BPhysis_Object* object) { (void)object; }
void BPhysis_Registry::updateFlippers(float dt) { (void)dt; }
void BPhysis_Registry::updateBallHelpers(float dt) { (void)dt; }
void BPhysis_Registry::setStrength(float strength) { m_strength = strength; }

}  // namespace zqv
