// The script's pending mesh events: records (XMLEventMeshEvent) that wait for
// a condition and then call a script event with the objects of the contact
// that made them, and the per-mesh event definitions of the model files,
// which turn each ball contact with such a mesh into fresh records.
//
// Records added go to pending and join the active list at the next
// processing; removals are queued and carried out there, so callbacks fired
// during processing may add and cancel records freely. Always records (turns
// and swings) are never removed. Every operation holds the script lock.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "script/mesh_event.h"

namespace zqv {

class XMLEventBase;
class cObjectEntry;

class XMLEventMeshBase {
 public:
  explicit XMLEventMeshBase(XMLEventBase* script) : m_script(script) {}

  // Logs "Added List: %s"; a type 3 record without both objects is not kept.
  void add(const XMLEventMeshEvent& event);
  void addAlways(const XMLEventMeshEvent& event);
  // Turns and swings become always records at once; other types wait for
  // a contact with the mesh.
  void registerDefinition(cMesh* mesh, const std::string& name, int32_t type, float value);
  // A record for every definition of the other object's mesh, in order.
  void addHitEvents(BPhysis_Object* ball, BPhysis_Object* other);

  void removeByMesh(cMesh* mesh);
  void removeByObject(cObjectEntry* object);
  void removeByPhysics(BPhysis_Object* object);
  void removeByName(const std::string& name);

  void process(float dt);
  // Empties pending, active and the removal queue; always records and
  // definitions stay.
  void reset();

  // Copies of the records still waiting (active ones not queued for removal,
  // then pending, in order) and of the always records.
  void copyLists(std::vector<XMLEventMeshEvent>& waiting, std::vector<XMLEventMeshEvent>& always) const;
  // The lists become copies of these: the waiting records go to pending and
  // join active at the next processing (active and its removal queue are
  // emptied); the always list is replaced.
  void replaceLists(const std::vector<XMLEventMeshEvent>& waiting, const std::vector<XMLEventMeshEvent>& always);

  size_t getPendingCount() const { return m_pending.size(); }
  size_t getActiveCount() const { return m_active.size(); }
  size_t getAlwaysCount() const { return m_always.size(); }

 private:
  struct sDefinition {
    std::string name;
    int32_t type;
    float value;
  };

  template <class Match>
  void removeMatching(Match match);
  void applyRemovals();
  void movePending();
  // The pair still touches in the contact callback's event table.
  bool stillTouching(const XMLEventMeshEvent& event);
  void dieSilently(const XMLEventMeshEvent& event);

  XMLEventBase* m_script;
  std::vector<XMLEventMeshEvent> m_pending;
  std::vector<const XMLEventMeshEvent*> m_removals;  // into m_active
  std::list<XMLEventMeshEvent> m_active;             // a list keeps the queued addresses valid
  std::list<XMLEventMeshEvent> m_always;
  std::multimap<cMesh*, sDefinition> m_definitions;  // equal keys keep their order
  // Counts replacements of the always list: a callback that replaced it
  // ends the walk over the old one.
  uint32_t m_alwaysGeneration = 0;
};

}  // namespace zqv
