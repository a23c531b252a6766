// A skeleton's named animations: one track of key matrices per bone, keyed
// by frame number. The animation reader fills a library once while the model
// loads; afterwards it is only read (sampling, lengths, name lists), so it
// has no lock. Pointers to animations, tracks and keys stay valid until the
// library goes: the maps never move their elements.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "math/matrix.h"

namespace zqv {

class cAnimationTrack {
 public:
  cAnimationTrack() = default;

  // Inserts the frame when absent and resets its key to identity in every
  // case; the key is returned for writing.
  MATRIX4* getOrCreateKey(int32_t frame);
  // Null when the frame has no key.
  const MATRIX4* getKey(int32_t frame) const;

  int32_t keyCount = 0;  // keys.size()
  std::map<int32_t, MATRIX4> keys;
};

class cAnimation {
 public:
  cAnimation() = default;
  cAnimation(const cAnimation&) = delete;
  cAnimation& operator=(const cAnimation&) = delete;

  // A new empty track for the bone. A track the bone had is no longer mapped
  // but stays alive with the animation, so pointers to it stay valid.
  cAnimationTrack* addTrack(const std::string& bone);
  // Raises frameCount to count; a smaller count changes nothing.
  void setFrameCount(int32_t count);
  // frameCount - 1: the playhead runs from 0 to the length.
  int32_t getLength() const { return frameCount - 1; }

  std::map<std::string, std::unique_ptr<cAnimationTrack>> tracks;  // by bone name
  int32_t frameCount = 0;                                          // the largest key count given for a track

 private:
  std::vector<std::unique_ptr<cAnimationTrack>> m_replacedTracks;
};

class cAnimationLibrary {
 public:
  cAnimationLibrary() = default;
  cAnimationLibrary(const cAnimationLibrary&) = delete;
  cAnimationLibrary& operator=(const cAnimationLibrary&) = delete;

  // The animation of the name, created empty (and its name listed) on first
  // use.
  cAnimation* getOrAdd(const std::string& name);
  // Null for a name it does not hold and for the empty name.
  cAnimation* find(const std::string& name) const;
  // The names in the order they were first added.
  std::vector<std::string> getNames() const { return names; }

  std::map<std::string, std::unique_ptr<cAnimation>> animations;
  std::vector<std::string> names;
};

}  // namespace zqv
