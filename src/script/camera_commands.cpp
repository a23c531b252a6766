// The camera commands: the kernel camera's mode, follow speed and path of
// up to 100 eye and look points, and the table camera's action view.
#include <tinyxml2.h>

#include "fs/xml_helpers.h"
#include "gfx/camera_manager.h"
#include "script/event_base.h"
#include "script/script_values.h"

namespace zqv {

namespace {

VECTOR3 ReadPoint(const tinyxml2::XMLElement* element) {
  return VECTOR3{XMLReadFloat(element, "x"), XMLReadFloat(element, "y"), XMLReadFloat(element, "z")};
}

}  // namespace

int32_t XMLEventBase::doCamera(const Element* element) {
  cManCamera* camera = m_manCamera;
  if (element == nullptr || camera == nullptr) return XMLEVENT_DONE;
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const char* tag = child->Name();
    if (TextEquals(tag, "loop")) {
      camera->SetPathLoop(TextEquals(child->Attribute("type"), "true") ? 1 : 0);
    } else if (TextEquals(tag, "camera")) {
      const char* type = child->Attribute("type");
      if (TextEquals(type, "return")) {
        // The orbit keeps its own eye; a return does not pull it away.
        if (camera->GetMode() != cManCamera::MODE_LOOKFROM) camera->SetMode(cManCamera::MODE_FREE);
      } else if (TextEquals(type, "rivovid")) {
        camera->SetMode(cManCamera::MODE_TOPDOWN);
      } else if (TextEquals(type, "set") || TextEquals(type, "line")) {
        camera->SetMode(cManCamera::MODE_PATH);
      } else if (TextEquals(type, "fps")) {
        camera->SetMode(cManCamera::MODE_LOOKFROM);
      } else if (TextEquals(type, "invfps")) {
        camera->SetMode(cManCamera::MODE_ORBIT);
      }
    } else if (TextEquals(tag, "speed")) {
      float value = 0.0f;
      float time = 0.0f;
      if (child->QueryFloatAttribute("value", &value) != tinyxml2::XML_SUCCESS ||
          child->QueryFloatAttribute("time", &time) != tinyxml2::XML_SUCCESS) {
        continue;
      }
      camera->SetFollowSpeed(value, time);
    } else if (TextEquals(tag, "size")) {
      int32_t count = 0;
      if (child->QueryIntAttribute("num", &count) != tinyxml2::XML_SUCCESS) break;
      camera->SetPathCount(count);
    } else if (TextEquals(tag, "timer")) {
      float value = 0.0f;
      if (child->QueryFloatAttribute("value", &value) != tinyxml2::XML_SUCCESS) break;
      camera->SetPathDuration(TextEquals(child->Attribute("enable"), "true") ? value : 0.0f);
    } else if (TextEquals(tag, "eye") || TextEquals(tag, "look")) {
      const bool eye = TextEquals(tag, "eye");
      int32_t id = 0;
      if (child->QueryIntAttribute("id", &id) != tinyxml2::XML_SUCCESS) break;
      if (id >= cCameraState::kPathPoints) continue;
      VECTOR3 point{0.0f, 0.0f, 0.0f};
      if (const char* method = child->Attribute("method")) {
        if (TextEquals(method, "currentcam")) point = eye ? camera->GetViewPosition() : camera->GetLookAt();
      } else {
        point = ReadPoint(child);
      }
      if (eye) {
        camera->SetPathEye(id, point);
      } else {
        camera->SetPathTarget(id, point);
      }
    } else if (TextEquals(tag, "forceupdate")) {
      camera->Snap();
    }
  }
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
