// The camera commands: the kernel camera's mode, follow speed and path of
// up to 100 eye and look points, and the table camera's action view.
#include <tinyxml2.h>

#include <functional>
#include <vector>

#include "fs/xml_helpers.h"
#include "gfx/camera_manager.h"
#include "kernel/thread_task.h"
#include "script/event_base.h"
#include "script/script_values.h"

namespace zqv {

namespace {

VECTOR3 ReadPoint(const tinyxml2::XMLElement* element) {
  return VECTOR3{XMLReadFloat(element, "x"), XMLReadFloat(element, "y"), XMLReadFloat(element, "z")};
}

// A path point: its numbers, or the camera's own eye or look point
// ("currentcam", read when the change is made).
bool ReadPathPoint(const tinyxml2::XMLElement* child, bool eye,
                   std::vector<std::function<void(cManCamera&)>>* changes) {
  int32_t id = 0;
  if (child->QueryIntAttribute("id", &id) != tinyxml2::XML_SUCCESS) return false;
  if (id >= cCameraState::kPathPoints) return true;
  const char* method = child->Attribute("method");
  const bool current = method != nullptr && TextEquals(method, "currentcam");
  const VECTOR3 read = method == nullptr ? ReadPoint(child) : VECTOR3{0.0f, 0.0f, 0.0f};
  changes->push_back([eye, id, current, read](cManCamera& camera) {
    VECTOR3 point = read;
    if (current) point = eye ? camera.GetViewPosition() : camera.GetLookAt();
    if (eye) {
      camera.SetPathEye(id, point);
    } else {
      camera.SetPathTarget(id, point);
    }
  });
  return true;
}

// One child of a camera command as a change of the camera; false when a
// required number fails, which ends the command.
bool ReadCameraChange(const tinyxml2::XMLElement* child, std::vector<std::function<void(cManCamera&)>>* changes) {
  const char* tag = child->Name();
  if (TextEquals(tag, "loop")) {
    const int32_t loop = TextEquals(child->Attribute("type"), "true") ? 1 : 0;
    changes->push_back([loop](cManCamera& camera) { camera.SetPathLoop(loop); });
  } else if (TextEquals(tag, "camera")) {
    const char* type = child->Attribute("type");
    if (TextEquals(type, "return")) {
      // The orbit keeps its own eye; a return does not pull it away.
      changes->push_back([](cManCamera& camera) {
        if (camera.GetMode() != cManCamera::MODE_LOOKFROM) camera.SetMode(cManCamera::MODE_FREE);
      });
      return true;
    }
    int32_t mode = -1;
    if (TextEquals(type, "rivovid")) {
      mode = cManCamera::MODE_TOPDOWN;
    } else if (TextEquals(type, "set") || TextEquals(type, "line")) {
      mode = cManCamera::MODE_PATH;
    } else if (TextEquals(type, "fps")) {
      mode = cManCamera::MODE_LOOKFROM;
    } else if (TextEquals(type, "invfps")) {
      mode = cManCamera::MODE_ORBIT;
    }
    if (mode >= 0) changes->push_back([mode](cManCamera& camera) { camera.SetMode(mode); });
  } else if (TextEquals(tag, "speed")) {
    float value = 0.0f;
    float time = 0.0f;
    if (child->QueryFloatAttribute("value", &value) != tinyxml2::XML_SUCCESS ||
        child->QueryFloatAttribute("time", &time) != tinyxml2::XML_SUCCESS) {
      return true;
    }
    changes->push_back([value, time](cManCamera& camera) { camera.SetFollowSpeed(value, time); });
  } else if (TextEquals(tag, "size")) {
    int32_t count = 0;
    if (child->QueryIntAttribute("num", &count) != tinyxml2::XML_SUCCESS) return false;
    changes->push_back([count](cManCamera& camera) { camera.SetPathCount(count); });
  } else if (TextEquals(tag, "timer")) {
    float value = 0.0f;
    if (child->QueryFloatAttribute("value", &value) != tinyxml2::XML_SUCCESS) return false;
    const float duration = TextEquals(child->Attribute("enable"), "true") ? value : 0.0f;
    changes->push_back([duration](cManCamera& camera) { camera.SetPathDuration(duration); });
  } else if (TextEquals(tag, "eye") || TextEquals(tag, "look")) {
    return ReadPathPoint(child, TextEquals(tag, "eye"), changes);
  } else if (TextEquals(tag, "forceupdate")) {
    changes->push_back([](cManCamera& camera) { camera.Snap(); });
  }
  return true;
}

}  // namespace

// The camera is the main thread's, and the events run on the physics step's
// thread: a command's numbers are read here (they may name script
// variables), its changes to the camera made on the main thread, at once
// there or at its next queue pass (in order with the snapshots' camera).
int32_t XMLEventBase::doCamera(const Element* element) {
  cManCamera* camera = m_links.manCamera;
  if (element == nullptr || camera == nullptr) return XMLEVENT_DONE;
  std::vector<std::function<void(cManCamera&)>> changes;
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    if (!ReadCameraChange(child, &changes)) break;
  }
  if (changes.empty()) return XMLEVENT_DONE;
  XThreadTask::RunOnMainThread([camera, changes = std::move(changes)] {
    for (const std::function<void(cManCamera&)>& change : changes) change(*camera);
  });
  return XMLEVENT_DONE;
}

int32_t XMLEventBase::doActionCamera(const Element* element) {
  iScriptTableCamera* camera = m_tableCamera;
  if (element == nullptr || camera == nullptr) return XMLEVENT_DONE;
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const char* tag = child->Name();
    if (TextEquals(tag, "eye")) {
      camera->SetActionEye(ReadPoint(child));
    } else if (TextEquals(tag, "look")) {
      camera->SetActionLook(ReadPoint(child));
    } else if (TextEquals(tag, "start")) {
      int32_t maxBall = 1;
      if (child->QueryIntAttribute("maxBall", &maxBall) != tinyxml2::XML_SUCCESS) maxBall = 1;
      camera->SetActionMaxBall(maxBall);
      camera->SetActionCameraActive(true);
    } else if (TextEquals(tag, "end")) {
      camera->SetActionCameraActive(false);
    }
  }
  return XMLEVENT_DONE;
}

}  // namespace zqv
