// The table script: one object per loaded table holding its event documents
// and their index, lamps, mesh event lists, the link to the physics world,
// the script lock and the little state its commands share (root group,
// collided pair, ball list, message queue, random seed).
//
// Events run their commands under the script lock, which is recursive:
// commands that raise events re-enter it on the same thread.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/locks.h"
#include "kernel/random.h"
#include "script/internal/kernel_links.h"
#include "script/script_links.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace zqv {

class cXKernel;
class cManCamera;
class cVariableTable;
class cVariable;
class cManObject;
class cManSound;
class cManShader;
class cManTexture;
class XPhysis;
class BPhysis_Object;
class XMLEventSpeed;
class XMLEventMeshBase;
class XMLEventLamps;
class XMLEventMeshMoveList;
class XMLEventMeshAnimList;
class c_XMLPhy_detector_callback;
class XMLEventBase_ReWind;
class BPhysis_ReWind;
template <class E, int32_t N>
class ReWindBase;
using cScriptRecord = ReWindBase<XMLEventBase_ReWind, 30>;
using cPhysicsRecord = ReWindBase<BPhysis_ReWind, 15>;

// Command results.
enum : int32_t {
  XMLEVENT_BREAK = -2,   // stopped by the innermost comparison
  XMLEVENT_RETURN = -1,  // ends the current group's definition of the event
  XMLEVENT_NONE = 0,     // not a command
  XMLEVENT_DONE = 1,
};

class XMLEventBase {
 public:
  using Element = tinyxml2::XMLElement;
  using CommandHandler = int32_t (XMLEventBase::*)(const Element*);

  // One row of the command table: the tag, the "type" (null: no "type"
  // attribute), the handler (null: accepted, nothing happens) and whether the
  // dispatcher passes the handler's result on or reports 1.
  struct sCommandRow {
    const char* tag;
    const char* type;
    CommandHandler handler;
    bool passResult;
  };

  // Loads prefix + "_events.xml" with its includes and prefix + "_point.xml",
  // indexes the events and fires "first_init".
  XMLEventBase(cXKernel* kernel, const std::string& prefix);
  ~XMLEventBase();
  XMLEventBase(const XMLEventBase&) = delete;
  XMLEventBase& operator=(const XMLEventBase&) = delete;

  // 1 when prefix + "_events.xml" loaded (its includes may have failed).
  int32_t loadEvents(const std::string& prefix);

  // Links the world, gives it the contact callback and makes a new physics
  // ring; null unlinks and drops the ring.
  void setPhysics(XPhysis* world);
  void setBall(uint32_t slot, BPhysis_Object* ball);
  void setDMD(iScriptDisplay* display) { m_dmd = display; }
  void setTableCamera(iScriptTableCamera* camera) { m_tableCamera = camera; }
  void setSoldierManager(iScriptFigures* figures) { m_figures = figures; }
  void setCollided(BPhysis_Object* a, BPhysis_Object* b);
  void getCollided(BPhysis_Object*& a, BPhysis_Object*& b) const;

  // The rules step: music end, lists, "Update", parked balls, "iDMDTimer",
  // queued messages.
  void update(float dt);
  void update(float elapsed, float divisor) { update(elapsed / divisor); }
  // A new game: balls parked, slot variables, root group, lamps and lists.
  void resetGameVariables();
  // Runs the "_point.xml" point of the object of that name.
  void callPoint(const char* name);

  void setRoot(const char* name);
  void setCommonRoot(const std::string& name);
  std::string getRoot() const;
  void setRootText(std::string text);
  std::string getCommonRoot() const;
  void setMusicEndEvent(const std::string& name);
  // Queued for the next update, which hands it to the named screen.
  void queueMessage(const std::string& screen, const std::string& message);

  // Events.
  void callEvent(const char* name, BPhysis_Object* a, BPhysis_Object* b);
  void fireEvent(const char* name);
  int32_t runChildren(const Element* element);
  int32_t runCommand(const Element* element);
  int32_t runFastCommand(const Element* element);
  void runCommands(const Element* element);
  int32_t doFor(const Element* element);
  static const std::vector<sCommandRow>& commandRows();
  // The row runCommand chooses for (tag, type); null when none does.
  static const sCommandRow* findCommandRow(const char* tag, const char* type);

  // Command handlers.
  int32_t doVariable(const Element* element);
  int32_t cmpVariable(const Element* element) { return cmpVariable(element, false); }
  int32_t cmpVariable(const Element* element, bool fast);
  int32_t addScore(const Element* element);
  int32_t doCallpoint(const Element* element);
  int32_t doSwitchRoot(const Element* element);
  int32_t doMessage(const Element* element);
  int32_t doTexture(const Element* element);
  int32_t doSprite(const Element* element);
  int32_t doTeleport(const Element* element);
  int32_t doSet(const Element* element);
  int32_t doCamera(const Element* element);
  int32_t doCall(const Element* element);
  int32_t doMesh(const Element* element);
  int32_t doSoldier(const Element* element);
  int32_t doStateMachine(const Element* element);
  int32_t cmpStateMachine(const Element* element);
  int32_t doLampGroup(const Element* element);
  int32_t doLamp(const Element* element);
  int32_t doBall(const Element* element);
  int32_t cmpLamp(const Element* element);
  int32_t cmpBall(const Element* element);
  int32_t cmpPhysics(const Element* element);
  int32_t doDMD(const Element* element);
  int32_t doSound(const Element* element);
  int32_t doTimer(const Element* element);
  int32_t doAchievement(const Element* element);
  int32_t doPlayer(const Element* element);
  int32_t doActionCamera(const Element* element);

  // Accessors.
  cXCriticalSection& getLock() { return m_lock; }
  XMLEventLamps* getLamps() const { return m_lamps.get(); }
  XMLEventMeshBase* getMeshEvents() const { return m_meshEvents.get(); }
  XMLEventMeshMoveList* getMoveList() const { return m_moveList.get(); }
  XMLEventMeshAnimList* getAnimList() const { return m_animList.get(); }
  XMLEventSpeed* getEventIndex() const { return m_eventIndex.get(); }
  c_XMLPhy_detector_callback* getDetectorCallback() const { return m_detector.get(); }
  // The rewind rings; frames 0 to 3 are the player slots. The physics ring
  // exists while a world is linked.
  cScriptRecord* getScriptRecord() const { return m_scriptRecord.get(); }
  cPhysicsRecord* getPhysicsRecord() const { return m_physicsRecord.get(); }
  cManSound* getSoundManager() const { return m_links.manSound; }
  cManObject* getObjectManager() const { return m_links.manObject; }
  cManShader* getShaderManager() const { return m_links.manShader; }
  cManTexture* getTextureManager() const { return m_links.manTexture; }
  cManCamera* getCameraManager() const { return m_links.manCamera; }
  cVariableTable* getVariables() const { return m_links.variables; }
  XPhysis* getPhysics() const { return m_physics; }
  iScriptDisplay* getDMD() const { return m_dmd; }
  iScriptTableCamera* getTableCamera() const { return m_tableCamera; }
  iScriptFigures* getSoldierManager() const { return m_figures; }
  const std::vector<BPhysis_Object*>& getBalls() const { return m_balls; }
  const std::vector<tinyxml2::XMLDocument*>& getDocuments() const { return m_documents; }
  cRandomSeed& getRandomSeed() { return m_randomSeed; }
  bool getVRMode() const { return m_links.vr; }
  cXKernel* getKernel() const { return m_links.kernel; }

 private:
  friend class cScriptStateMachines;

  void init(cXKernel* kernel, const std::string& prefix);
  int32_t loadEventsChained(const std::string& prefix, std::vector<std::string>& chain);
  void runPoint(const char* name);
  cVariable* variable(const std::string& name);
  // Player slots: the running game into slot s, and slot s back into it.
  void savePlayerSlot(int32_t slot);
  void restorePlayerSlot(int32_t slot);

  std::vector<tinyxml2::XMLDocument*> m_documents;  // owned; the table's file first
  mutable cXCriticalSection m_lock;
  tinyxml2::XMLDocument* m_pointDocument = nullptr;  // owned
  std::unique_ptr<XMLEventSpeed> m_eventIndex;
  std::unique_ptr<XMLEventMeshBase> m_meshEvents;
  std::unique_ptr<XMLEventLamps> m_lamps;
  std::unique_ptr<XMLEventMeshMoveList> m_moveList;
  std::unique_ptr<XMLEventMeshAnimList> m_animList;
  std::unique_ptr<cScriptRecord> m_scriptRecord;
  std::unique_ptr<cPhysicsRecord> m_physicsRecord;  // while a world is linked
  XPhysis* m_physics = nullptr;
  BPhysis_Object* m_collidedA = nullptr;  // the ball, normally
  BPhysis_Object* m_collidedB = nullptr;
  std::unique_ptr<c_XMLPhy_detector_callback> m_detector;
  std::vector<BPhysis_Object*> m_balls;  // by ball slot, not owned

  // Kernel components and services, copied at construction.
  sScriptKernelLinks m_links;

  // Table objects set by the loader.
  iScriptDisplay* m_dmd = nullptr;
  iScriptTableCamera* m_tableCamera = nullptr;
  iScriptFigures* m_figures = nullptr;

  cRandomSeed m_randomSeed;
  std::string m_root;
  std::string m_commonRoot;
  std::deque<std::pair<std::string, std::string>> m_messages;  // (screen, message)
  std::string m_musicEndEvent;
};

}  // namespace zqv
