// One playback of a skeleton's animations: which animation plays, the
// playhead (in frames), looping, direction, speed, what follows when it
// ends, a blend from the previous pose, and the pose sampling produced.
//
// A control has no lock of its own: cMeshBone::update drives it under the
// skeleton's lock, and a caller sharing a control between threads holds that
// lock around its calls.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

#include "math/matrix.h"

namespace zqv {

class cAnimation;
class cMeshBone;
struct sBone;

// One entry of a pose, by bone name (or by mesh name, for meshes placed on
// bones). A lookup of a new name makes an identity entry.
struct sBonePose {
  sBonePose() {
    MatrixIdentity(&local);
    MatrixIdentity(&world);
  }
  MATRIX4 local;            // relative to the parent bone
  MATRIX4 world;            // local x the parent's world: bone space -> model space
  bool worldValid = false;  // world was computed for the current sample
};

struct sQueuedAnimation {
  std::string name;
  float startTime = 0.0f;  // taken as it stands, neither wrapped nor clamped
  int32_t reverse = 0;
  bool loop = false;
  float speed = 1.0f;
};

class cAnimationControl {
 public:
  // Frames of animation time per second of elapsed time, at speed 1.
  static constexpr float kFramesPerSecond = 30.0f;

  explicit cAnimationControl(cMeshBone* owner);
  cAnimationControl(const cAnimationControl&) = delete;
  cAnimationControl& operator=(const cAnimationControl&) = delete;

  // Switches to the named animation. The current name does nothing (no
  // blend either); a name the library lacks leaves the control playing
  // nothing. With blend, a switch away from a playing animation blends from
  // its pose. Time, finish, loop, direction, speed and queue stay.
  void setAnimation(const std::string& name, bool blend);
  std::string getAnimationName() const { return animationName; }
  // The current animation's length in frames; 0 when none plays.
  float getLength() const;
  // Sets the playhead: wraps when looping, else clamps to 0..length, and at
  // the end in the playing direction starts the queued animation or raises
  // finished. Without an animation the time becomes 0.
  void setTime(float t);
  float getTime() const { return time; }
  void setLoop(int32_t value) { loop = value; }
  int32_t isFinished() const { return finished; }
  void clearFinished() { finished = 0; }
  void setFinished() { finished = 1; }
  // Dropped silently when the library has no animation of its name.
  void queueAnimation(sQueuedAnimation animation);
  void clearQueue() { queue.clear(); }
  // The entry of the name, made on first use; never null.
  sBonePose* getPose(const std::string& name) { return &pose[name]; }
  // Null for a null bone.
  sBonePose* getBonePose(const sBone* bone);
  // Null when the name has no previous-pose matrix.
  const MATRIX4* getPreviousPose(const std::string& name) const;
  // Keeps the pose's local matrices as the previous pose and starts a blend
  // from it.
  void startBlend();

  // The current animation in the owner's library; null when none.
  cAnimation* findAnimation() const;

  // Members, in the record's order. Callers set reverse and speed directly.
  cMeshBone* owner = nullptr;
  std::string animationName;  // empty: none
  float time = 0.0f;          // playhead in frames
  int32_t finished = 1;       // reached the end with nothing queued
  int32_t loop = 0;
  int32_t reverse = 0;
  float speed = 1.0f;
  float blendTime = 0.25f;  // a blend lasts 2 x blendTime / speed seconds
  float blendProgress = 0.0f;
  int32_t blending = 0;
  bool timeChanged = true;  // set since the last update advanced the time
  std::unordered_map<std::string, MATRIX4> previousPose;
  std::unordered_map<std::string, sBonePose> pose;
  std::deque<sQueuedAnimation> queue;
};

}  // namespace zqv
