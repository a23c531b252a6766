// Base of the joints that constrain a pair of bodies. The world keeps one
// counted reference per joint and needs only its two bodies; the joint
// kinds, their rows and their sleeping come with the solver.
#pragma once

#include "util/ref_count.h"

namespace zqv::phy {

struct c_body;

class i_joint : public util::i_ref_<0> {
 public:
  c_body* body1 = nullptr;
  c_body* body2 = nullptr;  // a kinematic body for a joint to the fixed world
};

}  // namespace zqv::phy
