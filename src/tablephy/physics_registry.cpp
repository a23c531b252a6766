#include "tablephy/physics_registry.h"

#include <algorithm>

#include "tablephy/mesh_access.h"
#include "tablephy/physics_object.h"

namespace zqv {

namespace {

template <class T>
void EraseFirst(std::vector<std::unique_ptr<T>>& list, bool (*match)(const T&, const BPhysis_Object*),
                const BPhysis_Object* object) {
  auto it = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<T>& r) { return match(*r, object); });
  if (it != list.end()) list.erase(it);
}

bool IsFlipperOf(const BPhysis_FlipperMotor& record, const BPhysis_Object* object) { return record.flipper == object; }
bool IsHelperOf(const BPhysis_BallHelper& helper, const BPhysis_Object* object) { return helper.getBall() == object; }

}  // namespace

void BPhysis_Registry::addObject(BPhysis_Object* object) {
  switch (MeshShapeCode(object->getMesh())) {
    case 4:
    case 30: m_left.push_back(std::make_unique<BPhysis_FlipperMotor>(object, m_strength, m_rampStep)); break;
    case 5:
    case 31: m_right.push_back(std::make_unique<BPhysis_FlipperMotor>(object, m_strength, m_rampStep)); break;
    case 26: addBallHelper(object); break;
    default: break;
  }
}

void BPhysis_Registry::removeObject(BPhysis_Object* object) {
  EraseFirst(m_left, IsFlipperOf, object);
  EraseFirst(m_right, IsFlipperOf, object);
  for (auto& helper : m_helpers) helper->removeTarget(object);
  EraseFirst(m_helpers, IsHelperOf, object);
}

void BPhysis_Registry::updateFlippers(float dt) {
  (void)dt;
  for (auto& record : m_left) record->update();
  for (auto& record : m_right) record->update();
}

void BPhysis_Registry::updateBallHelpers(float dt) {
  for (auto& helper : m_helpers) helper->update(dt);
}

BPhysis_BallHelper* BPhysis_Registry::addBallHelper(BPhysis_Object* object) {
  m_helpers.push_back(std::make_unique<BPhysis_BallHelper>(object));
  return m_helpers.back().get();
}

int32_t BPhysis_Registry::kickFlippers(int32_t side) {
  int32_t kicked = 0;
  for (auto& record : side == 0 ? m_left : m_right) {
    if (record->mode != 1 && record->mode != 2) continue;
    record->kick = 1;
    kicked = 1;
  }
  return kicked;
}

void BPhysis_Registry::setStrength(float strength) {
  m_strength = strength;
  for (auto& record : m_left) record->strength = strength;
  for (auto& record : m_right) record->strength = strength;
}

BPhysis_FlipperMotor* BPhysis_Registry::findFlipper(const BPhysis_Object* object) const {
  for (const auto* list : {&m_left, &m_right}) {
    for (const auto& record : *list) {
      if (record->flipper == object) return record.get();
    }
  }
  return nullptr;
}

}  // namespace zqv
