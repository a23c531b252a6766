// The named, reference-counted registry behind every shared GPU resource and
// model. Any thread may ask for a name: one thread loads it while the others
// wait and then reuse the result. Releasing only marks an entry; GC, run once
// per frame, deletes marked entries nobody references any more.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gfx/manager_collect.h"
#include "kernel/debug.h"
#include "kernel/locks.h"
#include "kernel/text_util.h"

namespace zqv {

// The kind of a managed entry: a dynamic one is marked for collection when
// its last reference goes, a static one only when someone clears it up.
enum MANAGER_KIND : int32_t {
  MANAGER_DYNAMIC = 0,
  MANAGER_STATIC = 1,
};

// Empty base of every managed resource.
template <class T>
class XIterator {};

template <class T>
class cManagerThreadSafe;

// Base of every managed resource: name, folder, reference count, kind and the
// clean-up mark. ENUM only tells resource families apart.
template <class ENUM, class T>
class cManagerEx : public XIterator<T> {
 public:
  explicit cManagerEx(int32_t kind = MANAGER_STATIC) : m_kind(kind) {}
  virtual ~cManagerEx() {
    // Only a delete outside the managers can get here with references left.
    if (m_refCount > 0) {
      XLog(LOG_FATAL, "cTextureEx", "RefSub [0x%llx]",
           static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
    }
  }
  cManagerEx(const cManagerEx&) = delete;
  cManagerEx& operator=(const cManagerEx&) = delete;

  void RefAdd() {
    cXScopedLock lock(m_lock);
    ++m_refCount;
  }

  // A dynamic entry is marked when its count reaches 0; a static one never is.
  void RefSub() {
    cXScopedLock lock(m_lock);
    --m_refCount;
    if (m_refCount < 0) {
      XLog(LOG_FATAL, "cShaderEx", "RefSub [%s]", m_name.c_str());
      m_refCount = 0;
    }
    if (m_refCount == 0 && m_kind.load() == MANAGER_DYNAMIC) m_clearUp.store(1);
  }

  int32_t GetRefCount() const {
    cXScopedLock lock(m_lock);
    return m_refCount;
  }
  bool IsStatic() const { return m_kind.load() != MANAGER_DYNAMIC; }
  bool IsMarkedForClearUp() const { return m_clearUp.load() != 0; }
  int32_t GetCreationValue() const { return m_creationValue; }
  // Set when the entry is registered and unchanged afterwards.
  const std::string& GetName() const { return m_name; }
  const std::string& GetFolder() const { return m_folder; }

 protected:
  using ManagedBase = cManagerEx;

 private:
  friend class cManagerThreadSafe<T>;

  int32_t m_refCount = 0;
  // The kind and the mark are written under the registry lock by the manager
  // and under the entry lock by RefSub, hence atomic.
  std::atomic<int32_t> m_kind;
  int32_t m_creationValue = 0;
  uint64_t m_registration = 0;  // when the manager registered it: its place in the registration order
  std::atomic<int32_t> m_clearUp{0};
  std::string m_name;
  std::string m_folder;
  mutable cXCriticalSection m_lock;
};

// One manager of entries T (T derives from cManagerEx<..., T>).
//
// Lock order: the render-device lock (cXD3D::GetLock) is outermost; then a
// manager's registry lock, then its load-guard mutex, then entry locks.
// BeginLoad takes the load-guard mutex on its own before the registry lock.
// No registry lock is held while an entry is deleted (GC deletes after
// releasing it) or while the device lock is taken: an entry's destructor
// takes the device lock, and a render target's destructor then takes the
// texture manager's registry lock (ClearUp).
//
// Get-or-create operations of the instance managers:
//   T* entry;
//   if (!BeginLoad(name, entry, kind, test)) return entry;   // the existing one
//   ... make a new T, load it ...
//   FinishLoad(folder, name, entry, kind, value, failed);     // exactly once
//   return entry;                                              // null on failure
// No reference is taken for the caller.
template <class T>
class cManagerThreadSafe {
 public:
  using Registry = std::unordered_map<std::string, T*>;

  // A manager given a collect order runs its GC at every frame end
  // (CollectManagers); the others are collected by their owners.
  explicit cManagerThreadSafe(int32_t collectOrder = COLLECT_NONE) {
    if (collectOrder != COLLECT_NONE) {
      AddManagerCollector(collectOrder, this, [](void* manager) { static_cast<cManagerThreadSafe*>(manager)->GC(); });
    }
  }

  virtual ~cManagerThreadSafe() { Shutdown(); }
  cManagerThreadSafe(const cManagerThreadSafe&) = delete;
  cManagerThreadSafe& operator=(const cManagerThreadSafe&) = delete;

  // The registered entry of a name; takes no reference. A missing name is
  // reported once for the manager's whole life.
  T* Search(const std::string& name) {
    cXScopedLock lock(m_lock);
    auto found = m_registry.find(name);
    if (found != m_registry.end()) return found->second;
    if (m_failedSearches.insert(name).second) {
      XLog(LOG_WARNING, "cManagerThreadSafe", "Search failed [%s]", name.c_str());
    }
    return nullptr;
  }

  // Search without the warning, for callers that load or drop what they
  // look up and so expect it to be missing at times.
  T* Lookup(const std::string& name) {
    cXScopedLock lock(m_lock);
    auto found = m_registry.find(name);
    return found != m_registry.end() ? found->second : nullptr;
  }

  // The next registered entry after `after` (from the first when null), in
  // registration order, whose name matches the wildcard pattern; null when
  // none is left or `after` is not registered. A first search that finds
  // nothing warns once per pattern, sharing Search's list of reported names.
  T* SearchNext(const std::string& pattern, const T* after) {
    cXScopedLock lock(m_lock);
    uint64_t from = 0;
    if (after != nullptr) {
      T* previous = const_cast<T*>(after);
      if (FindEntry(previous) == m_registry.end()) return nullptr;
      from = Base(previous).m_registration;
    }
    // The registry is unordered: the earliest match after `from` wins.
    T* next = nullptr;
    for (const auto& [name, entry] : m_registry) {
      const uint64_t order = Base(entry).m_registration;
      if (order <= from || (next != nullptr && order >= Base(next).m_registration)) continue;
      if (WildcardMatch(pattern.c_str(), name.c_str())) next = entry;
    }
    if (next == nullptr && after == nullptr && m_failedSearches.insert(pattern).second) {
      XLog(LOG_WARNING, "cManagerThreadSafe", "Search failed [%s]", pattern.c_str());
    }
    return next;
  }

  // Whether the entry is registered, by identity: the entry is never
  // touched, so a pointer to a collected entry may be asked about.
  bool Contains(const T* entry) {
    if (entry == nullptr) return false;
    cXScopedLock lock(m_lock);
    return FindEntry(const_cast<T*>(entry)) != m_registry.end();
  }

  // Marks a registered entry (found by identity) for the next GC.
  void ClearUp(T* entry) {
    if (entry == nullptr) return;
    cXScopedLock lock(m_lock);
    if (FindEntry(entry) == m_registry.end()) return;
    XLog(LOG_INFO, "cManagerThreadSafe", "ClearUp %s", Base(entry).m_name.c_str());
    Base(entry).m_clearUp.store(1);
  }

  void ClearUpByName(const std::string& name) {
    cXScopedLock lock(m_lock);
    ClearUp(Search(name));
  }

  void ClearUpAll() {
    cXScopedLock lock(m_lock);
    for (auto& [name, entry] : m_registry) {
      XLog(LOG_INFO, "cManagerThreadSafe", "ClearUpAll %s", Base(entry).m_name.c_str());
      Base(entry).m_clearUp.store(1);
    }
  }

  // Deletes the marked registered entries and the released ones that nobody
  // references. Kind plays no part: a marked static entry goes too. The
  // victims are taken out under the registry lock and deleted after it is
  // released: their destructors take the render-device lock (and a render
  // target's then this texture manager's), which must never wait behind a
  // registry lock (see the lock order above).
  void GC() {
    std::vector<T*> victims;
    {
      cXScopedLock lock(m_lock);
      for (auto it = m_registry.begin(); it != m_registry.end();) {
        T* entry = it->second;
        if (Base(entry).m_clearUp.load() == 1 && entry->GetRefCount() == 0) {
          victims.push_back(entry);
          it = m_registry.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (T* entry : victims) {
      XLog(LOG_INFO, "cManagerThreadSafe", "GC %s", Base(entry).m_name.c_str());
      OnDelete(entry);
      delete entry;
    }

    // After the victims: their destructors may have let go of released ones.
    std::vector<T*> released;
    {
      cXScopedLock lock(m_lock);
      for (auto it = m_released.begin(); it != m_released.end();) {
        if ((*it)->GetRefCount() == 0) {
          released.push_back(*it);
          it = m_released.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (T* entry : released) delete entry;
  }

  // Takes a registered entry out of the registry so that its name can be
  // registered anew; the entry lives on until unreferenced.
  void ReCreate(T* entry) {
    if (entry == nullptr) return;
    cXScopedLock lock(m_lock);
    auto position = FindEntry(entry);
    if (position == m_registry.end()) return;
    XLog(LOG_INFO, "cManagerThreadSafe", "reCreate %s", Base(entry).m_name.c_str());
    Detach(position);
  }

  // Start of a load. Waits while another thread loads the same name. Returns
  // true when the caller must create the entry and call FinishLoad; false
  // when entry holds the registered one (unmarked, and made static for a
  // static request). replace(existing) answering true detaches the existing
  // entry and lets the caller make a new one; it runs under the registry
  // lock and must not call back into this manager's loading.
  template <class ReplaceTest>
  bool BeginLoad(const std::string& name, T*& entry, int32_t kind, ReplaceTest&& replace) {
    {
      std::unique_lock<std::mutex> guard(m_loadMutex);
      m_loadSignal.wait(guard, [&] { return !IsPending(name); });
      m_pending.push_back(name);
      m_loadSignal.notify_one();
    }

    cXScopedLock lock(m_lock);
    auto found = m_registry.find(name);
    if (found == m_registry.end()) {
      entry = nullptr;
      return true;
    }
    entry = found->second;
    if (replace(entry)) {
      Detach(found);
      entry = nullptr;
      return true;
    }
    XLog(LOG_WARNING, "cManagerThreadSafe", "Already loaded [%s], skipped...", name.c_str());
    Base(entry).m_clearUp.store(0);
    if (Base(entry).m_kind.load() == MANAGER_DYNAMIC && kind == MANAGER_STATIC) {
      XLog(LOG_INFO, "cManagerThreadSafe", "Change type to static from dynamic [%s]", name.c_str());
      Base(entry).m_kind.store(MANAGER_STATIC);
    }
    LockedUpdate([&](std::vector<std::string>& pending) { RemovePending(pending, name); });
    return false;
  }

  // End of a load: registers the new entry, or on failure queues it for
  // deletion and sets entry to null. Wakes every waiting thread.
  void FinishLoad(const std::string& folder, const std::string& name, T*& entry, int32_t kind, int32_t value,
                  bool failed) {
    cXScopedLock lock(m_lock);
    if (failed || entry == nullptr) {
      if (entry != nullptr) m_released.push_back(entry);
      XLog(LOG_INFO, "cManagerThreadSafe", "Failed %s", name.c_str());
      entry = nullptr;
    } else {
      Base(entry).m_folder = folder;
      Base(entry).m_name = name;
      Base(entry).m_creationValue = value;
      Base(entry).m_kind.store(kind);
      Base(entry).m_registration = ++m_registrations;
      T*& slot = m_registry[name];
      // An entry the name still maps to would otherwise be lost for good.
      if (slot != nullptr && slot != entry) m_released.push_back(slot);
      slot = entry;
    }
    LockedUpdate([&](std::vector<std::string>& pending) { RemovePending(pending, name); });
  }

  // Runs update on the names being loaded, under the load-guard mutex, and
  // wakes every waiter.
  template <class Update>
  void LockedUpdate(Update&& update) {
    std::lock_guard<std::mutex> guard(m_loadMutex);
    update(m_pending);
    m_loadSignal.notify_all();
  }

  // Folders the instance managers' file loaders try after the caller's.
  void AddSearchFolder(const std::string& folder) {
    cXScopedLock lock(m_lock);
    m_searchFolders.push_back(folder);
  }
  void RemoveSearchFolder(const std::string& folder) {
    cXScopedLock lock(m_lock);
    auto found = std::find(m_searchFolders.begin(), m_searchFolders.end(), folder);
    if (found != m_searchFolders.end()) m_searchFolders.erase(found);
  }
  // The caller's folder followed by the search folders.
  std::vector<std::string> GetLoadFolders(const std::string& first) {
    cXScopedLock lock(m_lock);
    std::vector<std::string> folders;
    folders.reserve(m_searchFolders.size() + 1);
    folders.push_back(first);
    folders.insert(folders.end(), m_searchFolders.begin(), m_searchFolders.end());
    return folders;
  }

  // The registry lock, for callers that must hold it across several calls.
  cXCriticalSection& GetLock() { return m_lock; }

  // Calls visit(entry) for every registered entry, in registry order, under
  // the registry lock, until it answers false. visit must not load through
  // this manager.
  template <class Visit>
  void ForEach(Visit&& visit) {
    cXScopedLock lock(m_lock);
    for (auto& item : m_registry) {
      if (!visit(item.second)) return;
    }
  }

 protected:
  // Leaves the frame end's list, marks every entry and collects. Entries
  // still referenced now are left alone. Runs once; a manager overriding
  // OnDelete, or whose entries' destructors use its own members, calls it
  // from its destructor.
  void Shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    RemoveManagerCollector(this);
    ClearUpAll();
    GC();
  }

  // Moves the entry at position to the released queue and removes the
  // position; returns the next one. Called with the registry lock held.
  virtual typename Registry::iterator Detach(typename Registry::iterator position) {
    m_released.push_back(position->second);
    return m_registry.erase(position);
  }

  // Called by GC with a registered entry right before deleting it.
  virtual void OnDelete(T* entry) { (void)entry; }

 private:
  // The managed fields, whatever names the resource type itself uses.
  static typename T::ManagedBase& Base(T* entry) { return *entry; }

  typename Registry::iterator FindEntry(T* entry) {
    return std::find_if(m_registry.begin(), m_registry.end(),
                        [entry](const auto& item) { return item.second == entry; });
  }
  bool IsPending(const std::string& name) const {
    return std::find(m_pending.begin(), m_pending.end(), name) != m_pending.end();
  }
  static void RemovePending(std::vector<std::string>& pending, const std::string& name) {
    auto found = std::find(pending.begin(), pending.end(), name);
    if (found != pending.end()) pending.erase(found);
  }

  Registry m_registry;
  std::deque<T*> m_released;
  std::unordered_set<std::string> m_failedSearches;  // only grows: a missing name warns once
  uint64_t m_registrations = 0;                      // entries ever registered

  std::condition_variable m_loadSignal;
  std::mutex m_loadMutex;
  std::vector<std::string> m_pending;  // names some thread is loading now

  cXCriticalSection m_lock;
  std::vector<std::string> m_searchFolders;
  bool m_shutDown = false;
};

}  // namespace zqv
