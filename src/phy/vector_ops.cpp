#include "phy/vector_ops.h"

#include "phy/contact_math.h"

namespace zqv::phy {

// Out of line for most callers; the contact loops inline the same body.
void compute_tangent_basis(const VECTOR3& n, VECTOR3& t1, VECTOR3& t2) { contact_math::TangentBasis(n, t1, t2); }

}  // namespace zqv::phy
