#include "tablephy/physics_world.h"

#include <algorithm>
#include <memory>

#include "kernel/debug.h"
#include "tablephy/physics_object.h"
#include "tablephy/physics_registry.h"

namespace zqv {

BPhysis::BPhysis() : m_registry(std::make_unique<BPhysis_Registry>()) {
  // Reaches the empty applyMaterials here: the engine world does not exist yet.
  loadMaterials("default");
  m_ballSpeedLimit = 300.0f;
  m_substeps = 1;
  m_timeScale = 1.0;
  m_detectorConversion = 0;
}

BPhysis::~BPhysis() = default;

void BPhysis::update(float elapsed, float speed) {
  (void)elapsed;
  (void)speed;
  for (BPhysis_Object* object : m_objects) object->update();
}

BPhysis_Object* BPhysis::rayCast(const VECTOR3& from, const VECTOR3& to, VECTOR3* normal, VECTOR3* point, float* uv) {
  (void)from;
  (void)to;
  (void)normal;
  (void)point;
  (void)uv;
  return nullptr;
}

void BPhysis::refreshMaterials() {
  applyMaterials();
  for (BPhysis_Object* object : m_objects) object->applyMaterial();
}

void BPhysis::storeTransforms() {
  for (BPhysis_Object* object : m_objects) object->storeTransform();
}

void BPhysis::setDetectorCallback(i_detector_callback_template* callback) {
  m_detector = callback;
  if (callback != nullptr) callback->world = this;
}

void BPhysis::addObject(BPhysis_Object* object) {
  const std::string name = object->getName();
  for (BPhysis_Object* known : m_objects) {
    if (known->getName() != name) continue;
    if (known == object) XLog(LOG_ERROR, "BPhysis", "FIX ME! Duplicated pointer entry");
    break;
  }
  switch (object->getPhysicsType()) {
    case PHY_OBJECT_STATIC: m_static.push_back(object); break;
    case PHY_OBJECT_DYNAMICS:
    case PHY_OBJECT_DYNAMICS_INVISIBLE: m_dynamic.push_back(object); break;
    case PHY_OBJECT_KINEMATICS:
    case PHY_OBJECT_DETECTOR_VISIBLE:
    case PHY_OBJECT_DETECTOR_INVISIBLE: m_other.push_back(object); break;
    default: break;
  }
  m_objects.push_back(object);
}

BPhysis_Object* BPhysis::removeObject(BPhysis_Object* object) {
  auto it = std::find(m_objects.begin(), m_objects.end(), object);
  if (it == m_objects.end()) return object;
  m_registry->removeObject(object);
  std::erase(m_static, object);
  std::erase(m_dynamic, object);
  std::erase(m_other, object);
  forgetObject(object);
  // Every entry: a pointer added twice must not outlive its object here.
  std::erase(m_objects, object);
  return object;
}

BPhysis_Object* BPhysis::findObjectByName(const std::string& name) const {
  for (BPhysis_Object* object : m_objects) {
    if (object->getNameId().getName() == name) return object;
  }
  return nullptr;
}

bool BPhysis::containsObject(const BPhysis_Object* object) const {
  return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

void BPhysis::destroyAllObjects() {
  const std::vector<BPhysis_Object*> objects = m_objects;
  for (BPhysis_Object* object : objects) {
    // A pointer added twice appears twice in the copy; it is deleted once.
    if (!containsObject(object)) continue;
    m_registry->removeObject(object);
    delete object;
  }
}

}  // namespace zqv
