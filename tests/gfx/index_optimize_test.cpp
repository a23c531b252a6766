#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"

using namespace zqv;

namespace {

void Fill(cIndexBuffer& buffer, const std::vector<unsigned int>& indices) {
  ASSERT_TRUE(buffer.Resize(static_cast<int32_t>(indices.size())));
  unsigned int* data = buffer.LockElements(BUFFER_LOCK_WRITE);
  ASSERT_NE(data, nullptr);
  std::copy(indices.begin(), indices.end(), data);
  buffer.Unlock();
}

std::vector<unsigned int> Read(cIndexBuffer& buffer) {
  const unsigned int* data = buffer.LockElements(BUFFER_LOCK_READ);
  std::vector<unsigned int> out(data, data + buffer.GetElementCount());
  buffer.Unlock();
  return out;
}

// Triangles as rotation-independent keys, sorted: the same set of faces with
// the same winding whatever order the passes put them in.
std::vector<std::array<unsigned int, 3>> Faces(const std::vector<unsigned int>& indices) {
  std::vector<std::array<unsigned int, 3>> faces;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    std::array<unsigned int, 3> f{indices[i], indices[i + 1], indices[i + 2]};
    std::rotate(f.begin(), std::min_element(f.begin(), f.end()), f.end());
    faces.push_back(f);
  }
  std::sort(faces.begin(), faces.end());
  return faces;
}

// A size x size grid of quads, its triangles shuffled so that the cache order is poor.
struct Grid {
  explicit Grid(int size) : vertices(nullptr, (size + 1) * (size + 1), 0), indices(nullptr, 0, 0) {
    GFXVertexBuffer* v = vertices.LockElements(BUFFER_LOCK_WRITE);
    for (int y = 0; y <= size; ++y) {
      for (int x = 0; x <= size; ++x) {
        GFXVertexBuffer& vertex = v[y * (size + 1) + x];
        vertex.x = static_cast<float>(x);
        vertex.y = static_cast<float>(y);
        vertex.u = static_cast<float>(y * (size + 1) + x);  // identifies the vertex after a move
      }
    }
    vertices.Unlock();
    std::vector<std::array<unsigned int, 3>> faces;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const unsigned int a = y * (size + 1) + x, b = a + 1, c = a + size + 1, d = c + 1;
        faces.push_back({a, b, c});
        faces.push_back({b, d, c});
      }
    }
    std::shuffle(faces.begin(), faces.end(), std::mt19937(7));
    std::vector<unsigned int> list;
    for (const auto& f : faces) list.insert(list.end(), f.begin(), f.end());
    Fill(indices, list);
  }
  cVertexBuffer vertices;
  cIndexBuffer indices;
};

TEST(CacheMisses, HandMadeLists) {
  struct Case {
    std::vector<unsigned int> indices;
    int32_t misses;
  };
  std::vector<unsigned int> distinct(25);
  for (unsigned int i = 0; i < 25; ++i) distinct[i] = i;
  std::vector<unsigned int> evicted = distinct;
  evicted.push_back(0);  // pushed out by the 25th
  std::vector<unsigned int> kept = distinct;
  kept.push_back(1);  // still among the last 24
  const Case cases[] = {
      {{0, 1, 2, 0, 1, 2}, 3}, {{0, 1, 2, 2, 1, 3}, 4}, {evicted, 26}, {kept, 25}, {{7}, 1},
  };
  for (const Case& c : cases) {
    cIndexBuffer buffer(nullptr, 0, 0);
    Fill(buffer, c.indices);
    EXPECT_EQ(buffer.CountCacheMisses(), c.misses) << "list of " << c.indices.size();
  }
  cIndexBuffer empty(nullptr, 0, 0);
  EXPECT_EQ(empty.CountCacheMisses(), 0);
}

TEST(CacheMisses, CountOnlyTheActiveIndices) {
  cIndexBuffer buffer(nullptr, 0, 0);
  Fill(buffer, {0, 1, 2, 3, 4, 5});
  buffer.SetUploadCount(3);
  EXPECT_EQ(buffer.CountCacheMisses(), 3);
}

TEST(IndexOptimize, VertexCacheKeepsTheFacesAndCutsMisses) {
  Grid grid(12);
  const std::vector<unsigned int> before = Read(grid.indices);
  const int32_t missesBefore = grid.indices.CountCacheMisses();
  grid.indices.OptimizeVertexCache();
  const std::vector<unsigned int> after = Read(grid.indices);
  EXPECT_EQ(Faces(after), Faces(before));
  EXPECT_LT(grid.indices.CountCacheMisses(), missesBefore);
  EXPECT_EQ(grid.indices.GetLockMode(), 0);
}

TEST(IndexOptimize, OverdrawKeepsTheFaces) {
  Grid grid(6);
  const std::vector<unsigned int> before = Read(grid.indices);
  grid.indices.OptimizeVertexCache();
  grid.indices.OptimizeOverdraw(&grid.vertices);
  EXPECT_EQ(Faces(Read(grid.indices)), Faces(before));
  EXPECT_EQ(grid.indices.GetLockMode(), 0);
  EXPECT_EQ(grid.vertices.GetLockMode(), 0);
}

TEST(IndexOptimize, VertexFetchMovesUsedVerticesToTheFrontInFirstUseOrder) {
  cVertexBuffer vertices(nullptr, 8, 0);
  GFXVertexBuffer* v = vertices.LockElements(BUFFER_LOCK_WRITE);
  for (int i = 0; i < 8; ++i) v[i].x = static_cast<float>(i);
  vertices.Unlock();
  cIndexBuffer indices(nullptr, 0, 0);
  Fill(indices, {6, 2, 5, 5, 2, 3});

  indices.OptimizeVertexFetch(&vertices);
  EXPECT_EQ(Read(indices), (std::vector<unsigned int>{0, 1, 2, 2, 1, 3}));
  v = vertices.LockElements(BUFFER_LOCK_READ);
  EXPECT_EQ(v[0].x, 6.0f);
  EXPECT_EQ(v[1].x, 2.0f);
  EXPECT_EQ(v[2].x, 5.0f);
  EXPECT_EQ(v[3].x, 3.0f);
  vertices.Unlock();
  EXPECT_EQ(vertices.GetElementCount(), 8) << "the vertex buffer keeps its count";
}

TEST(IndexOptimize, TheThreePassesKeepTheMeshDrawingTheSamePositions) {
  Grid grid(8);
  auto positions = [&grid]() {
    const std::vector<unsigned int> list = Read(grid.indices);
    const GFXVertexBuffer* v = grid.vertices.LockElements(BUFFER_LOCK_READ);
    std::vector<std::array<float, 3>> corners;
    for (unsigned int i : list) corners.push_back({v[i].x, v[i].y, v[i].u});
    grid.vertices.Unlock();
    std::vector<std::array<std::array<float, 3>, 3>> faces;
    for (size_t i = 0; i < corners.size(); i += 3) {
      std::array<std::array<float, 3>, 3> f{corners[i], corners[i + 1], corners[i + 2]};
      std::rotate(f.begin(), std::min_element(f.begin(), f.end()), f.end());
      faces.push_back(f);
    }
    std::sort(faces.begin(), faces.end());
    return faces;
  };
  const auto before = positions();
  grid.indices.OptimizeVertexCache();
  grid.indices.OptimizeOverdraw(&grid.vertices);
  grid.indices.OptimizeVertexFetch(&grid.vertices);
  EXPECT_EQ(positions(), before);
}

TEST(IndexOptimize, LockedBuffersAreLeftAlone) {
  Grid grid(4);
  const std::vector<unsigned int> before = Read(grid.indices);

  ASSERT_NE(grid.indices.Lock(BUFFER_LOCK_READ), nullptr);
  grid.indices.OptimizeVertexCache();
  grid.indices.OptimizeOverdraw(&grid.vertices);
  grid.indices.OptimizeVertexFetch(&grid.vertices);
  EXPECT_EQ(grid.indices.GetLockCount(), 1);
  grid.indices.Unlock();
  EXPECT_EQ(Read(grid.indices), before);

  const GFXVertexBuffer* vertices = grid.vertices.LockElements(BUFFER_LOCK_WRITE);
  ASSERT_NE(vertices, nullptr);
  const GFXVertexBuffer first = vertices[0];
  grid.indices.OptimizeOverdraw(&grid.vertices);
  grid.indices.OptimizeVertexFetch(&grid.vertices);
  EXPECT_EQ(grid.indices.GetLockMode(), 0) << "the index buffer is not left locked";
  EXPECT_EQ(grid.vertices.GetLockCount(), 1);
  EXPECT_EQ(vertices[0].u, first.u);
  grid.vertices.Unlock();
  EXPECT_EQ(Read(grid.indices), before);
}

TEST(IndexOptimize, BadIndexListsAreLeftAlone) {
  // An index past the vertices, or a list that is not whole triangles, must
  // not reach the library, which would read past the arrays or abort.
  cVertexBuffer vertices(nullptr, 3, 0);
  cIndexBuffer indices(nullptr, 0, 0);
  Fill(indices, {0, 1, 9, 2, 1, 0});
  indices.OptimizeOverdraw(&vertices);
  indices.OptimizeVertexFetch(&vertices);
  EXPECT_EQ(Read(indices), (std::vector<unsigned int>{0, 1, 9, 2, 1, 0}));
  EXPECT_EQ(indices.GetLockMode(), 0);
  EXPECT_EQ(vertices.GetLockMode(), 0);

  Fill(indices, {2, 1, 0, 1, 2});  // a trailing partial triangle stays where it is
  indices.OptimizeVertexFetch(&vertices);
  const std::vector<unsigned int> after = Read(indices);
  EXPECT_EQ(std::vector<unsigned int>(after.begin(), after.begin() + 3), (std::vector<unsigned int>{0, 1, 2}));
  EXPECT_EQ(after[3], 1u);
  EXPECT_EQ(after[4], 2u);

  cIndexBuffer none(nullptr, 0, 0);
  none.OptimizeVertexCache();
  none.OptimizeOverdraw(&vertices);
  none.OptimizeVertexFetch(nullptr);
  EXPECT_EQ(none.GetElementCount(), 0);
}

}  // namespace
