// The open flags of a file handle and the interface every back end of the
// file layer implements (memory files, disk files, archive entries, null).
#pragma once

#include <cstdint>

namespace zqv {

enum FILEMAN_FLAG : uint32_t {
  FILEMAN_READ = 0x02,
  FILEMAN_WRITE = 0x04,
  FILEMAN_APPEND = 0x08,  // the handle drops READ and WRITE when set
  FILEMAN_BINARY = 0x10,
  FILEMAN_TEXT = 0x20,
  FILEMAN_SAVEFOLDER = 0x40,     // disk, under the save folder ("@")
  FILEMAN_SCRAMBLE = 0x80,       // ScrambleContent
  FILEMAN_QUIET = 0x100,         // no open log lines
  FILEMAN_SCRAMBLE_ALT = 0x200,  // ScrambleContentAlt
  FILEMAN_NOFOLDER = 0x400,      // the path as given, no folder in front ("#")
  FILEMAN_DISK = 0x800,          // disk, under the base folder ("~")
};

class cFileMan_Interface {
 public:
  explicit cFileMan_Interface(uint32_t flags) : m_flags(flags) {}
  virtual ~cFileMan_Interface() = default;
  cFileMan_Interface(const cFileMan_Interface&) = delete;
  cFileMan_Interface& operator=(const cFileMan_Interface&) = delete;

  virtual int32_t GetSize() = 0;
  // origin 0 from the start, 1 from the current position, 2 from the end.
  virtual int32_t Seek(int32_t origin, int32_t offset) = 0;
  virtual int32_t Tell() = 0;
  virtual int32_t IsEOF() = 0;
  virtual int32_t Read(void* buffer, uint32_t length) = 0;
  virtual int32_t Write(const void* buffer, uint32_t length) = 0;
  virtual bool IsOpen() = 0;
  // Pushes buffered writes out: 0, or -1 when they failed. Back ends that
  // do not buffer have nothing to push.
  virtual int32_t Flush() { return 0; }

  uint32_t GetFlags() const { return m_flags; }

 protected:
  uint32_t m_flags = 0;
};

}  // namespace zqv
