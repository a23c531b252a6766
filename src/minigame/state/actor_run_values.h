// What the actors and the action sequences share with the front end for the
// length of a run: the bomber runs asked for, the speed the last bomb run
// was flown at, the guards that keep the enemies' direct hits off the car,
// and the ids of the sounds a later step must stop.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace zqv {

struct ActorRunValues {
  int32_t bomberRequests = 0;  // added by "launch_plane", taken by a waiting bomber
  float bomberSpeed = 0;       // the flight value of the bomber that last dropped "bomb2"
  // While either is non-zero a foot soldier's direct hit leaves the car alone
  // (the start countdown and the finish set them).
  int32_t carGuards[2] = {0, 0};
  // The source a looping sound was started on, by key ("bomber").
  std::map<std::string, int32_t> playingSounds;
};

}  // namespace zqv
