#include "table/table_camera.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "fs/xml_helpers.h"

namespace zqv {

namespace {

bool ReadFloat(const tinyxml2::XMLElement* element, const char* name, float* out) {
  return element->QueryFloatAttribute(name, out) == tinyxml2::XML_SUCCESS;
}

bool ReadPoint(const tinyxml2::XMLElement* element, VECTOR3* out) {
  VECTOR3 point;
  if (!ReadFloat(element, "x", &point.x) || !ReadFloat(element, "y", &point.y) || !ReadFloat(element, "z", &point.z)) {
    return false;
  }
  *out = point;
  return true;
}

// Both points moved by v along the line from the eye to the look point.
void Zoom(VECTOR3* eye, VECTOR3* look, float v) {
  VECTOR3 d = eye->Sub(*look);
  const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
  if (squared > 1e-30f) d = d.Scale(1.0f / std::sqrt(squared));
  *eye = eye->Sub(d.Scale(v));
  *look = look->Sub(d.Scale(v));
}

VECTOR3 Blend(const VECTOR3& a, const VECTOR3& b, float w) { return a.Add(b.Sub(a).Scale(w)); }

cCameraZone ReadZone(const tinyxml2::XMLElement* camera) {
  cCameraZone zone;
  int32_t eyes = 0, looks = 0;
  for (const tinyxml2::XMLElement* child = camera->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    const char* name = child->Name();
    float value = 0.0f;
    if (std::strcmp(name, "eye") == 0) {
      if (ReadPoint(child, &zone.lowerEye) && eyes++ == 0) zone.upperEye = zone.lowerEye;
    } else if (std::strcmp(name, "look") == 0) {
      if (ReadPoint(child, &zone.lowerLook) && looks++ == 0) zone.upperLook = zone.lowerLook;
    } else if (std::strcmp(name, "zoom") == 0) {
      if (!ReadFloat(child, "value", &value)) continue;
      if (eyes == 1) {
        Zoom(&zone.upperEye, &zone.upperLook, value);
      } else {
        Zoom(&zone.lowerEye, &zone.lowerLook, value);
      }
    } else if (std::strcmp(name, "zone") == 0 || std::strcmp(name, "zonemove") == 0) {
      VECTOR3& target = name[4] == '\0' ? zone.zoneScale : zone.zoneMove;
      if (ReadFloat(child, "x", &target.x)) ReadFloat(child, "z", &target.z);
    } else if (std::strcmp(name, "deadZone") == 0) {
      ReadFloat(child, "value", &zone.deadZone);
    } else if (std::strcmp(name, "fov") == 0) {
      ReadFloat(child, "value", &zone.fovFactor);
    } else if (std::strcmp(name, "speed") == 0) {
      ReadFloat(child, "value", &zone.followSpeed);
    } else if (std::strcmp(name, "eyelookdistance") == 0) {
      if (!ReadFloat(child, "value", &value)) continue;
      zone.upperLook = Blend(zone.upperEye, zone.upperLook, value);
      zone.lowerLook = Blend(zone.lowerEye, zone.lowerLook, value);
    }
  }
  return zone;
}

}  // namespace

void cTableCamera::Load(const std::string& folder, const std::string& tableName, const std::string& variant) {
  cameraFolder = folder;
  cameraTableName = tableName;
  zones.clear();
  portraitZones.clear();
  smoothedBall = actionEye = actionLook = VECTOR3{0, 0, 0};
  actionActive = 0;
  actionMaxBalls = 1;
  readZoneCount = 0;
  ReadCameraFile("script/", "general");
  if (!variant.empty()) ReadCameraFile("script/", variant);
  ReadCameraFile(folder, tableName);
}

void cTableCamera::Reload() { ReadCameraFile(cameraFolder, cameraTableName); }

void cTableCamera::ReadCameraFile(const std::string& folder, const std::string& name) {
  const std::string path = folder == "./" ? name + "_camera.xml" : folder + name + "_camera.xml";
  std::unique_ptr<tinyxml2::XMLDocument> document{loadXMLDoc(path, nullptr, false)};
  const tinyxml2::XMLElement* root = document != nullptr ? document->RootElement() : nullptr;
  if (root == nullptr) return;
  for (const tinyxml2::XMLElement* camera = root->FirstChildElement("camera"); camera != nullptr;
       camera = camera->NextSiblingElement("camera")) {
    const cCameraZone zone = ReadZone(camera);
    int32_t id = -1;
    if (camera->QueryIntAttribute("id", &id) != tinyxml2::XML_SUCCESS) id = -1;
    const char* type = camera->Attribute("type");
    if (type != nullptr && std::strcmp(type, "potrait") == 0) {
      if (id != -1) portraitZones[id] = zone;
    } else if (id == -1) {
      zones.push_back(zone);
      ++readZoneCount;
    } else if (id >= 0 && id < static_cast<int32_t>(zones.size())) {
      zones[static_cast<size_t>(id)] = zone;
    }
  }
}

const cCameraZone* cTableCamera::GetZone(int32_t n, bool portrait) const {
  if (portrait) {
    auto found = portraitZones.find(n);
    if (found != portraitZones.end()) return &found->second;
  }
  if (n < 0 || n >= static_cast<int32_t>(zones.size())) return nullptr;
  return &zones[static_cast<size_t>(n)];
}

void cTableCamera::Update(int32_t n, VECTOR3 ball, VECTOR3 playfieldMin, VECTOR3 playfieldMax, float viewWidth,
                          float viewHeight, VECTOR3* eye, VECTOR3* look) {
  const cCameraZone* zone = GetZone(n, viewHeight > viewWidth);
  if (zone == nullptr) return;
  const float g = zone->followSpeed * zone->followSpeed * 0.6f + 0.03f;
  smoothedBall = smoothedBall.Add(ball.Sub(smoothedBall).Scale(g));

  const float sz = zone->zoneScale.z;
  float w = (smoothedBall.z - sz * playfieldMin.z + zone->zoneMove.z) /
            (sz * playfieldMax.z - sz * playfieldMin.z + 0.00001f);
  w = std::clamp(w, 0.0f, 1.0f);

  const float ratio = viewHeight != 0.0f ? viewWidth / viewHeight : 1.0f;
  const float u = (std::clamp(ratio, 0.5625f, 0.75f) - 0.5625f) * 2.6666667f + 0.5f;
  if (u < 1.0f) {
    if (n == 1) {
      w = std::min(std::max(w, 1.0f - u), u);
    } else if (n == 2) {
      w = std::max(w, 1.0f - u);
    }
  }
  *eye = Blend(zone->lowerEye, zone->upperEye, w);
  *look = Blend(zone->lowerLook, zone->upperLook, w);

  if (n == 0) {
    const float v = (std::clamp(ratio, 0.4285f, 0.75f) - 0.4285f) * 1.55521f + 0.5f;
    if (v < 1.0f) {
      const float k = 2.0f * (1.0f - v);
      eye->z += k * k * 30.0f;
      look->z += k * k * 30.0f;
    }
  }

  const float s = zone->deadZone * 30.0f;
  const float a = std::fabs(smoothedBall.x);
  float shift = 0.0f;
  if (a > s) shift = (1.0f - s / a) * (smoothedBall.x > 0.0f ? smoothedBall.x - s : smoothedBall.x + s);
  eye->x += zone->zoneScale.x * shift;
  look->x += zone->zoneScale.x * shift;
}

}  // namespace zqv
