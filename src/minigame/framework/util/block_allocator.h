// The small-object allocator of the minigame framework: 16 KB chunks cut into
// equal blocks, one free list per block size. Functor implementations,
// connections and (later) state-machine states take their memory here, so an
// allocation or a release is a couple of pointer moves.
//
// One process-wide instance, made by the first instance() call and destroyed
// exactly once at exit. A process-wide object that may still hand blocks back
// while the process exits calls instance() in its own constructor: it is then
// constructed after the allocator's keeper and destroyed before it.
// No lock: the minigame runs on one thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zqv::util {

class BlockAllocator {
 public:
  static constexpr int32_t kChunkSize = 16384;
  static constexpr int32_t kMaxBlockSize = 640;
  static constexpr int32_t kSizeClassCount = 19;
  static constexpr int32_t kChunkSpaceStep = 128;

  // Block size in bytes of each size class.
  static constexpr int32_t blockSizes[kSizeClassCount] = {8,   16,  24,  32,  40,  48,  64,  80,  96, 128,
                                                          160, 192, 224, 256, 320, 384, 448, 512, 640};
  // Smallest size class serving a request of s bytes (1 to 640); entry 0 is
  // never read. Filled once, by the first constructor, behind sizeMapBuilt;
  // process-wide, as it is the same for every allocator.
  static uint8_t sizeClassOf[kMaxBlockSize + 1];
  static bool sizeMapBuilt;

  struct Chunk {
    char* memory;       // kChunkSize bytes from the general heap
    int32_t blockSize;  // the size it is cut into
  };
  // A free block's first word links the next free block of its class.
  struct FreeBlock {
    FreeBlock* next;
  };

  BlockAllocator();
  // Frees every chunk: blocks still handed out become invalid.
  ~BlockAllocator();
  BlockAllocator(const BlockAllocator&) = delete;
  BlockAllocator& operator=(const BlockAllocator&) = delete;

  static BlockAllocator* instance();

  // size is 1 to kMaxBlockSize.
  void* allocate(int32_t size) {
    const int32_t sizeClass = sizeClassOf[size];
    FreeBlock* block = freeLists[sizeClass];
    if (block == nullptr) return allocateChunk(sizeClass);
    freeLists[sizeClass] = block->next;
    return block;
  }
  // size is the one the block was allocated with.
  void release(void* block, int32_t size) {
    const int32_t sizeClass = sizeClassOf[size];
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = freeLists[sizeClass];
    freeLists[sizeClass] = freed;
  }

  // Takes a new chunk for the class, links its blocks and hands out the first.
  void* allocateChunk(int32_t sizeClass);
  static void buildSizeMap();
  // Debugging aid: fills a block with 0xFD over its class's size.
  static void fillFreed(void* block, int32_t sizeClass);

  Chunk* chunks = nullptr;
  int32_t chunkCount = 0;
  int32_t chunkSpace = 0;
  FreeBlock* freeLists[kSizeClassCount] = {};
};

// Base of the classes whose objects live in allocator blocks: class-scope
// new and delete over the class's size class. The size is a constant of each
// class, so the choice below folds per class; a class larger than the largest
// block (a composite state with many inline channel sets) takes the general
// heap and returns there. Blocks are 8-byte aligned.
class BlockAllocated {
 public:
  static void* operator new(std::size_t size) {
    if (size > static_cast<std::size_t>(BlockAllocator::kMaxBlockSize)) return heapAllocate(size);
    return BlockAllocator::instance()->allocate(static_cast<int32_t>(size));
  }
  static void operator delete(void* block, std::size_t size) {
    if (block == nullptr) return;
    if (size > static_cast<std::size_t>(BlockAllocator::kMaxBlockSize)) {
      heapRelease(block);
      return;
    }
    BlockAllocator::instance()->release(block, static_cast<int32_t>(size));
  }

 private:
  // The general heap's pair for the large classes, out of line: inlined,
  // the compiler would pair the heap's delete with this class's new and
  // warn of a mismatch that is not there.
  static void* heapAllocate(std::size_t size);
  static void heapRelease(void* block);
};

// The "global form" of a block's deletion: blocks never go to the general
// heap, so it does nothing.
void nullDelete(void* block);

}  // namespace zqv::util
