#include "minigame/scene/scene.h"

namespace zqv {

Scene* g_scene = nullptr;

}  // namespace zqv
