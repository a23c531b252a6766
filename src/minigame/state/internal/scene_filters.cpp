// The collision filter kinds of the minigame's fixtures.
#include "minigame/state/internal/scene_filters.h"

#include <box2d/b2_fixture.h>

#include "minigame/state/ant_menu.h"
#include "minigame/state/scene.h"

namespace zqv {

namespace {

b2Filter makeFilter(uint16_t category, uint16_t mask, int16_t group) {
  b2Filter filter;
  filter.categoryBits = category;
  filter.maskBits = mask;
  filter.groupIndex = group;
  return filter;
}

}  // namespace

b2Filter cSceneFilters::collisionFilter(int32_t kind, int32_t shift) const {
  switch (kind) {
    case 1: return makeFilter(0x0001, 0x001F, 0);
    case 2: return makeFilter(0x0002, 0x008F, -1);
    case 4: return makeFilter(0x0004, modeSettings().mode == 7 ? 0x000B : 0x0003, -1);
    case 8: return makeFilter(0x0008, 0xFFF9, 0);
    case 16: return makeFilter(0x0010, 0x0011, 0);
    case 32:
      // A shift past the category bits leaves no category, rather than an
      // undefined shift.
      return makeFilter(shift >= 0 && shift < 16 ? static_cast<uint16_t>(0x0020u << shift) : 0, 0x000A, 0);
    case 41: return makeFilter(0x0008, 0x000B, 0);
    case 81: return makeFilter(0x0008, 0xFFFF, 0);
    default: return makeFilter(0, 0, 0);
  }
}

b2Filter cSceneFilters::groundFilterAt(int32_t index) const {
  const auto count = static_cast<int64_t>(scene_.grounds.size());
  return index > 0 && index < count - 1 ? filterKind1() : noCollisionFilter();
}

b2Filter cSceneFilters::groundFilter(const Scene::EntityHandle& ground) const {
  const ecs::Entity* entity = ground.get();
  if (entity == nullptr) return noCollisionFilter();
  for (size_t i = 0; i < scene_.grounds.size(); ++i) {
    if (scene_.grounds[i].get() == entity) return groundFilterAt(static_cast<int32_t>(i));
  }
  return noCollisionFilter();
}

b2Filter cSceneFilters::noCollisionFilter() const { return makeFilter(0, 0, 0); }
b2Filter cSceneFilters::filterKind1() const { return collisionFilter(1, 0); }
b2Filter cSceneFilters::filterKind2() const { return collisionFilter(2, 0); }
b2Filter cSceneFilters::filterKind4() const { return collisionFilter(4, 0); }
b2Filter cSceneFilters::filterKind8() const { return collisionFilter(8, 0); }
b2Filter cSceneFilters::filterKind41() const { return collisionFilter(41, 0); }
b2Filter cSceneFilters::filterKind81() const { return collisionFilter(81, 0); }

b2Filter cSceneFilters::soldierFilter(int32_t variant, int32_t shift) const {
  return variant == 1 ? collisionFilter(16, 0) : collisionFilter(32, shift);
}

cSceneFilters Scene::filters() const { return cSceneFilters(*this); }
b2Filter Scene::collisionFilter(int32_t kind, int32_t shift) const { return filters().collisionFilter(kind, shift); }
b2Filter Scene::groundFilter(const EntityHandle& ground) const { return filters().groundFilter(ground); }
b2Filter Scene::groundFilterAt(int32_t index) const { return filters().groundFilterAt(index); }

}  // namespace zqv
