#include "script/mesh_events.h"

namespace zqv {

void XMLEventMeshBase::process(float dt) { (void)dt; }

void XMLEventMeshBase::reset() {}

}  // namespace zqv
