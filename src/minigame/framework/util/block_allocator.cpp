#include "minigame/framework/util/block_allocator.h"

#include <cstring>
#include <new>

namespace zqv::util {

// process-wide: the size map is the same for every allocator, built once.
uint8_t BlockAllocator::sizeClassOf[BlockAllocator::kMaxBlockSize + 1] = {};
bool BlockAllocator::sizeMapBuilt = false;

namespace {

// The process-wide instance.
BlockAllocator* g_instance = nullptr;

// Destroys the process-wide instance at exit, once, and clears its pointer.
struct InstanceKeeper {
  ~InstanceKeeper() {
    BlockAllocator* allocator = g_instance;
    g_instance = nullptr;
    delete allocator;
  }
};

}  // namespace

BlockAllocator::BlockAllocator() {
  chunkSpace = kChunkSpaceStep;
  chunkCount = 0;
  chunks = new Chunk[static_cast<size_t>(chunkSpace)]();
  buildSizeMap();
}

BlockAllocator::~BlockAllocator() {
  for (int32_t i = 0; i < chunkCount; ++i) ::operator delete(chunks[i].memory);
  delete[] chunks;
}

BlockAllocator* BlockAllocator::instance() {
  if (g_instance != nullptr) return g_instance;
  // Constructed before the allocator is stored, so destroyed after every
  // process-wide object that asked for the allocator in its constructor.
  static InstanceKeeper keeper;
  g_instance = new BlockAllocator();
  return g_instance;
}

void* BlockAllocator::allocateChunk(int32_t sizeClass) {
  if (chunkCount == chunkSpace) {
    Chunk* old = chunks;
    chunkSpace += kChunkSpaceStep;
    chunks = new Chunk[static_cast<size_t>(chunkSpace)]();
    std::memcpy(chunks, old, static_cast<size_t>(chunkCount) * sizeof(Chunk));
    delete[] old;
  }
  Chunk& chunk = chunks[chunkCount];
  const int32_t blockSize = blockSizes[sizeClass];
  chunk.memory = static_cast<char*>(::operator new(static_cast<size_t>(kChunkSize)));
  chunk.blockSize = blockSize;
  const int32_t blockCount = kChunkSize / blockSize;
  for (int32_t i = 0; i < blockCount - 1; ++i) {
    auto* block = reinterpret_cast<FreeBlock*>(chunk.memory + static_cast<ptrdiff_t>(blockSize) * i);
    block->next = reinterpret_cast<FreeBlock*>(chunk.memory + static_cast<ptrdiff_t>(blockSize) * (i + 1));
  }
  reinterpret_cast<FreeBlock*>(chunk.memory + static_cast<ptrdiff_t>(blockSize) * (blockCount - 1))->next = nullptr;
  freeLists[sizeClass] = reinterpret_cast<FreeBlock*>(chunk.memory + blockSize);
  ++chunkCount;
  return chunk.memory;
}

void BlockAllocator::buildSizeMap() {
  if (sizeMapBuilt) return;
  int32_t sizeClass = 0;
  sizeClassOf[0] = 0;
  for (int32_t size = 1; size <= kMaxBlockSize; ++size) {
    if (size > blockSizes[sizeClass]) ++sizeClass;
    sizeClassOf[size] = static_cast<uint8_t>(sizeClass);
  }
  sizeMapBuilt = true;
}

void BlockAllocator::fillFreed(void* block, int32_t sizeClass) {
  std::memset(block, 0xFD, static_cast<size_t>(blockSizes[sizeClass]));
}

void nullDelete(void*) {}

void* BlockAllocated::heapAllocate(std::size_t size) { return ::operator new(size); }

// Unsized: clang leaves sized deallocation off by default.
void BlockAllocated::heapRelease(void* block) { ::operator delete(block); }

}  // namespace zqv::util
