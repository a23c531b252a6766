#include "fs/mem_file.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_set>

#include "fs/file_man.h"
#include "fs/remote_data.h"
#include "kernel/kernel.h"
#include "kernel/locks.h"
#include "kernel/random.h"

namespace zqv {

namespace {

struct sMemTable {
  cXCriticalSection lock;
  std::map<std::string, std::shared_ptr<sMemFileEntry>> entries;
  std::unordered_set<std::string> usedNames;
  uint32_t (*random)() = nullptr;
};

// Lives for the whole process, so handles closed during static destruction
// still find it.
sMemTable& Table() {
  static sMemTable* table = new sMemTable();
  return *table;
}

std::shared_ptr<sMemFileEntry> FindEntry(const std::string& name) {
  std::string key = NormalizePath(name);
  if (key.empty()) return nullptr;
  sMemTable& table = Table();
  cXScopedLock guard(table.lock);
  auto it = table.entries.find(key);
  return it != table.entries.end() ? it->second : nullptr;
}

// Takes an entry out of use. Bytes the registrant owns may be freed as soon
// as this returns, so open back ends lose them now; a copy the table owns
// stays readable until the last back end holding the entry is gone.
void Retire(const std::shared_ptr<sMemFileEntry>& entry) {
  if (entry->ownsBytes) return;
  std::lock_guard<std::mutex> guard(entry->readLock);
  entry->bytes = nullptr;
}

void Store(const std::string& key, std::shared_ptr<sMemFileEntry> entry) {
  sMemTable& table = Table();
  cXScopedLock guard(table.lock);
  std::shared_ptr<sMemFileEntry>& slot = table.entries[key];
  if (slot) Retire(slot);
  slot = std::move(entry);
}

void StoreBytes(const std::string& name, const void* bytes, uint32_t size, bool copy) {
  std::string key = NormalizePath(name);
  if (GetKernel()->HasSwitch("nomemdata")) return;
  auto entry = std::make_shared<sMemFileEntry>();
  entry->size = size;
  entry->ownsBytes = copy;
  if (copy) {
    entry->storage.reset(new uint8_t[size > 0 ? size : 1]);
    if (size > 0 && bytes != nullptr) std::memcpy(entry->storage.get(), bytes, size);
    entry->bytes = entry->storage.get();
  } else {
    entry->bytes = static_cast<const uint8_t*>(bytes);
  }
  Store(key, std::move(entry));
}

uint32_t NextRandomDefault() { return static_cast<uint32_t>(NextRandom()); }

}  // namespace

cFileMan_MemData::cFileMan_MemData(const std::string& path, uint32_t flags) : cFileMan_Interface(flags) {
  std::shared_ptr<sMemFileEntry> entry = FindEntry(path);
  if (!entry) return;
  if (!entry->source.empty()) {
    m_remote = std::make_unique<cRemoteData>(entry->source);
    if (m_remote->GetData() != nullptr) {
      m_bytes = reinterpret_cast<const uint8_t*>(m_remote->GetData());
      m_size = m_remote->GetSize();
    }
    return;
  }
  std::lock_guard<std::mutex> guard(entry->readLock);
  if (entry->bytes != nullptr && entry->size > 0) {
    m_entry = std::move(entry);
    m_size = m_entry->size;
  }
}

cFileMan_MemData::cFileMan_MemData(const void* bytes, uint32_t size, bool owns)
    : cFileMan_Interface(FILEMAN_READ | FILEMAN_BINARY),
      m_bytes(static_cast<const uint8_t*>(bytes)),
      m_size(size),
      m_ownsBytes(owns) {}

cFileMan_MemData::~cFileMan_MemData() {
  if (m_ownsBytes) delete[] m_bytes;
}

bool cFileMan_MemData::IsOpen() { return (m_entry != nullptr || m_bytes != nullptr) && m_size > 0; }
int32_t cFileMan_MemData::GetSize() { return static_cast<int32_t>(m_size); }
int32_t cFileMan_MemData::Tell() { return static_cast<int32_t>(m_position); }
int32_t cFileMan_MemData::IsEOF() { return m_position >= m_size ? 1 : 0; }
int32_t cFileMan_MemData::Write(const void*, uint32_t) { return 0; }

int32_t cFileMan_MemData::Seek(int32_t origin, int32_t offset) {
  switch (origin) {
    case 0: m_position = static_cast<uint32_t>(offset); break;
    case 1: m_position += static_cast<uint32_t>(offset); break;
    case 2: m_position = m_size + static_cast<uint32_t>(offset); break;
    default: break;
  }
  // Past the end, or before the start (a huge unsigned value): the end.
  if (m_position > m_size) m_position = m_size;
  return static_cast<int32_t>(m_position);
}

int32_t cFileMan_MemData::Read(void* buffer, uint32_t length) {
  if (buffer == nullptr || m_position >= m_size) return 0;
  uint32_t n = std::min({length, m_size - m_position, static_cast<uint32_t>(INT32_MAX)});
  if (m_entry) {
    std::lock_guard<std::mutex> guard(m_entry->readLock);
    if (m_entry->bytes == nullptr) return 0;  // unregistered while open
    std::memcpy(buffer, m_entry->bytes + m_position, n);
  } else {
    if (m_bytes == nullptr) return 0;
    std::memcpy(buffer, m_bytes + m_position, n);
  }
  m_position += n;
  return static_cast<int32_t>(n);
}

std::shared_ptr<const sMemFileEntry> cFileMan_MemData::Find(const std::string& name) { return FindEntry(name); }

void cFileMan_MemData::Register(const std::string& name, const void* bytes, uint32_t size) {
  StoreBytes(name, bytes, size, false);
}

void cFileMan_MemData::RegisterCopy(const std::string& name, const void* bytes, uint32_t size) {
  StoreBytes(name, bytes, size, true);
}

void cFileMan_MemData::RegisterCopy(const std::string& name, const std::string& text) {
  StoreBytes(name, text.data(), static_cast<uint32_t>(text.size()), true);
}

void cFileMan_MemData::RegisterCopy(const std::string& name, const std::vector<uint8_t>& bytes) {
  StoreBytes(name, bytes.data(), static_cast<uint32_t>(bytes.size()), true);
}

void cFileMan_MemData::RegisterSource(const std::string& name, const std::string& source) {
  auto entry = std::make_shared<sMemFileEntry>();
  entry->source = source;
  entry->ownsBytes = true;
  Store(NormalizePath(name), std::move(entry));
}

void cFileMan_MemData::Unregister(const std::string& name) {
  std::string key = NormalizePath(name);
  sMemTable& table = Table();
  cXScopedLock guard(table.lock);
  auto it = table.entries.find(key);
  if (it == table.entries.end()) return;
  Retire(it->second);
  table.entries.erase(it);
}

void cFileMan_MemData::UnregisterBytes(const std::string& name, const void* bytes) {
  std::string key = NormalizePath(name);
  sMemTable& table = Table();
  cXScopedLock guard(table.lock);
  auto it = table.entries.find(key);
  if (it == table.entries.end() || it->second->bytes != bytes) return;
  Retire(it->second);
  table.entries.erase(it);
}

void cFileMan_MemData::UnregisterAll() {
  sMemTable& table = Table();
  cXScopedLock guard(table.lock);
  for (auto& [name, entry] : table.entries) Retire(entry);
  table.entries.clear();
}

std::string cFileMan_MemData::MakeUniqueName() {
  static const char kCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  sMemTable& table = Table();
  cXScopedLock guard(table.lock);
  for (;;) {
    std::string name = "remote_";
    for (int i = 0; i < 10; ++i) {
      uint32_t value = table.random != nullptr ? table.random() : NextRandomDefault();
      name += kCharacters[value % 36];
    }
    if (table.usedNames.insert(name).second) return name;
  }
}

void cFileMan_MemData::ReleaseUniqueName(const std::string& name) {
  sMemTable& table = Table();
  cXScopedLock guard(table.lock);
  table.usedNames.erase(name);
}

void cFileMan_MemData::SetRandomSource(uint32_t (*next)()) {
  sMemTable& table = Table();
  cXScopedLock guard(table.lock);
  table.random = next;
}

}  // namespace zqv
