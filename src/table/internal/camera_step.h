// The table's camera step: which ball the camera follows, the table camera's
// eye and look handed to the camera component with an eased field of view,
// the action camera, the ball's track on the playfield lightmap, and the
// fixed top view. The followed ball and the camera number are kept from
// one frame to the next.
#pragma once

#include <cstdint>

#include "math/vector.h"

namespace zqv {

class cRivovidTable;

class cTableCameraStep {
 public:
  // Follows the lowest free ball (switching only to one more than 5 away),
  // then runs the camera step for it.
  void FollowBall(cRivovidTable& table, float frameTime);
  // The camera step proper for a ball position.
  void Update(cRivovidTable& table, float frameTime, VECTOR3 ballPosition);
  // The fixed top-down camera.
  static void TopView(cRivovidTable& table);

  int32_t FollowedBall() const { return followedBall; }
  int32_t LastCameraNumber() const { return lastCameraNumber; }

 private:
  int32_t followedBall = -1;      // the ball slot followed last
  int32_t lastCameraNumber = -1;  // the camera number of the previous step
};

}  // namespace zqv
