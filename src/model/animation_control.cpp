#include "model/animation_control.h"

#include <cmath>

#include "model/animation_library.h"
#include "model/mesh_bone.h"

namespace zqv {

cAnimationControl::cAnimationControl(cMeshBone* owner) : owner(owner) {
  setTime(0.0f);
  timeChanged = true;
}

cAnimation* cAnimationControl::findAnimation() const {
  if (owner == nullptr || owner->getAnimationLibrary() == nullptr) return nullptr;
  return owner->getAnimationLibrary()->find(animationName);
}

void cAnimationControl::setAnimation(const std::string& name, bool blend) {
  if (name == animationName) return;
  if (owner == nullptr || owner->getAnimationLibrary() == nullptr ||
      owner->getAnimationLibrary()->find(name) == nullptr) {
    animationName.clear();
    return;
  }
  if (!animationName.empty()) {
    if (blend) {
      startBlend();
    } else {
      blending = 0;
    }
  }
  animationName = name;
}

float cAnimationControl::getLength() const {
  const cAnimation* animation = findAnimation();
  return animation != nullptr ? static_cast<float>(animation->getLength()) : 0.0f;
}

void cAnimationControl::setTime(float t) {
  const cAnimation* animation = findAnimation();
  if (animation == nullptr) {
    time = 0.0f;
    return;
  }
  time = t;
  timeChanged = true;
  const int32_t length = animation->getLength();

  if (loop != 0) {
    // A single frame (or none) has nothing to wrap over: the start.
    if (length <= 0) {
      time = 0.0f;
      return;
    }
    double wrapped = std::fmod(static_cast<double>(time), static_cast<double>(length));
    if (wrapped < 0.0) wrapped += length;
    time = static_cast<float>(wrapped);
    return;
  }

  bool ended = false;
  if (time <= 0.0f) {
    time = 0.0f;
    if (reverse != 0) ended = true;
  }
  if (time >= static_cast<float>(length)) {
    time = static_cast<float>(length);
    if (reverse == 0) ended = true;
  }
  if (!ended) return;
  if (queue.empty()) {
    finished = 1;
    return;
  }
  const sQueuedAnimation next = queue.front();
  queue.pop_front();
  setAnimation(next.name, true);
  time = next.startTime;
  reverse = next.reverse;
  loop = next.loop ? 1 : 0;
  speed = next.speed;
}

void cAnimationControl::queueAnimation(sQueuedAnimation animation) {
  if (owner == nullptr || owner->getAnimationLibrary() == nullptr ||
      owner->getAnimationLibrary()->find(animation.name) == nullptr) {
    return;
  }
  queue.push_back(std::move(animation));
}

sBonePose* cAnimationControl::getBonePose(const sBone* bone) { return bone != nullptr ? getPose(bone->name) : nullptr; }

const MATRIX4* cAnimationControl::getPreviousPose(const std::string& name) const {
  auto found = previousPose.find(name);
  return found != previousPose.end() ? &found->second : nullptr;
}

void cAnimationControl::startBlend() {
  for (const auto& [name, entry] : pose) previousPose[name] = entry.local;
  blendProgress = 0.0f;
  blending = 1;
}

}  // namespace zqv
