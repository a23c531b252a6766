#include "minigame/gameplay/predefined_routes.h"

#include <initializer_list>

namespace zqv {

namespace {

using Points = std::initializer_list<VECTOR3>;

void addRoute(std::vector<cSplinePath>& routes, const std::vector<VECTOR3>& points, int32_t flag) {
  cSplinePath& path = routes.emplace_back();
  for (const VECTOR3& point : points) path.addPoint(point);
  path.computeControlPoints();
  path.computeLengths();
  path.routeFlag = flag;
}

// first, then loop repeated times, then last.
std::vector<VECTOR3> repeated(Points first, Points loop, int times, Points last) {
  std::vector<VECTOR3> points(first);
  for (int i = 0; i < times; ++i) points.insert(points.end(), loop);
  points.insert(points.end(), last);
  return points;
}

// Routes 0-6: in, once to three times round a circuit, out the way they came.
void addCircuitRoutes(std::vector<cSplinePath>& routes) {
  const Points loopA = {{19, 7, -6}, {25, 7, 0}, {19, 7, 6}, {13, 7, 0}};
  const Points loopB = {{1, 7, -6}, {-5, 7, 0}, {1, 7, 6}, {7, 7, 0}};
  const Points loopC = {{9, 7, 0}, {15, 7, 6}, {21, 7, 0}, {15, 7, -6}};
  addRoute(routes, repeated({{-10, 9, 0}, {13, 7, 0}}, loopA, 1, {{-10, 9, 0}}), 0);
  addRoute(routes, repeated({{40, 9, 0}, {7, 7, 0}}, loopB, 1, {{40, 9, 0}}), 0);
  addRoute(routes, repeated({{15, 9, -20}, {15, 7, -6}}, loopC, 1, {{15, 9, -20}}), 0);
  addRoute(routes, repeated({{-10, 9, 0}, {13, 7, 0}}, loopA, 2, {{-10, 9, 0}}), 0);
  addRoute(routes, repeated({{-10, 9, 0}, {13, 7, 0}}, loopA, 3, {{-10, 9, 0}}), 0);
  addRoute(routes, repeated({{40, 9, 0}, {7, 7, 0}}, loopB, 2, {{40, 9, 0}}), 0);
  addRoute(routes, repeated({{15, 9, -20}, {15, 7, -6}}, loopC, 2, {{15, 9, -20}}), 0);
}

// Routes 7-10: in, down and round in weaves, out the way they came.
void addWeaveRoutes(std::vector<cSplinePath>& routes) {
  addRoute(routes, {{-10, 9, 0}, {13, 7, 0}, {19, 7, -6}, {25, 4.5f, 0}, {19, 2, 6}, {13, 7, 0}, {-10, 9, 0}}, 0);
  addRoute(routes, {{40, 9, 0}, {15, 7, 0}, {5, 4, -10}, {-5, 7, 0}, {5, 4, 10}, {15, 7, 0}, {40, 9, 0}}, 0);
  addRoute(routes,
           {{40, 9, 0},
            {15, 7, 0},
            {5, 2, -10},
            {-5, 7, 0},
            {5, 4, 10},
            {15, 7, 0},
            {5, 4, -10},
            {-5, 7, 0},
            {5, 4, 10},
            {15, 7, 0},
            {40, 9, 0}},
           0);
  addRoute(routes,
           {{12, 9, -20},
            {12, 2, -10},
            {2, 7, 0},
            {22, 7, 0},
            {12, 2, 10},
            {2, 7, 0},
            {22, 7, 0},
            {12, 2, -10},
            {12, 9, -20}},
           0);
}

// Routes 11-12: in low along the track, round, out to the side.
void addExitRoutes(std::vector<cSplinePath>& routes) {
  addRoute(routes,
           {{40, 9, 0},
            {25, 4, 0},
            {18, 2, 0},
            {16, 2, 0},
            {14, 2, 0},
            {1, 4, 6},
            {-5, 5, 0},
            {1, 7, -6},
            {7, 7, -8},
            {7, 3, -20}},
           0);
  addRoute(routes,
           {{40, 9, 0},
            {25, 4, 0},
            {18, 2, 0},
            {16, 2, 0},
            {14, 2, 0},
            {1, 4, -6},
            {-5, 5, 0},
            {1, 5, 6},
            {5, 5, 0},
            {-1, 6, -8},
            {-9, 3, -20}},
           0);
}

// Routes 13-16: straight passes from one side to the other.
void addPassRoutes(std::vector<cSplinePath>& routes) {
  addRoute(routes, {{40, 3, -20}, {14, 7, 0}, {-15, 3, 20}}, 0);
  addRoute(routes, {{-15, 3, 20}, {12, 7, 0}, {40, 3, -20}}, 0);
  addRoute(routes, {{-15, 20, 10}, {14, 4, 0}, {40, 25, -10}}, 0);
  addRoute(routes, {{40, 20, 10}, {14, 4, 0}, {-15, 25, -10}}, 0);
}

// Routes 17-18 (flag 1): in, one or two loops, out to the other side.
void addLoopRoutes(std::vector<cSplinePath>& routes) {
  addRoute(routes, {{40, 20, 5}, {14, 4, 0}, {8, 8, 0}, {14, 12, 0}, {20, 8, 0}, {14, 4, 0}, {-15, 11, -5}}, 1);
  addRoute(routes,
           {{40, 20, 5},
            {14, 4, 0},
            {8, 8, 0},
            {14, 12, 0},
            {20, 8, 0},
            {14, 4, 0},
            {4, 8, 0},
            {10, 12, 0},
            {16, 8, 0},
            {10, 4, 0},
            {-15, 11, -5}},
           1);
}

}  // namespace

void buildPredefinedRoutes(std::vector<cSplinePath>& routes) {
  if (!routes.empty()) return;
  routes.reserve(19);
  addCircuitRoutes(routes);
  addWeaveRoutes(routes);
  addExitRoutes(routes);
  addPassRoutes(routes);
  addLoopRoutes(routes);
}

}  // namespace zqv
