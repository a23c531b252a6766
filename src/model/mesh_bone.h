// An animated model's skeleton and animation player, owned by its object
// entry. So far only what drawing asks of it: the name of its current
// animation control.
#pragma once

#include <string>

namespace zqv {

class cObjectEntry;

class cMeshBone {
 public:
  explicit cMeshBone(cObjectEntry* owner) : m_owner(owner) {}
  virtual ~cMeshBone() = default;
  cMeshBone(const cMeshBone&) = delete;
  cMeshBone& operator=(const cMeshBone&) = delete;

  // The key the default control is registered under; empty when none.
  virtual std::string getDefaultControlName() const { return std::string(); }
  cObjectEntry* getOwner() const { return m_owner; }

 private:
  cObjectEntry* m_owner;
};

}  // namespace zqv
