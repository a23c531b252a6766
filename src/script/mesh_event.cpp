#include "script/mesh_event.h"

#include "kernel/debug.h"

namespace zqv {

int32_t XMLEventMeshEvent::update(float dt) {
  switch (type) {
    case MESHEVENT_DELAY:
    case MESHEVENT_DELAY_CONTACT:
      state += dt;
      if (state >= value) {
        state = value;
        return 1;
      }
      return 0;
    case MESHEVENT_FADE:
    case MESHEVENT_TURN:
    case MESHEVENT_HALF_TURN:
    case MESHEVENT_SWING:
      // The mesh's render state, turn counters and joint come with the mesh
      // and physics objects; until then these conditions are never met.
      return 0;
    default:
      XLog(LOG_FATAL, "XMLEventMeshEvent", "unknow case");
      return 0;
  }
}

}  // namespace zqv
