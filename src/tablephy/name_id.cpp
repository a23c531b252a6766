#include "tablephy/name_id.h"

#include <map>
#include <mutex>
#include <utility>

namespace zqv {

namespace {

using NameKey = std::pair<uint32_t, uint8_t>;

struct sNameRegistry {
  std::mutex lock;
  std::multimap<NameKey, cNameId*> holders;
};

sNameRegistry& Registry() {
  static sNameRegistry registry;
  return registry;
}

}  // namespace

uint32_t cNameId::HashOf(const std::string& name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

uint8_t cNameId::CheckOf(const std::string& name) {
  uint32_t h = 5381u;
  for (unsigned char c : name) h = h * 33u + c;
  return static_cast<uint8_t>(h & 0xff);
}

void cNameId::leaveRegistry() {
  sNameRegistry& registry = Registry();
  if (m_registered) {
    const NameKey key{m_hash, m_check};
    auto range = registry.holders.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second == this) {
        registry.holders.erase(it);
        break;
      }
    }
    if (m_firstHolder) {
      auto next = registry.holders.find(key);
      if (next != registry.holders.end()) next->second->m_firstHolder = 1;
    }
  }
  m_firstHolder = 0;
  m_registered = 0;
}

void cNameId::assign(const std::string& name) {
  sNameRegistry& registry = Registry();
  // One lock for leaving and joining: no other thread sees the gap.
  std::lock_guard<std::mutex> guard(registry.lock);
  leaveRegistry();
  m_name = name;
  if (m_name.empty()) {
    m_hash = 0;
    m_check = 0;
    return;
  }
  m_hash = HashOf(m_name);
  m_check = CheckOf(m_name);
  const NameKey key{m_hash, m_check};
  auto found = registry.holders.find(key);
  if (found == registry.holders.end()) {
    registry.holders.emplace(key, this);
    m_firstHolder = 1;
    m_registered = 1;
  } else if (found->second->m_name == m_name) {
    registry.holders.emplace(key, this);
    m_registered = 1;
  }
  // Otherwise a different name holds the pair: this one stays out.
}

void cNameId::unregister() {
  std::lock_guard<std::mutex> guard(Registry().lock);
  leaveRegistry();
}

std::string cNameId::Lookup(uint32_t hash, uint8_t check) {
  sNameRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto found = registry.holders.find({hash, check});
  return found == registry.holders.end() ? std::string() : found->second->m_name;
}

size_t cNameId::CountHolders(uint32_t hash, uint8_t check) {
  sNameRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  return registry.holders.count({hash, check});
}

}  // namespace zqv
