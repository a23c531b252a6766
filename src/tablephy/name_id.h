// The hashed name every physics object carries, kept in one process-wide
// registry so that recordings can store a name as (hash, check) and find it
// again.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cNameId {
 public:
  cNameId() = default;
  explicit cNameId(const std::string& name) { assign(name); }
  // A copy is a new holder of the same name.
  cNameId(const cNameId& other) { assign(other.m_name); }
  cNameId& operator=(const cNameId& other) {
    if (this != &other) assign(other.m_name);
    return *this;
  }
  ~cNameId() { unregister(); }

  // Unregisters the old name, then registers the new one: the first holder
  // of a (hash, check) pair, another holder of the same name, or (a
  // different name with the same pair) left out. The empty name is neither
  // hashed nor registered.
  void assign(const std::string& name);
  // Leaves the registry; a first holder hands its flag on.
  void unregister();

  const std::string& getName() const { return m_name; }
  uint32_t getHash() const { return m_hash; }
  uint8_t getCheck() const { return m_check; }
  bool isFirstHolder() const { return m_firstHolder != 0; }
  bool isRegistered() const { return m_registered != 0; }

  // 32-bit FNV-1a and the low byte of djb2.
  static uint32_t HashOf(const std::string& name);
  static uint8_t CheckOf(const std::string& name);
  // The name registered under the pair, empty when none is.
  static std::string Lookup(uint32_t hash, uint8_t check);
  // Holders registered under the pair.
  static size_t CountHolders(uint32_t hash, uint8_t check);

 private:
  // Under the registry's lock.
  void leaveRegistry();

  std::string m_name;
  uint32_t m_hash = 0;
  uint8_t m_check = 0;
  uint8_t m_firstHolder = 0;
  uint8_t m_registered = 0;
};

}  // namespace zqv
