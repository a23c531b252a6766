#include "online/score_board.h"
