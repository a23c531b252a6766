#include "gfx/buffer.h"

#include <algorithm>

#include "gfx/draw_device.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"

namespace zqv {

std::list<cBaseBuffer*>& cBaseBuffer::allBuffers() {
  static std::list<cBaseBuffer*> buffers;
  return buffers;
}

cXCriticalSection& cBaseBuffer::allBuffersLock() {
  static cXCriticalSection lock(LOCK_RANK_BUFFER_LIST, "buffer list");
  return lock;
}

cBaseBuffer::cBaseBuffer(cXKernel* kernel, int32_t count, int32_t elementSize, int32_t flags)
    : m_kernel(kernel),
      m_elementCount(count),
      m_elementSize(elementSize),
      m_flags((flags & ~(FLAG_GPU | FLAG_BUFFER)) | FLAG_BUFFER) {
  cXScopedLock guard(allBuffersLock());
  allBuffers().push_back(this);
}

cBaseBuffer::~cBaseBuffer() {
  cXScopedLock guard(allBuffersLock());
  allBuffers().remove(this);
}

void* cBaseBuffer::Lock(int32_t) { return nullptr; }

void cBaseBuffer::Bind(cShader*) {
  cXScopedLock deviceLock(GetDrawDevice().GetLock());
  cXScopedLock guard(m_lock);
  CreateGPU();
  Upload();
}

cXCriticalSection* cBaseBuffer::DeviceLockWhenOnGPU() {
  {
    cXScopedLock guard(m_lock);
    if (!HasGPU()) return nullptr;
  }
  return &GetDrawDevice().GetLock();
}

int32_t cBaseBuffer::GetActiveCount() const {
  if (m_uploadCount < 0) return m_elementCount;
  return std::min(m_uploadCount, m_elementCount);
}

void cBaseBuffer::PendingUploadDone() { m_uploadDone.Signal(); }

void cBaseBuffer::WaitPendingUpload() {
  if (m_pendingUpload == 1) {
    m_uploadDone.Wait();
    m_pendingUpload = 0;
  }
}

void* cBaseBuffer::LockArray(int32_t mode, void* data) {
  // A buffer without elements grants nothing: a caller seeing null must not
  // unlock, so counting such a lock would leave the buffer locked for good.
  if (data == nullptr || mode < BUFFER_LOCK_READ || mode > BUFFER_LOCK_READWRITE) return nullptr;
  const bool shareRead = m_lockMode == BUFFER_LOCK_READ && mode == BUFFER_LOCK_READ;
  if (m_lockMode != BUFFER_UNLOCKED && !shareRead) return nullptr;
  ++m_lockCount;
  m_lockMode = mode;
  return data;
}

void cBaseBuffer::UnlockArray() {
  cXScopedLock guard(m_lock);
  if (m_lockMode == BUFFER_UNLOCKED) return;
  // Before the GPU object exists creation uploads everything anyway.
  if (HasGPU() && (m_lockMode == BUFFER_LOCK_WRITE || m_lockMode == BUFFER_LOCK_READWRITE)) m_dirty = 1;
  if (--m_lockCount <= 0) {
    m_lockCount = 0;
    m_lockMode = BUFFER_UNLOCKED;
  }
}

bool cBaseBuffer::CanResizeTo(int32_t count) const {
  if (count < 0 || count >= kMaxElements) return false;
  if (m_lockMode != BUFFER_UNLOCKED) {
    XLog(LOG_ERROR, "cBaseBuffer", "Resize refused while locked [%d -> %d]", m_elementCount, count);
    return false;
  }
  return true;
}

namespace {

std::string BufferMemoryName(const char* prefix, const void* buffer, bool isSigned) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(buffer);
  if (isSigned) return prefix + std::to_string(static_cast<intptr_t>(address));
  return prefix + std::to_string(address);
}

}  // namespace

void cBaseBuffer::AddGPUMemory(const char* prefix, bool isSigned) {
  cXDebug* debug = m_kernel != nullptr ? m_kernel->GetDebug() : nullptr;
  if (debug != nullptr) debug->AddMemory(m_elementCount * m_elementSize, BufferMemoryName(prefix, this, isSigned));
}

void cBaseBuffer::RemoveGPUMemory(const char* prefix, bool isSigned) {
  cXDebug* debug = m_kernel != nullptr ? m_kernel->GetDebug() : nullptr;
  if (debug != nullptr) debug->RemoveMemory(m_elementCount * m_elementSize, BufferMemoryName(prefix, this, isSigned));
}

}  // namespace zqv
