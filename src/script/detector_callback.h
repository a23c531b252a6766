// The link from the physics world's ball contacts to the script. Each new
// (ball, object) contact fires the object's collision point and queues its
// mesh events once per touch: the event table keeps a pair for 0.2 s of
// physics time after its last report, so a resting or rolling ball does not
// fire every step; the sound table does the same for the ball's hit sound,
// chosen by the other object's material and the impact.
//
// Lock order: the script lock before the callback's lock. The tick takes
// both for its whole run; events it raises may call back in.
#pragma once

#include <vector>

#include "kernel/locks.h"
#include "math/vector.h"
#include "script/detector_entry.h"
#include "tablephy/physics_world.h"

namespace zqv {

class XMLEventBase;
class BPhysis_Object;

class c_XMLPhy_detector_callback : public i_detector_callback_template {
 public:
  explicit c_XMLPhy_detector_callback(XMLEventBase* script);
  c_XMLPhy_detector_callback(const c_XMLPhy_detector_callback&) = delete;
  c_XMLPhy_detector_callback& operator=(const c_XMLPhy_detector_callback&) = delete;

  // Queues a contact for the next tick; ignored when either object is null.
  void addContact(BPhysis_Object* ball, BPhysis_Object* other, const sContactPair& contact) override;
  // The per-substep tick: tables aged, then each queued contact's event and
  // hit sound.
  void update(float dt, float scale) override;
  // Clears the impact and lets the object's (or the pair's) contacts fire again.
  void reset(BPhysis_Object* object);
  void reset(BPhysis_Object* a, BPhysis_Object* b);
  bool isTouching(BPhysis_Object* a, BPhysis_Object* b);
  float getTouchTime(BPhysis_Object* a, BPhysis_Object* b);

  XMLEventBase* getScript() const { return m_script; }
  cXCriticalSection& getLock() { return m_lock; }
  // Users hold getLock() around these.
  cDetectorEntry& getEventTable() { return m_eventTable; }
  cDetectorEntry& getSoundTable() { return m_soundTable; }
  size_t getPendingCount() const { return m_pending.size(); }

  // Sum of the hit-sound volumes since it was last cleared, and the midpoint
  // trail of the hit positions. The table reads and clears them.
  float impactLevel = 0.0f;
  VECTOR3 impactPosition{0.0f, 0.0f, 0.0f};

 private:
  struct sContact {
    BPhysis_Object* first;
    BPhysis_Object* second;
    sContactPair pair;
  };

  void handleContactEvent(BPhysis_Object* a, BPhysis_Object* b);
  void playHitSound(BPhysis_Object* ball, BPhysis_Object* other, const VECTOR3& normal);
  // Chooses, weighs and plays the sound; the impact grows when it plays.
  void play(BPhysis_Object* ball, BPhysis_Object* other, const VECTOR3& normal);

  XMLEventBase* m_script;
  cXCriticalSection m_lock;
  cDetectorEntry m_eventTable;
  cDetectorEntry m_soundTable;
  std::vector<sContact> m_pending;
};

}  // namespace zqv
