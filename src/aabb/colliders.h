// Queries against a built AABB tree: sphere, oriented box, capsule (a
// line-swept sphere), ray, and one tree against another.
//
// Shapes are given in world space; a model is placed by a rigid world matrix
// (MATRIX4: row vectors, p' = p x M, translation in the last row; null means
// the identity). Every test is inclusive: shapes that exactly touch a
// triangle overlap it.
//
// Result order, which contact merging relies on:
// - touched triangles (sphere, box, capsule): ascending triangle index;
// - triangle pairs (tree against tree): ascending by the first model's
//   triangle, then the second's;
// - ray faces: only the nearest with closest hit on (the lowest index among
//   equally near faces), otherwise ascending distance, then index.
// With first contact on a test stops at the first touch it finds: one entry.
//
// Results go to reusable containers (the caches, the pair list, the ray's
// face list), so a query allocates nothing once these have grown. A collider
// and its cache serve one test at a time; they have no lock. A built model is
// only read, so any number of colliders may walk it at once.
#pragma once

#include <cstdint>
#include <vector>

#include "aabb/tree.h"
#include "math/matrix.h"

namespace zqv::aabb {

struct Sphere {
  VECTOR3 center;
  float radius;
};

// Centre, half extents, and the box's local x, y and z axes (unit length).
struct OBB {
  VECTOR3 center;
  VECTOR3 extents;
  VECTOR3 axis[3];
};

// Every point within radius of the segment p0 - p1: a capsule.
struct LSS {
  VECTOR3 p0, p1;
  float radius;
};

// Origin and direction (any non-zero length; distances are true lengths).
struct Ray {
  VECTOR3 origin;
  VECTOR3 direction;
};

// One ray hit: the point is p0 + u (p1 - p0) + v (p2 - p0) of the face.
struct CollisionFace {
  uint32_t face_id;
  float distance;
  float u, v;
};
using CollisionFaces = std::vector<CollisionFace>;

// Triangle id0 of the first model overlapping triangle id1 of the second.
struct Pair {
  uint32_t id0, id1;
};

// Per-shape caches. `touched` is the test's output list. With temporal
// coherence the cache also remembers a fat copy of the shape (its size times
// fat_coeff) and the triangles whose boxes meet it: a later shape inside that
// fat shape is tested against those triangles only (same answer, less work),
// and with first contact the previous touched triangle is tried first.
struct SphereCache {
  std::vector<uint32_t> touched;
  const Model* model = nullptr;  // the model the remembered state belongs to
  VECTOR3 center{0, 0, 0};       // previous fat sphere, in the model's space
  float fat_radius2 = 0;
  float fat_coeff = 1.1f;
  std::vector<uint32_t> fat_touched;
  uint64_t build_id = 0;
  bool fat_valid = false;
};

struct OBBCache {
  std::vector<uint32_t> touched;
  const Model* model = nullptr;
  OBB fat_box{{0, 0, 0}, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  float fat_coeff = 1.1f;
  std::vector<uint32_t> fat_touched;
  uint64_t build_id = 0;
  bool fat_valid = false;
};

struct LSSCache {
  std::vector<uint32_t> touched;
  const Model* model = nullptr;
  LSS previous{{0, 0, 0}, {0, 0, 0}, 0};  // fat capsule, in the model's space
  float fat_coeff = 1.1f;
  std::vector<uint32_t> fat_touched;
  uint64_t build_id = 0;
  bool fat_valid = false;
};

// The two models of a tree-against-tree test, and the pair it last found with
// first contact (tried first again under temporal coherence).
struct BVTCache {
  const Model* model0 = nullptr;
  const Model* model1 = nullptr;
  uint32_t id0 = 0;
  uint32_t id1 = 1;
};

// Settings and status shared by every collider.
class Collider {
 public:
  // Stop at the first touch. Default off.
  void SetFirstContact(bool on) { first_contact_ = on; }
  // Reuse the cache's state from the previous test. Default off.
  void SetTemporalCoherence(bool on) { temporal_coherence_ = on; }
  // Off: report what overlaps a triangle's box, not the triangle. Default on.
  void SetPrimitiveTests(bool on) { primitive_tests_ = on; }

  bool FirstContactEnabled() const { return first_contact_; }
  bool TemporalCoherenceEnabled() const { return temporal_coherence_; }
  bool PrimitiveTestsEnabled() const { return primitive_tests_; }

  // The last test found something.
  bool GetContactStatus() const { return contact_; }

 protected:
  std::vector<uint32_t> stack_;  // traversal stack, kept between tests
  bool first_contact_ = false;
  bool temporal_coherence_ = false;
  bool primitive_tests_ = true;
  bool contact_ = false;
};

// Each Collide returns true when the test could run (a built model, valid
// settings); the contact status and the output list say what it found.

class SphereCollider : public Collider {
 public:
  bool Collide(SphereCache& cache, const Sphere& sphere, const Model& model, const MATRIX4* world = nullptr);
  // The same with the sphere already in the model's space, for callers that
  // keep the placement in another form: Collide is this test on the centre
  // its world matrix gives.
  bool CollideLocal(SphereCache& cache, const Sphere& local, const Model& model);
};

class OBBCollider : public Collider {
 public:
  bool Collide(OBBCache& cache, const OBB& box, const Model& model, const MATRIX4* world = nullptr);
};

class LSSCollider : public Collider {
 public:
  bool Collide(LSSCache& cache, const LSS& capsule, const Model& model, const MATRIX4* world = nullptr);
};

class RayCollider : public Collider {
 public:
  // Keep only the nearest hit. Default on.
  void SetClosestHit(bool on) { closest_hit_ = on; }
  // Hits beyond this distance from the origin are ignored. Default FLT_MAX.
  void SetMaxDist(float distance) { max_dist_ = distance; }
  // On: only faces seen from their front ((p1 - p0) x (p2 - p0) towards the
  // origin) are hit. Default off.
  void SetCulling(bool on) { culling_ = on; }
  // Where the hits go (emptied by every test); null keeps only the status.
  void SetDestination(CollisionFaces* faces) { destination_ = faces; }

  bool ClosestHitEnabled() const { return closest_hit_; }
  float GetMaxDist() const { return max_dist_; }
  bool CullingEnabled() const { return culling_; }
  CollisionFaces* GetDestination() const { return destination_; }

  // Null when the settings can work together, else why not: temporal
  // coherence needs first contact.
  const char* ValidateSettings() const;

  // face_cache: the face a first-contact test found last; with temporal
  // coherence it is tried first, and every first-contact hit is written back.
  bool Collide(const Ray& ray, const Model& model, const MATRIX4* world = nullptr, uint32_t* face_cache = nullptr);

 private:
  CollisionFaces* destination_ = nullptr;
  float max_dist_ = 3.40282347e38f;
  bool closest_hit_ = true;
  bool culling_ = false;
};

class AABBTreeCollider : public Collider {
 public:
  // Tests cache.model0 placed by world0 against cache.model1 placed by world1.
  bool Collide(BVTCache& cache, const MATRIX4* world0 = nullptr, const MATRIX4* world1 = nullptr);

  const Pair* GetPairs() const { return pairs_.data(); }
  uint32_t GetNbPairs() const { return static_cast<uint32_t>(pairs_.size()); }

 private:
  std::vector<Pair> pairs_;
  std::vector<uint32_t> pair_stack_;
};

}  // namespace zqv::aabb
