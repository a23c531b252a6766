// The file handle every subsystem opens files through, the path rules and
// the helpers built on the handle.
//
// A handle tries its back ends in a fixed order: memory files, the disk (only
// with the save-folder or disk flags, usually from the "@" and "~" prefixes),
// archive entries and last the null back end, which is never open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fs/file_interface.h"

namespace zqv {

class cFileMan_HL {
 public:
  virtual ~cFileMan_HL() = default;
  virtual int32_t Read(void* buffer, uint32_t length) = 0;
  virtual int32_t Write(const void* buffer, uint32_t length) = 0;
};

class cFileMan : public cFileMan_HL {
 public:
  cFileMan(const std::string& path, uint32_t flags);
  ~cFileMan() override;
  cFileMan(const cFileMan&) = delete;
  cFileMan& operator=(const cFileMan&) = delete;

  // Both unscramble or scramble as the back end's flags ask.
  int32_t Read(void* buffer, uint32_t length) override;
  int32_t Write(const void* buffer, uint32_t length) override;

  // Size, position, end of file and open state: ask the back end directly.
  cFileMan_Interface* GetInterface() const { return m_interface; }
  bool IsOpen() const { return m_interface->IsOpen(); }

  // 0 once buffered writes reached the file, -1 when they failed.
  int32_t Flush() { return m_interface->Flush(); }

  int32_t WriteString(const std::string& text);
  // 4 bytes each, little-endian. A short read leaves the value 0.
  int32_t ReadInt(int32_t* value);
  int32_t ReadFloat(float* value);
  // One byte straight into the destination, which keeps its value at the
  // end of the file (the result is then 0).
  int32_t ReadByte(uint8_t* value);
  int32_t WriteInt(const int32_t* value);
  int32_t WriteFloat(const float* value);
  // A 32-bit byte count and the bytes. The text is new[]'d and the caller
  // frees it; a count larger than the rest of the file fails with 0.
  int32_t ReadSizedString(char** text);
  int32_t WriteSizedString(const char* text);

  // Disk folder operations; the path takes the same prefixes as a handle.
  static void ListFolder(const std::string& folder, std::vector<std::string>& folders, std::vector<std::string>& files);
  static bool CreateFolderPath(const std::string& folder);
  static bool deleteFile(const std::string& path);

 private:
  cFileMan_Interface* m_interface = nullptr;
};

// Archive entries come between the disk and the null back end. Until the
// archive back end registers here, that step is skipped. The opener returns
// a new back end (open or not) or null.
using ArchiveOpener = cFileMan_Interface* (*)(const std::string& path, uint32_t flags);
void SetArchiveOpener(ArchiveOpener opener);

// Separators become backslashes, a leading "./" and one leading slash go,
// doubled slashes are halved. Letter case and "." / ".." stay.
std::string NormalizePath(const std::string& path);
// Strips leading "~" "@" "#" "+" and adds their flags.
std::string ParsePathPrefixes(const std::string& path, uint32_t& flags);
// The path as the disk sees it: prefixes applied, the folder in front and
// '/' as the separator. Empty (with a log line) for a path that would leave
// its folder: a ".." component, or an absolute path with no folder in front.
std::string ResolvePath(const std::string& path, uint32_t flags);
// The same, telling a refused path (false) from an empty one.
bool ResolveDiskPath(const std::string& path, uint32_t flags, std::string& resolved);

// Put in front of disk paths without the save-folder and no-folder flags.
std::string& GetBaseFolder();
// Put in front of "@" paths; ends in '/'.
std::string& GetSaveFolder();
// The save folder of this user: $XDG_DOCUMENTS_DIR, else $HOME/Documents when
// it exists, else $HOME; then the kernel's application name and a '/'.
std::string DefaultSaveFolder();

bool FileExists(const std::string& path);

// Writes the bytes to "<file>.tmp" in the file's own folder, flushes them to
// the disk and renames the temporary file over the file, so a crash or a
// power loss leaves either the old file or the new one whole, never a part.
// path takes the prefixes of ResolvePath. False, with a log line under tag,
// when a step fails; the old file is then untouched and the temporary gone.
bool ReplaceDiskFile(const std::string& path, std::string_view bytes, const char* tag);
// fsync of a file (or, with folder, of a folder's entries). False when it
// cannot be opened or flushed.
bool SyncDiskPath(const std::string& diskPath, bool folder);
// Puts a file that was written whole under a temporary name in place of
// the file of the final name: flushed, renamed over it, the folder's
// entries flushed. Both paths take the prefixes of ResolvePath. False, with
// a log line under tag, when a step fails; the temporary file is then gone
// and the old file untouched.
bool RenameDiskFile(const std::string& temporary, const std::string& path, const char* tag);
// A new open handle the caller deletes, or null.
cFileMan* OpenFile(const std::string& path, uint32_t flags);
// Writes the bytes to path + ".tmp" with the flags (a disk path: "@" or
// "~"), flushes it and renames it over path. False leaves the old file.
bool WriteFileReplacing(const std::string& path, uint32_t flags, const void* data, uint32_t size);

std::string GetFolderPart(const std::string& path);
std::string GetFileNamePart(const std::string& path, bool keepExtension);
std::string GetExtensionPart(const std::string& path);

}  // namespace zqv
