#include "gfx/index_buffer.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "gfx/draw_device.h"
#include "gfx/vertex_buffer.h"
#include "kernel/debug.h"

namespace zqv {

namespace {

constexpr unsigned int kVertexCacheSize = 24;

struct sIndexHashFNV {
  size_t operator()(unsigned int index) const {
    uint32_t hash = 2166136261u;
    for (int i = 0; i < 4; ++i) {
      hash ^= (index >> (8 * i)) & 0xFFu;
      hash *= 16777619u;
    }
    return hash;
  }
};

// The passes work on whole triangles whose indices name existing vertices;
// anything else would make the library read or write past the arrays.
bool IndicesFitVertices(const unsigned int* indices, int32_t count, int32_t vertexCount, const char* pass) {
  for (int32_t i = 0; i < count; ++i) {
    if (indices[i] >= static_cast<unsigned int>(vertexCount)) {
      XLog(LOG_ERROR, "cIndexBuffer", "%s skipped: index %u of %d vertices", pass, indices[i], vertexCount);
      return false;
    }
  }
  return true;
}

int32_t WholeTriangles(int32_t count) { return count - count % 3; }

// Runs a pass over the whole triangles (indices locked for writing) and the
// vertices (locked as asked) when both locks are given and every index
// names a vertex.
template <typename Pass>
void WithVertices(cIndexBuffer& indexBuffer, cVertexBuffer* vertexBuffer, int32_t vertexLock, const char* name,
                  Pass pass) {
  if (vertexBuffer == nullptr) return;
  const int32_t count = WholeTriangles(indexBuffer.GetActiveCount());
  const int32_t vertexCount = vertexBuffer->GetActiveCount();
  if (count <= 0 || vertexCount <= 0) return;
  unsigned int* indices = indexBuffer.LockElements(BUFFER_LOCK_READWRITE);
  if (indices == nullptr) return;
  GFXVertexBuffer* vertices = vertexBuffer->LockElements(vertexLock);
  if (vertices == nullptr) {
    indexBuffer.Unlock();
    return;
  }
  if (IndicesFitVertices(indices, count, vertexCount, name)) pass(indices, count, vertices, vertexCount);
  indexBuffer.Unlock();
  vertexBuffer->Unlock();
}

}  // namespace

cIndexBuffer::~cIndexBuffer() { ReleaseGPU(); }

void cIndexBuffer::CreateGPU() {
  if (m_elementCount < 1 || (m_flags & (FLAG_GPU | FLAG_CPU_ONLY)) != 0) return;
  CreateObject(m_gpu, true, Data());
  AddGPUMemory("IndexBuffer", false);
  m_flags = (m_flags & ~FLAG_RECORDED) | FLAG_GPU;
}

void cIndexBuffer::Upload() {
  if (!HasGPU() || m_dirty != 1) return;
  UploadObject(m_gpu, true, Data());
}

void cIndexBuffer::ReleaseGPU() {
  if (!HasGPU()) return;
  WaitPendingUpload();
  ReleaseObject(m_gpu, true);
  RemoveGPUMemory("IndexBuffer", false);
  m_flags &= ~FLAG_GPU;
  m_drawableCount = 0;
  m_bound = 0;
}

void cIndexBuffer::Bind(cShader*) {
  iDrawDevice& device = GetDrawDevice();
  cXScopedLock deviceLock(device.GetLock());
  {
    cXScopedLock guard(m_lock);
    CreateGPU();
    Upload();
  }
  m_bound = 1;
  if (HasGPU()) {
    // The draw applies it with the other queued states.
    if (m_gpu.Current() != 0)
      device.SetRenderState(iDrawDevice::kStateElementBuffer, static_cast<int32_t>(m_gpu.Current()));
  } else {
    device.UnsetRenderState(iDrawDevice::kStateElementBuffer, 0);
  }
}

void cIndexBuffer::Unbind() {
  iDrawDevice& device = GetDrawDevice();
  cXScopedLock deviceLock(device.GetLock());
  device.UnsetRenderState(iDrawDevice::kStateElementBuffer, 0);
}

void cIndexBuffer::OptimizeVertexCache() {
  const int32_t count = WholeTriangles(GetActiveCount());
  if (count <= 0) return;
  unsigned int* indices = LockElements(BUFFER_LOCK_READWRITE);
  if (indices == nullptr) return;
  const unsigned int vertexCount = *std::max_element(indices, indices + count) + 1;
  meshopt_optimizeVertexCacheFifo(indices, indices, count, vertexCount, kVertexCacheSize);
  Unlock();
}

void cIndexBuffer::OptimizeOverdraw(cVertexBuffer* vertexBuffer) {
  WithVertices(*this, vertexBuffer, BUFFER_LOCK_READ, "OptimizeOverdraw",
               [](unsigned int* indices, int32_t count, GFXVertexBuffer* vertices, int32_t vertexCount) {
                 meshopt_optimizeOverdraw(indices, indices, count, &vertices->x, vertexCount, sizeof(GFXVertexBuffer),
                                          1.05f);
               });
}

void cIndexBuffer::OptimizeVertexFetch(cVertexBuffer* vertexBuffer) {
  WithVertices(*this, vertexBuffer, BUFFER_LOCK_READWRITE, "OptimizeVertexFetch",
               [](unsigned int* indices, int32_t count, GFXVertexBuffer* vertices, int32_t vertexCount) {
                 meshopt_optimizeVertexFetch(vertices, indices, count, vertices, vertexCount, sizeof(GFXVertexBuffer));
               });
}

int32_t cIndexBuffer::CountCacheMisses() {
  cXScopedLock guard(m_lock);
  const unsigned int* indices = Data();
  const int32_t count = GetActiveCount();
  std::deque<unsigned int> fifo;
  std::unordered_set<unsigned int, sIndexHashFNV> cached;
  int32_t misses = 0;
  for (int32_t i = 0; i < count && indices != nullptr; ++i) {
    const unsigned int index = indices[i];
    if (cached.count(index) != 0) continue;
    ++misses;
    if (fifo.size() >= kVertexCacheSize) {
      cached.erase(fifo.front());
      fifo.pop_front();
    }
    fifo.push_back(index);
    cached.insert(index);
  }
  return misses;
}

}  // namespace zqv
