// GPU buffers that keep a CPU copy: `cBaseBuffer` (counts, CPU lock, flags and
// the GPU hooks) and `cBuffer<T>` (the CPU array of T). Data written under a
// write lock is uploaded at the next bind; GPU objects are created lazily.
#pragma once

#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "kernel/locks.h"

namespace zqv {

class cXKernel;
class cShader;

// CPU lock modes.
enum BUFFER_LOCK : int32_t {
  BUFFER_UNLOCKED = 0,
  BUFFER_LOCK_READ = 1,       // shared
  BUFFER_LOCK_WRITE = 2,      // exclusive
  BUFFER_LOCK_READWRITE = 3,  // exclusive
};

class cBaseBuffer {
 public:
  enum : int32_t {
    FLAG_GPU = 0x2,        // the GPU object exists
    FLAG_BUFFER = 0x4,     // set on every buffer
    FLAG_CPU_ONLY = 0x8,   // index buffers: never get a GPU object
    FLAG_RECORDED = 0x10,  // bindings recorded in a draw buffer's vertex array
  };
  // Resize refuses this many elements or more.
  static constexpr int32_t kMaxElements = 65565;

  cBaseBuffer(cXKernel* kernel, int32_t count, int32_t elementSize, int32_t flags);
  virtual ~cBaseBuffer();
  cBaseBuffer(const cBaseBuffer&) = delete;
  cBaseBuffer& operator=(const cBaseBuffer&) = delete;

  // The CPU array, or null when the lock cannot be granted.
  virtual void* Lock(int32_t mode);
  virtual void Unlock() {}
  virtual bool Resize(int32_t) { return false; }
  virtual void CreateGPU() {}
  virtual void Upload() {}
  virtual void ReleaseGPU() {}
  // Under the buffer's lock: CreateGPU, then Upload.
  virtual void Bind(cShader* shader);
  virtual void Unbind() {}
  virtual uint32_t GetVertexFormat() const { return 0; }

  // Every live buffer, and the lock that guards the list.
  // Lock order: the render-device lock, then this list lock, then a
  // buffer's own lock (GetBufferLock). Whoever needs the device while
  // holding a buffer takes the device first (Bind does; so does uploading
  // every buffer), since drawing holds the device when it binds a buffer.
  static std::list<cBaseBuffer*>& allBuffers();
  static cXCriticalSection& allBuffersLock();

  cXKernel* GetKernel() const { return m_kernel; }
  int32_t GetElementCount() const { return m_elementCount; }
  int32_t GetElementSize() const { return m_elementSize; }
  // -1 means every element.
  void SetUploadCount(int32_t count) { m_uploadCount = count; }
  int32_t GetUploadCount() const { return m_uploadCount; }
  // The elements that uploads and draws use: the upload count when it is 0
  // or more, at most the element count; else the element count.
  int32_t GetActiveCount() const;
  int32_t GetLockCount() const { return m_lockCount; }
  int32_t GetLockMode() const { return m_lockMode; }
  int32_t GetFlags() const { return m_flags; }
  void SetFlags(int32_t flags) { m_flags = flags; }
  bool HasGPU() const { return (m_flags & FLAG_GPU) != 0; }
  bool IsDirty() const { return m_dirty != 0; }
  int32_t GetDrawableCount() const { return m_drawableCount; }
  cXCriticalSection& GetBufferLock() { return m_lock; }
  // Whoever starts an upload that others must wait for sets the flag, and
  // reports its end with PendingUploadDone.
  void SetPendingUpload() { m_pendingUpload = 1; }
  void PendingUploadDone();
  // Waits for a pending upload and clears the flag.
  void WaitPendingUpload();

 protected:
  // The shared lock rule over a CPU array: null when refused or when there is
  // no array (nothing to unlock then).
  void* LockArray(int32_t mode, void* data);
  void UnlockArray();
  // Resize refuses negative counts, kMaxElements or more, and any count while
  // a CPU lock is open (the holder's pointer would dangle).
  bool CanResizeTo(int32_t count) const;
  // The render-device lock when the buffer has a GPU object (whose release
  // takes it), else null: taken before the buffer's own lock.
  cXCriticalSection* DeviceLockWhenOnGPU();
  // Reports and removes the GPU copy's memory under "<prefix><address>".
  void AddGPUMemory(const char* prefix, bool isSigned);
  void RemoveGPUMemory(const char* prefix, bool isSigned);

  // The GL side shared by the vertex and the index buffer: the buffer
  // object names, bound through the array (36) or element (37) buffer state.
  struct sGPUNames {
    std::vector<uint32_t> names;
    int32_t ring = 0;
    uint32_t Current() const { return ring >= 0 && ring < static_cast<int32_t>(names.size()) ? names[ring] : 0; }
  };
  // Generates one name and fills it with every element of data.
  void CreateObject(sGPUNames& gpu, bool element, const void* data);
  // Re-sends the active elements when dirty.
  void UploadObject(sGPUNames& gpu, bool element, const void* data);
  // Deletes the names; the caller books the memory off.
  void ReleaseObject(sGPUNames& gpu, bool element);

  cXKernel* m_kernel = nullptr;
  int32_t m_elementCount = 0;
  int32_t m_uploadCount = -1;
  int32_t m_elementSize = 0;
  int32_t m_lockCount = 0;
  cXCriticalSection m_lock{LOCK_RANK_BUFFER, "buffer"};  // after the device lock and the list lock
  int32_t m_lockMode = BUFFER_UNLOCKED;
  int32_t m_flags = 0;
  int32_t m_pendingUpload = 0;
  cSemaphore m_uploadDone;
  uint8_t m_dirty = 0;
  int32_t m_drawableCount = 0;
};

template <typename T>
class cBuffer : public cBaseBuffer {
 public:
  cBuffer(cXKernel* kernel, int32_t count, int32_t flags)
      : cBaseBuffer(kernel, count < 0 ? 0 : count, sizeof(T), flags) {
    Allocate(m_elementCount);
  }

  void* Lock(int32_t mode) final {
    cXScopedLock guard(m_lock);
    return LockArray(mode, m_data.get());
  }
  // Lock with the element type.
  T* LockElements(int32_t mode) { return static_cast<T*>(Lock(mode)); }
  void Unlock() final { UnlockArray(); }

  bool Resize(int32_t count) final {
    cXScopedLock device(DeviceLockWhenOnGPU());
    cXScopedLock guard(m_lock);
    if (count == m_elementCount) return true;
    if (!CanResizeTo(count)) return false;
    if (HasGPU()) ReleaseGPU();
    std::unique_ptr<T[]> grown = count > 0 ? std::make_unique<T[]>(count) : nullptr;
    const int32_t kept = count < m_elementCount ? count : m_elementCount;
    if (kept > 0) std::memcpy(static_cast<void*>(grown.get()), m_data.get(), sizeof(T) * kept);
    m_data = std::move(grown);
    m_elementCount = count;
    return true;
  }

  // Replaces the CPU array by count zeroed elements. The element count
  // follows, and a GPU object of the old size is released.
  void Allocate(int32_t count) {
    cXScopedLock device(DeviceLockWhenOnGPU());
    cXScopedLock guard(m_lock);
    if (count < 0) count = 0;
    if (HasGPU() && count != m_elementCount) ReleaseGPU();
    m_data = count > 0 ? std::make_unique<T[]>(count) : nullptr;
    m_elementCount = count;
  }

 protected:
  T* Data() const { return m_data.get(); }

  std::unique_ptr<T[]> m_data;
};

}  // namespace zqv
