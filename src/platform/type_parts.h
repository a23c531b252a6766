// One part of each type, made on first use and kept in order of first use:
// the kernel's application parts and the machine's service parts.
#pragma once

#include <memory>
#include <mutex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace zqv::platform {

template <class Base>
class cTypeParts {
 public:
  // Recursive lock: a part's constructor may ask for another part.
  Base& Get(const std::type_info& type, std::unique_ptr<Base> (*make)()) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (const sEntry& entry : m_entries) {
      if (*entry.type == type) return *entry.part;
    }
    std::unique_ptr<Base> part = make();
    Base& made = *part;
    m_entries.push_back({&type, std::move(part)});
    return made;
  }

  // Deletes every part, taken out of the list first: a part's destructor
  // that asks for a part gets a new one, never a half-deleted one.
  void Clear() {
    std::vector<sEntry> parts;
    {
      std::lock_guard<std::recursive_mutex> guard(m_lock);
      parts.swap(m_entries);
    }
    parts.clear();
  }

 private:
  struct sEntry {
    const std::type_info* type;
    std::unique_ptr<Base> part;
  };
  std::recursive_mutex m_lock;
  std::vector<sEntry> m_entries;
};

}  // namespace zqv::platform
