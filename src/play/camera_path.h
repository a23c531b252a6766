// Recorded camera flights: a text export of an animation tool's camera track
// becomes a small binary file of position and rotation keys that the play
// screen loads into the camera's keyframe track.
//
// Binary file (little-endian, no header): records of a kind byte (0 a
// position, anything else a rotation), a signed 32-bit key time, then x, y, z
// (position, 17 bytes) or x, y, z, w (rotation, 21 bytes) as floats.
#pragma once

#include <cstdint>
#include <string>

#include "math/vector.h"

namespace zqv {

class cManCamera;

// The rotation of that angle (radians) about the axis (any length but zero).
QUATERNION AxisAngleQuaternion(const VECTOR3& axis, float angle);

// Turns the text export into textFile + ".dat" and adds every key to the
// camera's track as it goes (no camera: the file only). False when either
// file cannot be opened.
bool ConvertCameraPathText(const std::string& textFile, cManCamera* camera);

// Appends every key of a binary path file to the camera's track (no camera:
// reads only). A record cut short ends the reading; a key whose time x 60
// would not fit an int is skipped, with one log line for the file.
void ReadCameraPath(const std::string& file, cManCamera* camera);

}  // namespace zqv
