// The mesh command's pending moves and watched animations, each with an
// optional callback event. A move steps a physics object toward a mesh every
// update and calls back when it has arrived; a watched animation calls back
// when its object's animation has finished.
//
// The lists hold plain pointers to objects that other code may destroy
// meanwhile. Before an entry is used it is checked, by identity only, that
// its physics object is still in the script's world, that the target's
// object is still registered and still holds the target mesh, and that a
// watched object is still registered; an entry that fails is dropped.
// Guarded by the script lock.
#pragma once

#include <string>
#include <vector>

namespace zqv {

class XMLEventBase;
class BPhysis_Object;
class cMesh;
class cObjectEntry;

struct XMLEventMeshMove {
  BPhysis_Object* object = nullptr;      // what moves; the list's key
  cMesh* target = nullptr;               // where to
  cObjectEntry* targetObject = nullptr;  // the target's object, to see that it still exists
  float speed = 1.0f;                    // world units per second
  std::string callback;                  // empty: none
};

struct XMLEventMeshAnim {
  cObjectEntry* object = nullptr;  // the list's key
  std::string callback;
};

class XMLEventMeshMoveList {
 public:
  static constexpr float kArrival = 0.25f;  // closer than this to the target's centre: arrived

  explicit XMLEventMeshMoveList(XMLEventBase* script) : m_script(script) {}

  // A move of an object already moving replaces its target, speed and
  // callback in place; another is appended.
  void add(const XMLEventMeshMove& move);
  // Arrived moves leave (then their callback runs with the object as both
  // objects); the others step toward their target.
  void update(float dt);
  void clear() { m_moves.clear(); }
  // The other list becomes a copy of this one.
  void copyTo(XMLEventMeshMoveList& other) const;
  // Drops the moves of a physics object about to go.
  void removeObject(const BPhysis_Object* object);
  // Drops the moves toward any mesh of an object about to go.
  void removeTargetObject(const cObjectEntry* object);
  const std::vector<XMLEventMeshMove>& getMoves() const { return m_moves; }

 private:
  bool isAlive(const XMLEventMeshMove& move) const;

  XMLEventBase* m_script;
  std::vector<XMLEventMeshMove> m_moves;  // insertion order, one per object
};

class XMLEventMeshAnimList {
 public:
  explicit XMLEventMeshAnimList(XMLEventBase* script) : m_script(script) {}

  // Replaces the object's callback, or appends.
  void add(const XMLEventMeshAnim& anim);
  void remove(const cObjectEntry* object);
  // Finished animations leave, then their callback runs without objects.
  void update(float dt);
  void clear() { m_anims.clear(); }
  const std::vector<XMLEventMeshAnim>& getAnims() const { return m_anims; }

 private:
  XMLEventBase* m_script;
  std::vector<XMLEventMeshAnim> m_anims;  // insertion order, one per object
};

}  // namespace zqv
