// The minigame's line renderer: flat coloured lines drawn as thin quads. So
// far only its owner, its width factor and its two point lists, which the
// game object's destructor frees before it deletes the renderer.
#pragma once

#include <vector>

#include "math/vector.h"

namespace zqv {

class GameBase;

class LineMeshRenderer {
 public:
  explicit LineMeshRenderer(GameBase* owner) : owner(owner) {}
  LineMeshRenderer(const LineMeshRenderer&) = delete;
  LineMeshRenderer& operator=(const LineMeshRenderer&) = delete;
  ~LineMeshRenderer() = default;

  // Gives the memory of both point lists back.
  void freePointLists();

  GameBase* owner;  // not owned
  float lineWidth = 0.5f;
  std::vector<VECTOR3> points[2];
};

}  // namespace zqv
