#include "table/table_dressing.h"

namespace zqv {

const std::vector<std::string>& DynamicShaderNames() {
  static const std::vector<std::string> names = {
      "kar_dynamics", "lightmap_dynamics", "reflection_plastic_dynamics", "reflection_dynamics",
      "reflection_kar_dynamics", "reflection_light_dynamics", "prism_dynamics", "light_dynamics",
      "cap_plastic_dynamics", "cap_metal_dynamics", "rubber_dynamics", "lightmap_basement_dynamics",
      "rubber_basement_dynamics", "reflection_basement_dynamics", "prism_basement_dynamics",
      "mirror_lightmap_dynamics", "reflection", "lightmap_skinning_dynamics", "lightmap_redlight_dynamics",
      "lightmap_redlight_skinning_dynamics"};
  return names;
}

const std::vector<std::string>& BallShaderNames() {
  static const std::vector<std::string> names = {"ball_dynamics",       "ball_glass_dynamics",
                                                 "ball_glass_2_dynamics", "ball_glass_led_dynamics",
                                                 "ball_disco_dynamics", "ball_dynamics_realtime"};
  return names;
}

}  // namespace zqv
