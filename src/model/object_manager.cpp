#include "model/object_manager.h"

namespace zqv {

}  // namespace zqv
