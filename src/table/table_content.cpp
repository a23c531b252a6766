// The table content's texture list, appended under its lock.
#include "kernel/locks.h"
#include "table/internal/content.h"

namespace zqv {

void cTableContent::AddTexture(cTexture* texture) {
  cXScopedLock lock(texturesLock);
  textures.push_back(texture);
}

}  // namespace zqv
