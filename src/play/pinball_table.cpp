#include "play/pinball_table.h"
