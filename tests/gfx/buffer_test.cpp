#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "shaderc/uniform_names.h"

using namespace zqv;

namespace {

TEST(VertexRecord, LayoutIsSeventeenPackedFloats) {
  EXPECT_EQ(sizeof(GFXVertexBuffer), 68u);
  EXPECT_EQ(offsetof(GFXVertexBuffer, nx), 12u);
  EXPECT_EQ(offsetof(GFXVertexBuffer, r), 24u);
  EXPECT_EQ(offsetof(GFXVertexBuffer, u), 40u);
  EXPECT_EQ(offsetof(GFXVertexBuffer, u2), 48u);
  EXPECT_EQ(offsetof(GFXVertexBuffer, tx), 56u);
}

TEST(Buffer, ConstructionZeroesAndSetsTheBufferFlag) {
  cVertexBuffer vertices(nullptr, 3, 2);
  EXPECT_EQ(vertices.GetFlags(), 0x4) << "0x2 and 0x4 given both become 0x4";
  EXPECT_EQ(vertices.GetElementSize(), 68);
  EXPECT_EQ(vertices.GetUploadCount(), -1);
  EXPECT_EQ(vertices.GetVertexFormat(), 0x10004Eu);
  cIndexBuffer indices(nullptr, 4, 0x8 | 0x2);
  EXPECT_EQ(indices.GetFlags(), 0x8 | 0x4);
  EXPECT_EQ(indices.GetElementSize(), 4);
  EXPECT_EQ(indices.GetVertexFormat(), 0u);

  const GFXVertexBuffer* v = vertices.LockElements(BUFFER_LOCK_READ);
  ASSERT_NE(v, nullptr);
  const std::vector<char> zero(sizeof(GFXVertexBuffer) * 3, 0);
  EXPECT_EQ(std::memcmp(v, zero.data(), zero.size()), 0);
  vertices.Unlock();
  const unsigned int* i = indices.LockElements(BUFFER_LOCK_READ);
  ASSERT_NE(i, nullptr);
  EXPECT_TRUE(std::all_of(i, i + 4, [](unsigned int x) { return x == 0; }));
  indices.Unlock();
}

TEST(Buffer, LiveListFollowsConstructionAndDestruction) {
  const auto listed = [](const cBaseBuffer* buffer) {
    cXScopedLock guard(cBaseBuffer::allBuffersLock());
    const auto& all = cBaseBuffer::allBuffers();
    return std::find(all.begin(), all.end(), buffer) != all.end();
  };
  const cBaseBuffer* gone = nullptr;
  {
    cIndexBuffer indices(nullptr, 1, 0);
    gone = &indices;
    EXPECT_TRUE(listed(gone));
  }
  EXPECT_FALSE(listed(gone));
}

TEST(Buffer, ReadLocksShareAndWriteLocksExclude) {
  cIndexBuffer buffer(nullptr, 3, 0);
  void* first = buffer.Lock(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(buffer.Lock(1), first);
  EXPECT_EQ(buffer.GetLockCount(), 2);
  EXPECT_EQ(buffer.Lock(2), nullptr);
  buffer.Unlock();
  EXPECT_EQ(buffer.Lock(2), nullptr) << "one read lock is still open";
  buffer.Unlock();
  EXPECT_EQ(buffer.GetLockMode(), 0);

  for (int32_t mode : {2, 3}) {
    ASSERT_NE(buffer.Lock(mode), nullptr) << "mode " << mode;
    EXPECT_EQ(buffer.Lock(1), nullptr) << "mode " << mode;
    EXPECT_EQ(buffer.Lock(mode), nullptr) << "mode " << mode;
    EXPECT_EQ(buffer.GetLockCount(), 1);
    buffer.Unlock();
  }
  for (int32_t mode : {0, 4, -1}) {
    EXPECT_EQ(buffer.Lock(mode), nullptr) << "mode " << mode << " is no lock mode";
    EXPECT_EQ(buffer.GetLockCount(), 0) << "mode " << mode;
  }
  buffer.Unlock();  // without a lock: nothing changes
  EXPECT_EQ(buffer.GetLockCount(), 0);
  EXPECT_EQ(buffer.GetLockMode(), 0);
  EXPECT_FALSE(buffer.IsDirty()) << "writes before the GPU object exists do not mark dirty";
}

TEST(Buffer, EmptyBufferGrantsNoLockSoNothingStaysLocked) {
  cVertexBuffer empty(nullptr, 0, 0);
  EXPECT_EQ(empty.Lock(2), nullptr);
  EXPECT_EQ(empty.GetLockCount(), 0);
  EXPECT_EQ(empty.GetLockMode(), 0);
  EXPECT_TRUE(empty.Resize(10)) << "an empty buffer can still grow";
}

TEST(Buffer, ResizeKeepsThePrefixAndRefusesBadCounts) {
  cIndexBuffer buffer(nullptr, 4, 0);
  unsigned int* data = buffer.LockElements(2);
  ASSERT_NE(data, nullptr);
  for (unsigned int i = 0; i < 4; ++i) data[i] = 10 + i;
  buffer.Unlock();

  EXPECT_TRUE(buffer.Resize(4));
  EXPECT_TRUE(buffer.Resize(6));
  data = buffer.LockElements(1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::vector<unsigned int>(data, data + 4), (std::vector<unsigned int>{10, 11, 12, 13}));
  buffer.Unlock();
  EXPECT_TRUE(buffer.Resize(2));
  EXPECT_EQ(buffer.GetElementCount(), 2);

  EXPECT_TRUE(buffer.Resize(65564));
  EXPECT_FALSE(buffer.Resize(65565));
  EXPECT_FALSE(buffer.Resize(-1));
  EXPECT_EQ(buffer.GetElementCount(), 65564);

  ASSERT_NE(buffer.Lock(1), nullptr);
  EXPECT_FALSE(buffer.Resize(8)) << "the holder of a lock keeps a valid pointer";
  buffer.Unlock();
  EXPECT_TRUE(buffer.Resize(0));
  EXPECT_EQ(buffer.Lock(1), nullptr);
}

TEST(Buffer, ResizingAnEmptyVertexBufferGivesZeroedRecords) {
  cVertexBuffer buffer(nullptr, 0, 0);
  ASSERT_TRUE(buffer.Resize(10));
  const GFXVertexBuffer* v = buffer.LockElements(1);
  ASSERT_NE(v, nullptr);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(v[i].x + v[i].a + v[i].tz, 0.0f);
  buffer.Unlock();
}

TEST(Buffer, AllocateReplacesTheArrayAndTheCount) {
  cVertexBuffer buffer(nullptr, 2, 0);
  GFXVertexBuffer* v = buffer.LockElements(BUFFER_LOCK_WRITE);
  v[1].x = 5.0f;
  buffer.Unlock();
  buffer.Allocate(6);
  EXPECT_EQ(buffer.GetElementCount(), 6) << "the count must match the array that uploads read";
  v = buffer.LockElements(BUFFER_LOCK_READ);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v[1].x, 0.0f);
  buffer.Unlock();
  buffer.Allocate(0);
  EXPECT_EQ(buffer.GetElementCount(), 0);
  EXPECT_EQ(buffer.Lock(BUFFER_LOCK_READ), nullptr);
}

TEST(Buffer, PendingUploadIsWaitedForOnce) {
  cIndexBuffer buffer(nullptr, 1, 0);
  buffer.WaitPendingUpload();  // none pending: returns at once
  buffer.SetPendingUpload();
  std::thread uploader([&buffer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    buffer.PendingUploadDone();
  });
  buffer.WaitPendingUpload();
  uploader.join();
  buffer.WaitPendingUpload();  // cleared: does not wait again
  SUCCEED();
}

TEST(Buffer, ActiveCountIsClampedToTheElements) {
  cIndexBuffer buffer(nullptr, 10, 0);
  EXPECT_EQ(buffer.GetActiveCount(), 10);
  buffer.SetUploadCount(5);
  EXPECT_EQ(buffer.GetActiveCount(), 5);
  buffer.SetUploadCount(0);
  EXPECT_EQ(buffer.GetActiveCount(), 0);
  buffer.SetUploadCount(100);
  EXPECT_EQ(buffer.GetActiveCount(), 10);
}

TEST(UniformNames, BuiltinTable) {
  const char* expected[] = {"ModelViewProjectionMatrix",
                            "ModelViewMatrix",
                            "ModelMatrix",
                            "ProjectionMatrix",
                            "ViewMatrix",
                            "ViewProjectionMatrix",
                            "ModelInv",
                            "ViewInv",
                            "ViewProjectionInv",
                            "CameraPos",
                            "Texture0",
                            "Texture1",
                            "Texture2",
                            "Texture3",
                            "Texture4",
                            "Texture5",
                            "Texture6",
                            "Texture7",
                            "Time",
                            "TimePi",
                            "Opacity",
                            "StereoEye",
                            "SelectedEye",
                            "RenderSize",
                            "AtlasDimension",
                            "AtlasDelta",
                            "AtlasSize"};
  for (int32_t type = 0; type < 27; ++type) EXPECT_STREQ(GetUniformNameByType(type), expected[type]) << type;
  EXPECT_STREQ(GetUniformNameByType(27), "");
  EXPECT_STREQ(GetUniformNameByType(-1), "");
  EXPECT_STREQ(GetUniformNameByType(-2147483647 - 1), "");
}

}  // namespace
