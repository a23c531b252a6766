// The world renderer lives with its pipeline in world/.
#pragma once

#include "minigame/world/jzvrender.h"
