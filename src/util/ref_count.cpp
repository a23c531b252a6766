#include "util/ref_count.h"

namespace zqv::util {

namespace {

template <class T>
bool DropOne(T* object) {
  if (object->count <= 0) return false;
  if (--object->count != 0) return false;
  delete object;
  return true;
}

}  // namespace

i_ref_<0>::~i_ref_() = default;
refCounted<0>::~refCounted() = default;

refCounted<1>::~refCounted() {
  if (cell != nullptr) *cell |= 1;
}

bool release_ref(i_ref_<0>* object) { return DropOne(object); }
bool release_ref(refCounted<0>* object) { return DropOne(object); }

bool release_ref(refCounted<1>* object) {
  if (object->count == 1 && object->cell != nullptr) *object->cell |= 1;
  return DropOne(object);
}

}  // namespace zqv::util
