// Ear clipping over a circular doubly linked list of the outline's points.
#include <memory>
#include <vector>

#include "math/vector_ops.h"
#include "minigame/factory/entity_factory.h"

namespace zqv {

namespace {

struct EarVertex {
  VECTOR2 point;
  EarVertex* previous = nullptr;
  EarVertex* next = nullptr;
};

// Positive when origin -> a -> b turns left.
float turn(const VECTOR2& origin, const VECTOR2& a, const VECTOR2& b) {
  return vec::cross2(a.x - origin.x, a.y - origin.y, b.x - origin.x, b.y - origin.y);
}

bool samePoint(const VECTOR2& a, const VECTOR2& b) { return a.x == b.x && a.y == b.y; }

// Strictly inside the triangle (a, b, c) of orientation `sign`.
bool strictlyInside(const VECTOR2& p, const VECTOR2& a, const VECTOR2& b, const VECTOR2& c, float sign) {
  return turn(a, b, p) * sign > 0.0f && turn(b, c, p) * sign > 0.0f && turn(c, a, p) * sign > 0.0f;
}

// The first ear from `start` on: a corner that turns with the outline's
// winding `sign` (a straight corner is none) and whose triangle holds no
// other vertex. Null when a full walk finds none.
EarVertex* findEar(EarVertex* start, float sign) {
  EarVertex* vertex = start;
  do {
    EarVertex* previous = vertex->previous;
    EarVertex* next = vertex->next;
    const bool twoLeft = previous == next;
    if (!twoLeft && !samePoint(previous->point, next->point) &&
        turn(vertex->point, next->point, previous->point) * sign > 0.0f) {
      bool empty = true;
      for (EarVertex* other = next->next; other != previous; other = other->next) {
        if (strictlyInside(other->point, previous->point, vertex->point, next->point, sign)) {
          empty = false;
          break;
        }
      }
      if (empty) return vertex;
    }
    vertex = vertex->next;
  } while (vertex != start);
  return nullptr;
}

}  // namespace

bool triangulatePolygon(const std::vector<VECTOR2>& points, std::vector<VECTOR2>& triangles) {
  if (points.size() < 3) return false;
  // Twice the signed area: its sign is the outline's winding.
  float area = 0.0f;
  for (size_t i = 0; i < points.size(); ++i) {
    const VECTOR2& a = points[i];
    const VECTOR2& b = points[(i + 1) % points.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (area == 0.0f) return false;
  const float sign = area > 0.0f ? 1.0f : -1.0f;

  std::vector<EarVertex> vertices(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    vertices[i].point = points[i];
    vertices[i].previous = &vertices[(i + points.size() - 1) % points.size()];
    vertices[i].next = &vertices[(i + 1) % points.size()];
  }
  EarVertex* start = &vertices[0];
  size_t left = points.size();
  while (left > 2) {
    EarVertex* ear = findEar(start, sign);
    if (ear == nullptr) return false;
    triangles.push_back(ear->previous->point);
    triangles.push_back(ear->point);
    triangles.push_back(ear->next->point);
    ear->previous->next = ear->next;
    ear->next->previous = ear->previous;
    start = ear->next;
    --left;
  }
  return true;
}

}  // namespace zqv
