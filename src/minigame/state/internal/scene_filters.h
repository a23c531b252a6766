// The collision filter kinds of the minigame's fixtures
// (scene_filters.cpp beside it): by kind, by ground and the creators' fixed
// kinds. They read the scene's grounds and the mode; they keep nothing.
#pragma once

#include <cstdint>

#include "util/handle.h"

struct b2Filter;

namespace zqv {

class Scene;
namespace ecs {
class Entity;
}

class cSceneFilters {
 public:
  explicit cSceneFilters(const Scene& scene) : scene_(scene) {}

  // The filter of a collision kind (1, 2, 4, 8, 16, 32 shifted, 41, 81;
  // any other collides with nothing). The wheels' kind 4 meets kind 8 only
  // in mode 7.
  b2Filter collisionFilter(int32_t kind, int32_t shift) const;
  // Kind 1 for a ground of the scene's grounds other than the first and the
  // last; anything else collides with nothing.
  b2Filter groundFilter(const util::Handle<ecs::Entity>& ground) const;
  b2Filter groundFilterAt(int32_t index) const;
  // The creators' fixed kinds.
  b2Filter noCollisionFilter() const;
  b2Filter filterKind1() const;
  b2Filter filterKind2() const;
  b2Filter filterKind4() const;
  b2Filter filterKind8() const;
  b2Filter filterKind41() const;
  b2Filter filterKind81() const;
  // Kind 16 for the soldier variant 1, else kind 32 shifted by the slot.
  b2Filter soldierFilter(int32_t variant, int32_t shift) const;

 private:
  const Scene& scene_;
};

}  // namespace zqv
