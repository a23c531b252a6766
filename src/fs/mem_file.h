// Memory files: blocks of bytes registered under a file name in one
// process-wide table, read by every loader like files. They come first in a
// handle's back-end order, so they shadow disk files and archive entries.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fs/file_interface.h"

namespace zqv {

class cRemoteData;

// One record of the memory-file table.
struct sMemFileEntry {
  std::string source;              // non-empty: fetched from here on each open
  const uint8_t* bytes = nullptr;  // none for a source entry
  uint32_t size = 0;
  bool ownsBytes = false;  // the table copied the bytes (in storage)
  std::unique_ptr<uint8_t[]> storage;

  // Guards bytes against removal while an open back end copies from them.
  // Removing an entry whose bytes the registrant owns clears bytes, so
  // handles still open on it read nothing rather than freed memory; a copy
  // the table owns lives on until its last handle is gone.
  std::mutex readLock;
};

class cFileMan_MemData : public cFileMan_Interface {
 public:
  cFileMan_MemData(const std::string& path, uint32_t flags);
  // A back end over a caller's buffer (flags read and binary). With owns set
  // it delete[]s the bytes, which must come from new uint8_t[].
  cFileMan_MemData(const void* bytes, uint32_t size, bool owns);
  ~cFileMan_MemData() override;

  int32_t GetSize() override;
  int32_t Seek(int32_t origin, int32_t offset) override;
  int32_t Tell() override;
  int32_t IsEOF() override;
  int32_t Read(void* buffer, uint32_t length) override;
  int32_t Write(const void* buffer, uint32_t length) override;
  bool IsOpen() override;

  static std::shared_ptr<const sMemFileEntry> Find(const std::string& name);
  // The caller keeps the bytes alive until it unregisters the name.
  static void Register(const std::string& name, const void* bytes, uint32_t size);
  static void RegisterCopy(const std::string& name, const void* bytes, uint32_t size);
  static void RegisterCopy(const std::string& name, const std::string& text);
  static void RegisterCopy(const std::string& name, const std::vector<uint8_t>& bytes);
  static void RegisterSource(const std::string& name, const std::string& source);
  static void Unregister(const std::string& name);
  // Removes the name only while it still points at these bytes (so an owner
  // never removes a later registration of the same name).
  static void UnregisterBytes(const std::string& name, const void* bytes);
  // Empties the table; the application registers it as the kernel's
  // unregisterMemoryFiles hook, which runs during the kernel's shutdown.
  static void UnregisterAll();

  static std::string MakeUniqueName();
  static void ReleaseUniqueName(const std::string& name);
  // The random source of unique names; by default the engine-wide NextRandom.
  static void SetRandomSource(uint32_t (*next)());

 private:
  std::shared_ptr<sMemFileEntry> m_entry;  // the table's record, when opened by name
  std::unique_ptr<cRemoteData> m_remote;   // a source entry's fetched bytes
  const uint8_t* m_bytes = nullptr;        // used when there is no m_entry
  uint32_t m_size = 0;
  uint32_t m_position = 0;
  bool m_ownsBytes = false;
};

}  // namespace zqv
