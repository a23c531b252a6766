// The play screen's segment score box: the seven segment items the HUD
// draws its texts into and the box's meshes (with their "mirror_" twins)
// that show them. The table load makes them, leaving a table deletes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zqv {

class c7Segment;
class cManObject;
class cMesh;
class cSemaphore;

class cScoreBox {
 public:
  static constexpr int32_t kSegmentMeshes = 14;
  static constexpr int32_t kHudTexts = 7;

  // Seven new segment items, the meshes of the "dmd" model by these names
  // and their "mirror_" twins (null without the model or a name); done is
  // set to 10000 at the end.
  void CreateSegmentDisplays(cManObject* objects, const std::vector<std::string>& meshNames, cSemaphore* done);
  // Deletes the items and forgets the meshes.
  void DeleteSegmentDisplays();

  std::array<cMesh*, kSegmentMeshes> segmentMeshes{};
  std::array<cMesh*, kSegmentMeshes> segmentMirrorMeshes{};
  // Made by the segment displays of the table load (null until then).
  std::array<c7Segment*, kHudTexts> hudTexts{};
};

}  // namespace zqv
