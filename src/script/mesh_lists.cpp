#include "script/mesh_lists.h"

namespace zqv {

void XMLEventMeshMoveList::update(float dt) { (void)dt; }

void XMLEventMeshMoveList::clear() {}

void XMLEventMeshAnimList::update(float dt) { (void)dt; }

}  // namespace zqv
