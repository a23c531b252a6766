#include "script/object_link.h"

#include "kernel/locks.h"
#include "script/event_base.h"
#include "script/lamps.h"
#include "script/mesh_events.h"

namespace zqv {

void cScriptObjectLink::addMesh(int32_t lamp, cMesh* mesh) {
  if (mesh == nullptr) return;
  cXScopedLock lock(m_script->getLock());
  m_script->getLamps()->addMesh(lamp, mesh);
}

void cScriptObjectLink::registerDefinition(cMesh* mesh, const std::string& name, int32_t type, float value) {
  m_script->getMeshEvents()->registerDefinition(mesh, name, type, value);
}

}  // namespace zqv
