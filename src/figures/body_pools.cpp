// The figures' body pools: the retired bodies deleted at once or handed to
// the table's safe point.
#include "figures/internal/body_pools.h"

#include <vector>

#include "figures/figures_table.h"
#include "figures/soldier_manager.h"
#include "tablephy/xphysics_shapes.h"

namespace zqv {

void cFiguresBodyPools::DeleteRetiredBodies() {
  cXScopedLock bodies(bodyLock);
  // The figures' balls are made without a mesh, so no mesh link to clear.
  for (XPhysis_Ball* body : retiredBodies) delete body;
  retiredBodies.clear();
}

void cFiguresBodyPools::RetireBodiesAtSafePoint() {
  std::vector<XPhysis_Ball*> retired;
  {
    cXScopedLock bodies(bodyLock);
    retired.swap(retiredBodies);
  }
  if (retired.empty()) return;
  // The figures' balls are made without a mesh, so no mesh link to clear.
  s_.table->RunAtSafePoint([retired] {
    for (XPhysis_Ball* body : retired) delete body;
  });
}

}  // namespace zqv
