#include "draw2d/font_manager.h"
