#include "draw2d/font_manager.h"

namespace zqv {

}  // namespace zqv
