// The road band's cross-section generator and the world's small helpers.
#include "minigame/world/world_helpers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "minigame/render/noise_hash.h"
#include "minigame/world/jzvrender.h"
#include "model/mesh.h"

namespace zqv {

namespace {

// The band's depth tables by row rule: edge rows 0 to 4, middle rows 5 to
// 32, far rows 33 on.
constexpr float kEdgeDepths[5] = {0, 5, 10, 15, 16};
constexpr float kMiddleDepths[36] = {0,     0.8f,  1.0f,  1.6f,  2.2f,  2.8f,  3.5f,  4.1f,  4.3f,
                                     4.5f,  5.0f,  5.5f,  6.0f,  6.5f,  7.0f,  7.5f,  8.0f,  8.5f,
                                     9.0f,  9.25f, 9.5f,  10.0f, 10.5f, 11.0f, 11.5f, 12.0f, 12.5f,
                                     13.0f, 13.5f, 14.0f, 14.5f, 15.0f, 15.0f, 15.0f, 15.0f, 15.0f};
constexpr float kMiddleBumps[37] = {1, 1, 0, 0, 0.75f, 0.75f, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                    1, 1, 1, 1, 1,     1,     1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr float kFarDepths[8] = {0, 1, 6, 11, 16, 17, 18, 19};

// A row past a table reads its last entry.
template <size_t N>
float tableAt(const float (&table)[N], int32_t k) {
  if (k < 0) return table[0];
  return table[static_cast<size_t>(k) < N ? static_cast<size_t>(k) : N - 1];
}

float foldedWeight(float depth) {
  float w = 1.0f - depth * 0.0625f;
  if (w > 1.0f) w = 2.0f - w;
  return w;
}

}  // namespace

// Copies a mesh's vertices and indices under read locks; false when a
// buffer cannot be locked (it is being written elsewhere).
bool copyMeshData(cMesh* mesh, std::vector<GFXVertexBuffer>& vertices, std::vector<uint32_t>& indices) {
  cVertexBuffer* vb = mesh->GetVertexBuffer();
  cIndexBuffer* ib = mesh->GetIndexBuffer();
  vertices.clear();
  indices.clear();
  if (vb == nullptr || ib == nullptr) return false;
  const auto* v = static_cast<const GFXVertexBuffer*>(vb->Lock(BUFFER_LOCK_READ));
  const auto* i = static_cast<const uint32_t*>(ib->Lock(BUFFER_LOCK_READ));
  const bool ok = v != nullptr && i != nullptr;
  if (ok) {
    vertices.assign(v, v + vb->GetActiveCount());
    indices.assign(i, i + ib->GetActiveCount());
  }
  if (v != nullptr) vb->Unlock();
  if (i != nullptr) ib->Unlock();
  return ok;
}

// A new draw buffer over new buffers holding the given data.
cDrawBuffer* makeDrawBuffer(const std::vector<GFXVertexBuffer>& vertices, const std::vector<uint32_t>& indices) {
  cXKernel* kernel = GetKernel();
  auto* vb = new cVertexBuffer(kernel, static_cast<int32_t>(vertices.size()), 2);
  auto* ib = new cIndexBuffer(kernel, static_cast<int32_t>(indices.size()), 2);
  if (!vertices.empty()) {
    if (auto* out = static_cast<GFXVertexBuffer*>(vb->Lock(BUFFER_LOCK_WRITE))) {
      std::memcpy(out, vertices.data(), vertices.size() * sizeof(GFXVertexBuffer));
      vb->Unlock();
    }
  }
  if (!indices.empty()) {
    if (auto* out = static_cast<uint32_t*>(ib->Lock(BUFFER_LOCK_WRITE))) {
      std::memcpy(out, indices.data(), indices.size() * sizeof(uint32_t));
      ib->Unlock();
    }
  }
  return new cDrawBuffer(kernel, vb, ib);
}

void deleteDrawBuffer(cDrawBuffer* drawBuffer) {
  if (drawBuffer == nullptr) return;
  delete drawBuffer->GetVertexBuffer();
  delete drawBuffer->GetIndexBuffer();
  delete drawBuffer;
}

float terrainJitter(uint32_t key) { return (static_cast<float>(noiseHash(key) % 200) / 100.0f - 1.0f) * 0.1f; }

void terrainVertexCallback(GFXVertexBuffer* vertex, float columns, float rows, const VECTOR3& point,
                           const VECTOR3& scale, const TerrainBand& band) {
  // The band's parameters, set by each call: the offset pair, the base
  // depth and the row index offset.
  struct {
    float bandOffsetX = 0;
    float bandOffsetY = 0;
    float bandBaseDepth = 0;
    int32_t bandRowOffset = 0;
  } v;
  const float px = point.x;
  const float py = point.y;
  const float r = point.z;
  const auto row = static_cast<int32_t>(std::floor(r));
  enum { EDGE, MIDDLE, FAR } rule;
  if (row <= 4) {
    v.bandBaseDepth = -16.0f;
    v.bandRowOffset = 0;
    rule = EDGE;
  } else if (row <= 32) {
    v.bandBaseDepth = 0.0f;
    v.bandRowOffset = -4;
    rule = MIDDLE;
  } else {
    v.bandBaseDepth = 15.0f;
    v.bandRowOffset = -33;
    rule = FAR;
  }
  const int32_t k = row + v.bandRowOffset;
  float x = px + v.bandOffsetX;
  float y = 0;
  float z = 0;
  float tv = 0;
  bool jittered = false;
  switch (rule) {
    case EDGE:
      z = tableAt(kEdgeDepths, k) + v.bandBaseDepth;
      y = py + v.bandOffsetY + 0.15f;
      jittered = k >= 1 && k <= 3;
      tv = std::fabs(foldedWeight(tableAt(kEdgeDepths, k))) / 3.0f + 2.0f / 3.0f;
      break;
    case MIDDLE:
      z = tableAt(kMiddleDepths, k) + v.bandBaseDepth;
      y = py + tableAt(kMiddleBumps, k) * 0.15f + v.bandOffsetY;
      jittered = k == 1 || k == 4 || k == 5 || (k >= 8 && k <= 30);
      tv = 1.0f - (std::fmin(1.0f, tableAt(kMiddleDepths, k) / 15.0f) / 3.0f + 1.0f / 3.0f);
      break;
    case FAR:
      z = tableAt(kFarDepths, k) + v.bandBaseDepth;
      y = py + v.bandOffsetY + 0.15f - (k == 4 ? 4.0f : 0.0f);
      jittered = k >= 1 && k <= 3;
      tv = std::fabs(foldedWeight(tableAt(kFarDepths, k))) / 3.0f;
      break;
  }
  if (jittered && std::fmod(x, 30.0f) != 0.0f) {
    const int32_t key = static_cast<int32_t>(z) + 10 * static_cast<int32_t>(static_cast<float>(band.jitterSeed) + x);
    const auto base = static_cast<uint32_t>(key);
    x += terrainJitter(base);
    z += terrainJitter(base + 333u);
    if (rule == MIDDLE) y += terrainJitter(base + 543u);
  }
  if (rule == EDGE) {
    if (band.mode == 6 && z < -15.0f) z -= 5.0f;
    if (band.mode == 7 && z < -15.0f) {
      z -= 10.0f;
      y -= 2.5f;
    }
  }
  vertex->x = scale.x * x + band.startX;
  vertex->y = scale.y * y;
  vertex->z = scale.z * z;
  vertex->nx = 0;
  vertex->ny = 1;
  vertex->nz = 0;
  vertex->r = vertex->g = vertex->b = vertex->a = 1.0f;
  vertex->u = x / 30.0f;
  vertex->v = tv;
  vertex->u2 = px / (columns - 1.0f);
  vertex->v2 = r / (rows - 1.0f);
}

void displaceMidpoints(int32_t a, int32_t b, float amplitude, float decay, qvector<VECTOR3>& points) {
  int32_t e = (a + b) / 2;
  while (e != a && e != b) {
    const float rx = static_cast<float>(NextRandom() % 10000) / 10000.0f - 0.5f;
    const float ry = static_cast<float>(NextRandom() % 10000) / 10000.0f - 0.5f;
    const float rz = static_cast<float>(NextRandom() % 10000) / 10000.0f - 0.5f;
    const VECTOR3 from = points[a];
    const VECTOR3 to = points[b];
    points[e] = {(from.x + to.x) * 0.5f + rx * amplitude, (from.y + to.y) * 0.5f + ry * amplitude,
                 (from.z + to.z) * 0.5f + rz * amplitude};
    amplitude *= decay;
    displaceMidpoints(a, e, amplitude, decay, points);
    a = e;
    e = (e + b) / 2;
  }
}

uint32_t seededRandom(uint32_t& state, int32_t n) {
  state = noiseHash(state);
  const uint32_t result = state >> 4;
  if (n == 0 || n == -1) return result;
  return result % static_cast<uint32_t>(n);
}

void normalizeRotationRows(MATRIX4& matrix) {
  for (int32_t row = 0; row < 3; ++row) {
    float* m = &matrix.m[row * 4];
    const float squared = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    if (squared <= 1e-30f) continue;
    const float length = std::sqrt(squared);
    for (int32_t c = 0; c < 3; ++c) m[c] /= length;
  }
}

bool compareItemDepth(const VECTOR3& a, const VECTOR3& b) { return a.z > b.z; }
bool compareInts(int32_t a, int32_t b) { return a > b; }

std::vector<std::string> makeNumberedNames(const std::string& base, int32_t n) {
  if (n == 0) return {base};
  std::vector<std::string> names;
  for (int32_t i = 1; i <= n; ++i) {
    char text[255];
    std::snprintf(text, sizeof(text), "%s%02d", base.c_str(), i);
    names.emplace_back(text);
  }
  return names;
}

bool isInNearWindow(const VECTOR3& eye, const VECTOR3& centre, float low, float high) {
  const float d = centre.x - eye.x;
  return low < d && d <= high;
}

bool overlapsNearWindow(const VECTOR3& eye, const VECTOR3& boxMin, const VECTOR3& boxMax, float low, float high) {
  const float d0 = boxMin.x - eye.x;
  const float d1 = boxMax.x - eye.x;
  auto inside = [](float value, float from, float to) { return from < value && value <= to; };
  return inside(d0, low, high) || inside(d1, low, high) || inside(low, d0, d1) || inside(high, d0, d1);
}

}  // namespace zqv
