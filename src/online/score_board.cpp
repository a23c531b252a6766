#include "online/score_board.h"

namespace zqv {

}  // namespace zqv
