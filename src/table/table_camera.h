// The table camera: the camera set-ups read from up to three files, and
// one frame of turning the followed ball into an eye and a look point.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/vector.h"
#include "script/script_links.h"
#include "table/camera_zone.h"
#include "table/table_links.h"

namespace zqv {

class cTableCamera : public iTableCamera, public iScriptTableCamera {
 public:
  // Empties the lists and the follow state, then reads "script/general",
  // "script/<variant>" (when given) and folder + name, in that order.
  void Load(const std::string& folder, const std::string& tableName, const std::string& variant);
  // One "_camera.xml" file; a missing file reads nothing.
  void ReadCameraFile(const std::string& folder, const std::string& name);
  // The table's own file again, over what is there.
  void Reload() override;
  int32_t GetCameraCount() override { return static_cast<int32_t>(zones.size()); }
  std::vector<cCameraZone>* GetZones() override { return &zones; }
  // The set-ups the files appended (the play screen pads the list after them).
  int32_t GetReadZoneCount() const override { return readZoneCount; }

  // The set-up of camera n: the portrait one on a portrait view when there
  // is one; null for a number outside the list.
  const cCameraZone* GetZone(int32_t n, bool portrait) const;
  // One frame for camera n; the view size gives the aspect corrections. A
  // camera number outside the list leaves eye and look as they are.
  void Update(int32_t n, VECTOR3 ball, VECTOR3 playfieldMin, VECTOR3 playfieldMax, float viewWidth, float viewHeight,
              VECTOR3* eye, VECTOR3* look);

  std::string cameraFolder;
  std::string cameraTableName;
  std::vector<cCameraZone> zones;
  std::unordered_map<int32_t, cCameraZone> portraitZones;
  VECTOR3 smoothedBall{0, 0, 0};
  // The script's action camera ("actionCamera" writes it).
  void SetActionCameraActive(bool active) override { actionActive = active ? 1 : 0; }
  void SetActionEye(const VECTOR3& eye) override { actionEye = eye; }
  void SetActionLook(const VECTOR3& look) override { actionLook = look; }
  void SetActionMaxBall(int32_t maxBall) override { actionMaxBalls = maxBall; }
  VECTOR3 actionEye{0, 0, 0};
  VECTOR3 actionLook{0, 0, 0};
  uint8_t actionActive = 0;
  int32_t actionMaxBalls = 1;
  int32_t readZoneCount = 0;
};

}  // namespace zqv
