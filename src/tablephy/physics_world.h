// The physics world of one table, engine-neutral part: the object lists,
// the materials, the substep bookkeeping, the three callback functions and
// the installed detector callback. XPhysis (xphysics_world.h) runs it over
// the physics engine.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/locks.h"
#include "math/vector.h"
#include "tablephy/physics_material.h"

namespace zqv {

class BPhysis;
class BPhysis_Object;
class BPhysis_Registry;
class XPhysis_Empty;

// What the world hands on with every ball contact.
struct sContactPair {
  VECTOR3 direction{0, 0, 0};  // from the ball's centre toward the other object's; unit or zero
  VECTOR3 normal{0, 0, 0};     // the blended contact normal; unit or zero
};

// The game-side detector callback (the table script's). Both operations
// are called on the stepping thread outside the world lock.
class i_detector_callback_template {
 public:
  virtual ~i_detector_callback_template() = default;
  virtual void addContact(BPhysis_Object* ball, BPhysis_Object* other, const sContactPair& contact) {
    (void)ball;
    (void)other;
    (void)contact;
  }
  // After every substep with the step length and scale 1.0.
  virtual void update(float dt, float scale) {
    (void)dt;
    (void)scale;
  }

  BPhysis* world = nullptr;  // set when installed
};

class BPhysis {
 public:
  using StepFunction = std::function<void(double stepLength)>;
  using ContactFunction = std::function<void(BPhysis_Object* ball, BPhysis_Object* other, const sContactPair& contact)>;

  BPhysis();
  virtual ~BPhysis();
  BPhysis(const BPhysis&) = delete;
  BPhysis& operator=(const BPhysis&) = delete;

  // --- operations the engine world overrides ---
  // Writes every material into the engine.
  virtual void applyMaterials() {}
  // Advances the world by elapsed x speed seconds of real time. The base
  // only runs every object's update once.
  virtual void update(float elapsed, float speed = 1.0f);
  virtual void setGravity(const VECTOR3& gravity) = 0;
  virtual VECTOR3 getGravity() = 0;
  // The nearest object the segment from -> to hits, or null; the outputs
  // are written only for a hit (uv may be null).
  virtual BPhysis_Object* rayCast(const VECTOR3& from, const VECTOR3& to, VECTOR3* normal, VECTOR3* point, float* uv);

  // --- materials ---
  // Rebuilds the table: the seven built-in names, then the set's entries of
  // "engine_config.xml"; then refreshes the engine and every object.
  void loadMaterials(const std::string& setName);
  // The material of the name, numbered with the next free index when new;
  // null (logged) when all 32 indices are taken.
  sPhysicsMaterial* registerMaterial(const std::string& name);
  // The material of the name; an unknown name gets the defaults and index 0.
  sPhysicsMaterial& getMaterial(const std::string& name);
  // Whether the name registered its index (only those reach the engine).
  bool ownsMaterialIndex(const std::string& name, int32_t index) const;
  const std::map<std::string, sPhysicsMaterial>& getMaterials() const { return m_materials; }
  // applyMaterials, then every object's applyMaterial in list order.
  void refreshMaterials();
  static constexpr int32_t kMaxMaterials = 32;

  // Every object stores its transform for drawing.
  void storeTransforms();

  // --- settings ---
  void setSubsteps(int32_t substeps) { m_substeps = substeps; }
  int32_t getSubsteps() const { return m_substeps; }
  void setTimeScale(double scale) { m_timeScale = scale; }
  double getTimeScale() const { return m_timeScale; }
  void setDetectorConversion(int32_t on) { m_detectorConversion = on; }
  int32_t getDetectorConversion() const { return m_detectorConversion; }
  void setBallSpeedLimit(float limit) { m_ballSpeedLimit = limit; }
  float getBallSpeedLimit() const { return m_ballSpeedLimit; }
  void setDetectorCallback(i_detector_callback_template* callback);
  i_detector_callback_template* getDetectorCallback() const { return m_detector; }
  void setPostStepFunction(StepFunction f) { m_postStep = std::move(f); }
  void setPreStepFunction(StepFunction f) { m_preStep = std::move(f); }
  void setContactFunction(ContactFunction f) { m_contact = std::move(f); }

  // --- time bookkeeping of the last update ---
  double getStepsPerSecond() const { return m_stepsPerSecond; }
  float getStepLength() const { return m_stepLength; }
  float getAccumulator() const { return m_accumulator; }
  int32_t getStepsThisCall() const { return m_stepsThisCall; }

  // --- objects ---
  XPhysis_Empty* getEmptyObject() const { return m_anchor; }
  BPhysis_Registry* getRegistry() const { return m_registry.get(); }
  const std::vector<BPhysis_Object*>& getObjectList() const { return m_objects; }
  const std::vector<BPhysis_Object*>& getStaticList() const { return m_static; }
  const std::vector<BPhysis_Object*>& getDynamicList() const { return m_dynamic; }
  const std::vector<BPhysis_Object*>& getOtherList() const { return m_other; }
  // Called by the object's constructor and destructor.
  void addObject(BPhysis_Object* object);
  BPhysis_Object* removeObject(BPhysis_Object* object);
  // The first object whose name equals the text, or null.
  BPhysis_Object* findObjectByName(const std::string& name) const;
  bool containsObject(const BPhysis_Object* object) const;
  // Deletes every object (each leaves the registry first).
  void destroyAllObjects();

  // Guards the engine: the step, the queries, material writes and object
  // construction and destruction.
  cXCriticalSection& getLock() { return m_lock; }

 protected:
  // An object is leaving the world: drop what refers to it.
  virtual void forgetObject(BPhysis_Object* object) { (void)object; }
  cXCriticalSection m_lock;
  i_detector_callback_template* m_detector = nullptr;  // not owned
  int32_t m_substeps = 1;
  int32_t m_detectorConversion = 0;
  float m_ballSpeedLimit = 300.0f;
  double m_stepsPerSecond = 1.0;
  int32_t m_stepsThisCall = 0;
  float m_accumulator = 0.0f;
  float m_stepLength = 0.0f;
  double m_timeScale = 1.0;
  std::vector<BPhysis_Object*> m_objects;
  std::vector<BPhysis_Object*> m_static;
  std::vector<BPhysis_Object*> m_dynamic;
  std::vector<BPhysis_Object*> m_other;
  XPhysis_Empty* m_anchor = nullptr;  // owned; deleted by the engine world
  std::unique_ptr<BPhysis_Registry> m_registry;
  std::map<std::string, sPhysicsMaterial> m_materials;
  // The name that registered each index; names met by getMaterial only
  // borrow index 0 and never write the engine's table.
  std::vector<std::string> m_indexOwners;
  int32_t m_nextMaterialIndex = 0;
  StepFunction m_postStep;
  StepFunction m_preStep;
  ContactFunction m_contact;
};

}  // namespace zqv
