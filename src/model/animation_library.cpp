#include "model/animation_library.h"

namespace zqv {

MATRIX4* cAnimationTrack::getOrCreateKey(int32_t frame) {
  MATRIX4& key = keys[frame];
  MatrixIdentity(&key);
  keyCount = static_cast<int32_t>(keys.size());
  return &key;
}

const MATRIX4* cAnimationTrack::getKey(int32_t frame) const {
  auto found = keys.find(frame);
  return found != keys.end() ? &found->second : nullptr;
}

cAnimationTrack* cAnimation::addTrack(const std::string& bone) {
  std::unique_ptr<cAnimationTrack>& slot = tracks[bone];
  if (slot) m_replacedTracks.push_back(std::move(slot));
  slot = std::make_unique<cAnimationTrack>();
  return slot.get();
}

void cAnimation::setFrameCount(int32_t count) {
  if (count > frameCount) frameCount = count;
}

cAnimation* cAnimationLibrary::getOrAdd(const std::string& name) {
  std::unique_ptr<cAnimation>& slot = animations[name];
  if (!slot) {
    slot = std::make_unique<cAnimation>();
    names.push_back(name);
  }
  return slot.get();
}

cAnimation* cAnimationLibrary::find(const std::string& name) const {
  if (name.empty()) return nullptr;
  auto found = animations.find(name);
  return found != animations.end() ? found->second.get() : nullptr;
}

}  // namespace zqv
