// The table's physics world over the engine: one engine world and geometry
// handler, stepped in fixed substeps; engine contacts blended per pair of
// objects; contacts of dynamic balls queued during the step and handed to
// the detector callback and the contact function after it; ray and sphere
// queries against the table's geometry.
//
// Each world registers its engine world and handler in a simulation context
// of its own (a context steps the first world registered with it), so table
// worlds never step one another.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "phy/contact.h"
#include "tablephy/physics_world.h"

namespace zqv {

namespace phy {
class c_dynamic_system;
class c_geom_handler;
class c_simulation_context;
class i_geom;
struct c_body;
struct c_contact;
}  // namespace phy

class XPhysis;

// Blended (direction, normal) of engine contacts per ordered pair of
// objects until a report consumes them. A handful of pairs touch at a time,
// so a flat list beats a tree: no allocation once it has grown.
class cContactPairTable {
 public:
  struct sEntry {
    BPhysis_Object* first;
    BPhysis_Object* second;
    sContactPair pair;
  };

  sContactPair* find(const BPhysis_Object* first, const BPhysis_Object* second);
  // The entry of the pair, made zero when new; inserted tells which.
  sContactPair& get(BPhysis_Object* first, BPhysis_Object* second, bool& inserted);
  // Copies the pair's entry out and removes it; false when there is none.
  bool take(const BPhysis_Object* first, const BPhysis_Object* second, sContactPair& out);
  // Removes every entry naming the object.
  void forget(const BPhysis_Object* object);
  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  const std::vector<sEntry>& entries() const { return m_entries; }

 private:
  std::vector<sEntry> m_entries;
};

// A ball contact waiting for the end of the engine step.
struct sHitRecord {
  sContactPair contact;
  BPhysis_Object* other = nullptr;
  BPhysis_Object* ball = nullptr;
};

// The engine's detector callback of one world; the geometry handler holds
// the counted reference.
class c_internal_detector_callback : public phy::i_detector_callback {
 public:
  explicit c_internal_detector_callback(XPhysis* world) : m_world(world) {}

  // Queues a hit when either object is a dynamic ball (shape 3 or 4).
  void on_collide(phy::i_geom* first, phy::i_geom* second) override;
  // Every object's per-engine-step operation.
  void after_collide() override;
  void end_step() override {}

  // In arrival order; the world hands them on after the step and empties it.
  std::vector<sHitRecord>& getHitQueue() { return m_hits; }

 private:
  XPhysis* m_world;
  std::vector<sHitRecord> m_hits;
};

class XPhysis : public BPhysis {
 public:
  XPhysis();
  ~XPhysis() override;

  void applyMaterials() override;
  // Runs every whole substep of the accumulated time (elapsed x speed),
  // each simulating time scale x step length; the rest waits for the next
  // call.
  void update(float elapsed, float speed = 1.0f) override;
  void setGravity(const VECTOR3& gravity) override;
  VECTOR3 getGravity() override;
  BPhysis_Object* rayCast(const VECTOR3& from, const VECTOR3& to, VECTOR3* normal, VECTOR3* point, float* uv) override;
  // rayCast over the meshes that are drawn with a texture in slot 0.
  BPhysis_Object* rayCastTextured(const VECTOR3& from, const VECTOR3& to, VECTOR3* normal, VECTOR3* point, float* uv);
  // The last mesh object in list order that touches the sphere, skipping
  // invisible detectors and the meshes named as playfield, helpers,
  // curtains, physics-only parts and lamps.
  BPhysis_Object* findMeshesInSphere(const VECTOR3& centre, float radius);

  phy::c_simulation_context* getContext() const { return m_context.get(); }
  phy::c_dynamic_system* getDynamicSystem() const { return m_system; }
  phy::c_geom_handler* getGeomHandler() const { return m_handler; }
  phy::c_body* getWorldBody() const { return m_worldBody; }
  c_internal_detector_callback* getInternalDetector() const { return m_internal; }

  // The engine's contact hook: blends each contact into its pair's entry
  // and damps ball bounces on rubber.
  static void onEngineContact(phy::c_contact* contact);
  // A ball's bounce on rubber ("gumi", "kar"): softened below speed 15 and
  // above 80.
  static float dampRubberBounce(float restitution, float ballSpeed);

  cContactPairTable& getContactPairs() { return m_contactPairs; }

 protected:
  void forgetObject(BPhysis_Object* object) override;

 private:
  BPhysis_Object* castRay(const VECTOR3& from, const VECTOR3& to, VECTOR3* normal, VECTOR3* point, float* uv,
                          bool texturedOnly);

  std::unique_ptr<phy::c_simulation_context> m_context;
  phy::c_dynamic_system* m_system = nullptr;  // counted
  phy::c_geom_handler* m_handler = nullptr;   // counted
  phy::c_body* m_worldBody = nullptr;
  c_internal_detector_callback* m_internal = nullptr;  // held by the handler
  cContactPairTable m_contactPairs;
};

}  // namespace zqv
