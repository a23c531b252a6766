// The 19 routes the minigame actors fly and walk along, built once per
// process by the first front-end set-up; the actors pick them by index 0-18.
#pragma once

#include <vector>

#include "math/spline_path.h"

namespace zqv {

std::vector<cSplinePath>& predefinedRoutes();
// Builds the table when it is empty; a later call adds nothing.
void buildPredefinedRoutes();

}  // namespace zqv
