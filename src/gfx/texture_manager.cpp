#include "gfx/texture_manager.h"
