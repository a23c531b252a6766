// One pending script callback waiting for a condition on a mesh: a fade
// that completes, a delay that runs out (while the contact lasts, for
// type 3), a spinner's turn or a joint's swing past 85 degrees.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class BPhysis_Object;
class cMesh;

enum : int32_t {
  MESHEVENT_FADE = 1,           // value: alpha step per second (signed)
  MESHEVENT_DELAY = 2,          // value: seconds
  MESHEVENT_DELAY_CONTACT = 3,  // value: seconds; called only while the pair still touches
  MESHEVENT_TURN = 4,
  MESHEVENT_HALF_TURN = 5,
  MESHEVENT_SWING = 6,
};

struct XMLEventMeshEvent {
  cMesh* mesh = nullptr;  // not owned; may be null
  int32_t type = 0;
  float value = 0.0f;
  float state = 0.0f;               // elapsed seconds (delays), 2.0 armed / 0.0 not (swing)
  BPhysis_Object* ball = nullptr;   // first object of the pair it was made with
  BPhysis_Object* other = nullptr;  // second object
  std::string name;                 // the event to call

  // 1 when the condition is met (a fade only on the update that completes it).
  int32_t update(float dt);

 private:
  int32_t updateFade(float dt);
  int32_t updateSwing();
};

}  // namespace zqv
