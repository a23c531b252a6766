// The 19 routes the minigame actors fly and walk along, built once into the
// game object by its first front-end set-up; the actors pick them by index
// 0-18.
#pragma once

#include <vector>

#include "math/spline_path.h"

namespace zqv {

// Builds the table when it is empty; a later call adds nothing.
void buildPredefinedRoutes(std::vector<cSplinePath>& routes);

}  // namespace zqv
