#include "model/object_manager.h"

#include <vector>

#include "kernel/kernel.h"

namespace zqv {

namespace {

// An entry registered already is handed out as it is, never reloaded.
bool NeverReplace(cObjectEntry*) { return false; }

}  // namespace

cManObject::cManObject() : cManagerThreadSafe<cObjectEntry>(COLLECT_MODELS) {
  m_textureDebug = GetKernel()->HasSwitch("texdebug");
}

cManObject::~cManObject() {
  Shutdown();
  m_normalsBatch.reset();
}

cObjectEntry* cManObject::Create(const std::string& name, int32_t kind) {
  cObjectEntry* entry = nullptr;
  if (!BeginLoad(name, entry, MANAGER_STATIC, &NeverReplace)) return entry;
  entry = new cObjectEntry(kind);
  FinishLoad("", name, entry, MANAGER_STATIC, kind, false);
  return entry;
}

cObjectEntry* cManObject::Load(const std::string& folder, const std::string& fileName,
                               const std::string& registrationName, int32_t kind, int32_t skipRead) {
  const std::string& key = registrationName.empty() ? fileName : registrationName;
  cObjectEntry* entry = nullptr;
  if (!BeginLoad(key, entry, MANAGER_STATIC, &NeverReplace)) return entry;

  entry = new cObjectEntry(kind);
  bool loaded = false;
  bool attempted = false;
  for (const std::string& candidate : GetLoadFolders(folder)) {
    // Every folder works on the same entry: a model half read from one
    // folder must not stay beside the one read from the next.
    if (attempted) entry->DiscardContent();
    attempted = true;
    if (entry->LoadFile(candidate, fileName, skipRead) != 0) {
      loaded = true;
      break;
    }
  }
  FinishLoad(folder, key, entry, MANAGER_STATIC, kind, !loaded);
  return entry;
}

iMeshLineBatch* cManObject::GetNormalsLineBatch() {
  if (m_normalsBatch == nullptr) {
    if (MeshLineBatchMaker maker = GetMeshLineBatchMaker()) m_normalsBatch = maker(GetKernel());
  }
  return m_normalsBatch.get();
}

}  // namespace zqv
