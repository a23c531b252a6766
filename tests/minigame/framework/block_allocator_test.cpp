#include "minigame/framework/util/block_allocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zqv::util::BlockAllocated;
using zqv::util::BlockAllocator;

TEST(BlockAllocator, SizeClassMapServesEachRequestFromTheSmallestFittingBlock) {
  BlockAllocator allocator;
  ASSERT_TRUE(BlockAllocator::sizeMapBuilt);
  struct Case {
    int32_t request;
    int32_t blockSize;
  };
  const Case cases[] = {{1, 8},   {8, 8},   {9, 16},    {40, 40},   {41, 48},
                        {48, 48}, {49, 64}, {512, 512}, {513, 640}, {640, 640}};
  for (const Case& c : cases) {
    EXPECT_EQ(BlockAllocator::blockSizes[BlockAllocator::sizeClassOf[c.request]], c.blockSize)
        << "request of " << c.request << " bytes";
  }
  EXPECT_EQ(BlockAllocator::sizeClassOf[1], 0);
  EXPECT_EQ(BlockAllocator::sizeClassOf[640], 18);
}

TEST(BlockAllocator, OneChunkServes2048EightByteBlocksInAddressOrder) {
  BlockAllocator allocator;
  EXPECT_EQ(allocator.chunkSpace, 128);
  EXPECT_EQ(allocator.chunkCount, 0);
  char* first = static_cast<char*>(allocator.allocate(8));
  ASSERT_EQ(allocator.chunkCount, 1);
  EXPECT_EQ(first, allocator.chunks[0].memory);
  EXPECT_EQ(allocator.chunks[0].blockSize, 8);
  for (int i = 1; i < 2048; ++i) {
    char* block = static_cast<char*>(allocator.allocate(8));
    ASSERT_EQ(block, first + 8 * i);
  }
  EXPECT_EQ(allocator.chunkCount, 1) << "2048 blocks fit one chunk";
  allocator.allocate(5);
  EXPECT_EQ(allocator.chunkCount, 2) << "the 2049th block takes a second chunk";
}

TEST(BlockAllocator, ReleasedBlocksComeBackLastInFirstOut) {
  BlockAllocator allocator;
  void* a = allocator.allocate(41);
  void* b = allocator.allocate(48);
  EXPECT_EQ(allocator.chunks[0].blockSize, 48);
  allocator.release(a, 41);
  allocator.release(b, 48);
  EXPECT_EQ(allocator.allocate(45), b);
  EXPECT_EQ(allocator.allocate(42), a);
}

TEST(BlockAllocator, ChunkArrayGrowsBy128AndKeepsItsRecords) {
  BlockAllocator allocator;
  for (int i = 0; i < 128; ++i) allocator.allocateChunk(i % BlockAllocator::kSizeClassCount);
  EXPECT_EQ(allocator.chunkSpace, 128);
  const std::vector<BlockAllocator::Chunk> before(allocator.chunks, allocator.chunks + 128);
  allocator.allocateChunk(3);
  EXPECT_EQ(allocator.chunkSpace, 256);
  EXPECT_EQ(allocator.chunkCount, 129);
  for (int i = 0; i < 128; ++i) {
    EXPECT_EQ(allocator.chunks[i].memory, before[i].memory) << "record " << i;
    EXPECT_EQ(allocator.chunks[i].blockSize, before[i].blockSize) << "record " << i;
  }
  EXPECT_EQ(allocator.chunks[128].blockSize, 32);
  EXPECT_EQ(allocator.chunks[129].memory, nullptr) << "new records start zeroed";
}

TEST(BlockAllocator, FillFreedCoversTheWholeBlock) {
  BlockAllocator allocator;
  auto* block = static_cast<unsigned char*>(allocator.allocate(20));
  BlockAllocator::fillFreed(block, BlockAllocator::sizeClassOf[20]);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(block[i], 0xFD);
}

struct Small : BlockAllocated {
  char bytes[100];
};
struct Large : BlockAllocated {
  char bytes[1000];
};

bool insideAnyChunk(const BlockAllocator& allocator, const void* p) {
  for (int32_t i = 0; i < allocator.chunkCount; ++i) {
    const char* memory = allocator.chunks[i].memory;
    if (p >= memory && p < memory + BlockAllocator::kChunkSize) return true;
  }
  return false;
}

TEST(BlockAllocator, ClassesUpTo640BytesUseBlocksLargerOnesTheHeap) {
  BlockAllocator* process = BlockAllocator::instance();
  ASSERT_EQ(process, BlockAllocator::instance()) << "one instance per process";
  auto* small = new Small();
  EXPECT_TRUE(insideAnyChunk(*process, small));
  delete small;
  EXPECT_EQ(new Small(), small) << "the freed block is the next one handed out";
  delete small;

  const int32_t chunks = process->chunkCount;
  auto* large = new Large();
  large->bytes[999] = 1;  // AddressSanitizer checks the whole object is the heap's
  EXPECT_FALSE(insideAnyChunk(*process, large));
  EXPECT_EQ(process->chunkCount, chunks);
  delete large;  // back to the heap; a double or mismatched free would be reported
}

}  // namespace
