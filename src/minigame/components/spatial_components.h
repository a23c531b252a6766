// Where minigame entities are: position, rotation, extents, depth lane, the
// ground's height profile and the ground an entity stands on.
//
// Components are plain records: public fields with their defaults, the
// constructor forms the entity factory uses, no virtual operations. They
// refer to other entities only through handles.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "minigame/framework/ecs/entity.h"
#include "util/handle.h"

namespace zqv {

// World position; the dynamics stepper copies the main body's origin here.
struct Position {
  Position(float x, float y) : x(x), y(y) {}
  float x;
  float y;
};

// The angle as the Box2D rotation record (sine, cosine).
struct Rotation {
  Rotation(float sine, float cosine) : sine(sine), cosine(cosine) {}
  float sine;
  float cosine;
};

// Full width and height of the entity's box (the fixture takes half).
struct Size {
  Size(float width, float height) : width(width), height(height) {}
  float width;
  float height;
};

struct Radius {
  explicit Radius(float radius) : radius(radius) {}
  float radius;
};

// The entity's lane across the track: two entities that both carry it
// collide only when (thickness + other thickness) * 0.5 >= |depth - other depth|.
struct DepthInfo {
  DepthInfo(float thickness, float extent, float depth) : thickness(thickness), extent(extent), depth(depth) {}
  float thickness;
  float extent;
  float reserved = 0;
  float depth;
  float reserved2 = 0;
};

// The height profile of a ground: sample i at x = i * spacing, at least two.
struct HeightMap2d {
  HeightMap2d() = default;

  // The height at x, interpolated between the samples around it and
  // extrapolated along the first or last segment outside the profile.
  float getHeight(float x) const;

  float spacing = 0.5f;
  std::vector<float> heights;
  std::vector<float> deformation;   // per sample, what dents have added to heights
  util::Handle<ecs::Entity> world;  // the physical-world entity the ground's body lives in
  int32_t reserved = 0;             // the first sample's index in the scene's terrain
};

// The ground an entity belongs to (empty or dead: the scene's main ground)
// and its track layers (bits 1 and 2 are drawn).
struct GroundInfo {
  explicit GroundInfo(util::Handle<ecs::Entity> ground, int32_t layers = 3)
      : ground(std::move(ground)), layers(layers) {}
  util::Handle<ecs::Entity> ground;
  int32_t layers;
};

}  // namespace zqv
