// The grid path finder of the figures mode.
#pragma once

namespace zqv {

class cSoldierPathfinder {};

}  // namespace zqv
