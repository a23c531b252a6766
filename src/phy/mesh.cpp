#include "phy/mesh.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zqv::phy {

namespace mesh_detail {

// Arrays grow to the smallest power of two that holds the new count.
template <class T>
void GrowFor(std::vector<T>& v, size_t count) {
  if (count > v.capacity()) v.reserve(std::bit_ceil(count));
}

template <class T>
void Push(std::vector<T>& v, const T& value) {
  GrowFor(v, v.size() + 1);
  v.push_back(value);
}

bool Acceptable(const void* pointer, uint32_t count, uint32_t stride, uint32_t element) {
  return pointer != nullptr && count != 0 && stride != 0 && stride >= element;
}

const unsigned char* At(const void* pointer, uint32_t index, uint32_t stride) {
  return static_cast<const unsigned char*>(pointer) + static_cast<size_t>(index) * stride;
}

template <class T, size_t N, class Element>
void CopyStrided(std::vector<T>& out, const void* pointer, uint32_t count, uint32_t stride) {
  out.clear();
  GrowFor(out, count);
  for (uint32_t i = 0; i < count; ++i) {
    Element e[N];
    std::memcpy(e, At(pointer, i, stride), sizeof(e));
    T value;
    static_assert(sizeof(T) == sizeof(e));
    std::memcpy(&value, e, sizeof(e));
    out.push_back(value);
  }
}

// rand() over 0 to 32767 as a fraction from 0 to 1. The C library's range
// differs between platforms (here it reaches 2^31 - 1); the heights are meant
// for the 15-bit range, so only its low 15 bits are used.
double UnitRandom() { return (std::rand() & 0x7fff) / 32767.0; }

}  // namespace mesh_detail

using mesh_detail::Acceptable;
using mesh_detail::GrowFor;
using mesh_detail::Push;

// --- sources and copies ---

bool c_mesh::set_vertex_source(const void* pointer, uint32_t count, uint32_t stride) {
  if (!Acceptable(pointer, count, stride, 12)) return false;
  vertex_source = {pointer, count, stride};
  m_vertices_are_own = false;
  vertices.clear();
  return true;
}

bool c_mesh::set_triangle_source(const void* pointer, uint32_t count, uint32_t stride) {
  if (!Acceptable(pointer, count, stride, 12)) return false;
  triangle_source = {pointer, count, stride};
  m_triangles_are_own = false;
  triangles.clear();
  return true;
}

bool c_mesh::set_normal_source(const void* pointer, uint32_t count, uint32_t stride) {
  if (!Acceptable(pointer, count, stride, 12)) return false;
  normal_source = {pointer, count, stride};
  normals.clear();
  return true;
}

bool c_mesh::set_uv_source(const void* pointer, uint32_t count, uint32_t stride) {
  if (!Acceptable(pointer, count, stride, 8)) return false;
  uv_source = {pointer, count, stride};
  uvs.clear();
  return true;
}

bool c_mesh::set_vertices(const void* pointer, uint32_t count, uint32_t stride) {
  if (!Acceptable(pointer, count, stride, 12)) return false;
  mesh_detail::CopyStrided<VECTOR3, 3, float>(vertices, pointer, count, stride);
  vertex_source = {};
  m_vertices_are_own = false;
  return true;
}

bool c_mesh::set_triangles(const void* pointer, uint32_t count, uint32_t stride) {
  if (!Acceptable(pointer, count, stride, 12)) return false;
  mesh_detail::CopyStrided<c_index_triple, 3, uint32_t>(triangles, pointer, count, stride);
  triangle_source = {};
  m_triangles_are_own = false;
  return true;
}

bool c_mesh::set_triangles16(const void* pointer, uint32_t count, uint32_t stride) {
  if (!Acceptable(pointer, count, stride, 6)) return false;
  triangles.clear();
  GrowFor(triangles, count);
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t e[3];
    std::memcpy(e, mesh_detail::At(pointer, i, stride), sizeof(e));
    triangles.push_back({{e[0], e[1], e[2]}});
  }
  triangle_source = {};
  m_triangles_are_own = false;
  return true;
}

bool c_mesh::set_normals(const void* pointer, uint32_t count, uint32_t stride) {
  if (!Acceptable(pointer, count, stride, 12)) return false;
  mesh_detail::CopyStrided<VECTOR3, 3, float>(normals, pointer, count, stride);
  normal_source = {};
  return true;
}

bool c_mesh::set_normal_indices(const void* pointer, uint32_t count, uint32_t stride) {
  if (!Acceptable(pointer, count, stride, 12)) return false;
  mesh_detail::CopyStrided<c_index_triple, 3, uint32_t>(normal_indices, pointer, count, stride);
  normal_index_source = {};
  return true;
}

bool c_mesh::set_uvs(const void* pointer, uint32_t count, uint32_t stride) {
  if (!Acceptable(pointer, count, stride, 8)) return false;
  mesh_detail::CopyStrided<c_uv, 2, float>(uvs, pointer, count, stride);
  uv_source = {};
  return true;
}

// --- build ---

bool c_mesh::build() {
  // Own arrays recorded by an earlier build are recorded again: their
  // storage may have moved since.
  if (!vertex_source.is_set() || m_vertices_are_own) {
    if (vertices.empty()) {
      vertex_source = {};
      m_vertices_are_own = false;
      return false;
    }
    vertex_source = {vertices.data(), static_cast<uint32_t>(vertices.size()), 12};
    m_vertices_are_own = true;
  }
  if (!triangle_source.is_set() || m_triangles_are_own) {
    if (triangles.empty()) {
      triangle_source = {};
      m_triangles_are_own = false;
      return false;
    }
    triangle_source = {triangles.data(), static_cast<uint32_t>(triangles.size()), 12};
    m_triangles_are_own = true;
  }

  mesh_interface.SetNbTriangles(triangle_source.count);
  mesh_interface.SetNbVertices(vertex_source.count);
  if (!mesh_interface.SetPointers(triangle_source.pointer, vertex_source.pointer)) return false;
  if (!mesh_interface.SetStrides(triangle_source.stride, vertex_source.stride)) return false;
  model.Build(mesh_interface);

  float first[3];
  std::memcpy(first, vertex_source.pointer, sizeof(first));
  for (int k = 0; k < 3; ++k) bounds[k] = bounds[k + 3] = first[k];
  for (uint32_t i = 1; i < vertex_source.count; ++i) {
    float p[3];
    std::memcpy(p, mesh_detail::At(vertex_source.pointer, i, vertex_source.stride), sizeof(p));
    for (int k = 0; k < 3; ++k) {
      bounds[k] = std::min(bounds[k], p[k]);
      bounds[k + 3] = std::max(bounds[k + 3], p[k]);
    }
  }
  return true;
}

VECTOR3 c_mesh::get_centroid() const {
  if (vertices.empty()) return {0, 0, 0};
  VECTOR3 sum{0, 0, 0};
  for (const VECTOR3& v : vertices) sum = add(sum, v);
  return scale(sum, 1.0f / static_cast<float>(vertices.size()));
}

// --- editing ---

bool c_mesh::append(const c_mesh& other) {
  if (other.vertices.empty() || other.triangles.empty()) return false;
  const uint32_t v0 = static_cast<uint32_t>(vertices.size());
  const uint32_t n0 = static_cast<uint32_t>(normals.size());

  GrowFor(vertices, vertices.size() + other.vertices.size());
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());

  GrowFor(triangles, triangles.size() + other.triangles.size());
  for (const c_index_triple& t : other.triangles) triangles.push_back({{t.i[0] + v0, t.i[1] + v0, t.i[2] + v0}});

  if (!other.normals.empty() && !other.normal_indices.empty()) {
    GrowFor(normals, normals.size() + other.normals.size());
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    GrowFor(normal_indices, normal_indices.size() + other.normal_indices.size());
    for (const c_index_triple& t : other.normal_indices) {
      normal_indices.push_back({{t.i[0] + n0, t.i[1] + n0, t.i[2] + n0}});
    }
  } else {
    Push(normals, VECTOR3{0, 1, 0});
    GrowFor(normal_indices, normal_indices.size() + other.triangles.size());
    for (size_t i = 0; i < other.triangles.size(); ++i) normal_indices.push_back({{n0, n0, n0}});
  }

  if (!other.uvs.empty()) {
    GrowFor(uvs, uvs.size() + other.uvs.size());
    uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
  } else {
    GrowFor(uvs, uvs.size() + other.vertices.size());
    for (size_t i = 0; i < other.vertices.size(); ++i) uvs.push_back({0, 0});
  }
  return true;
}

bool c_mesh::make_vertex_normals() {
  if (vertices.empty() || normals.empty() || triangles.empty() || normal_indices.empty()) return false;
  // A vertex no corner names keeps the default up normal. Corners whose
  // index lies outside its array are skipped rather than written wild.
  std::vector<VECTOR3> per_vertex(vertices.size(), VECTOR3{0, 1, 0});
  const size_t corners = std::min(triangles.size(), normal_indices.size());
  for (size_t t = 0; t < corners; ++t) {
    for (int k = 0; k < 3; ++k) {
      const uint32_t v = triangles[t].i[k];
      const uint32_t n = normal_indices[t].i[k];
      if (v < per_vertex.size() && n < normals.size()) per_vertex[v] = normals[n];
    }
  }
  normal_indices.resize(triangles.size());
  for (size_t t = 0; t < triangles.size(); ++t) normal_indices[t] = triangles[t];
  normals = std::move(per_vertex);
  return true;
}

void c_mesh::transform_vertices(const c_matrix4& matrix) {
  for (VECTOR3& v : vertices) v = transform_point(matrix, v);
}

void c_mesh::flip_winding() {
  for (c_index_triple& t : triangles) std::swap(t.i[0], t.i[1]);
}

void c_mesh::flip_normals() {
  for (VECTOR3& n : normals) n = scale(n, -1.0f);
}

// --- placement record ---

VECTOR3 c_mesh::get_position() const {
  if (!has_transform) return {0, 0, 0};
  return {transform.m[0][3], transform.m[1][3], transform.m[2][3]};
}

QUATERNION c_mesh::get_orientation() const {
  if (!has_transform) return {0, 0, 0, 1};
  const auto& m = transform.m;
  // The largest of w, x, y, z is found first so that no root of a small
  // number decides the sign of the others.
  const float trace = m[0][0] + m[1][1] + m[2][2];
  QUATERNION q;
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, 0.25f * s};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
    q = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
  } else if (m[1][1] > m[2][2]) {
    const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
    q = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
  } else {
    const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
    q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[1][0] - m[0][1]) / s};
  }
  if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) return {0, 0, 0, 1};
  return normalize(q);
}

void c_mesh::set_position(const VECTOR3& p) {
  transform.m[0][3] = p.x;
  transform.m[1][3] = p.y;
  transform.m[2][3] = p.z;
  has_transform = 1;
}

void c_mesh::set_orientation(const QUATERNION& q) {
  const VECTOR3 p = get_position();
  const c_rotation R = rotation_of(q);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) transform.m[i][j] = R.r[i][j];
  }
  transform.m[0][3] = p.x;
  transform.m[1][3] = p.y;
  transform.m[2][3] = p.z;
  transform.m[3][0] = transform.m[3][1] = transform.m[3][2] = 0;
  transform.m[3][3] = 1;
  has_transform = 1;
}

// --- generators ---

void c_mesh::make_triangle(const VECTOR3& p0, const VECTOR3& p1, const VECTOR3& p2) {
  vertices.assign({p0, p1, p2});
  triangles.assign({c_index_triple{{0, 1, 2}}});
  // Every corner gets the face normal.
  const VECTOR3 n = normalize(cross(sub(p1, p0), sub(p2, p0)));
  normals.assign({n, n, n});
  uvs.assign({c_uv{p0.x, p0.y}, c_uv{p1.x, p1.y}, c_uv{p2.x, p2.y}});
}

void c_mesh::make_grid_layout(float half_x, float half_z, int32_t columns, int32_t rows, const VECTOR3& centre) {
  const int32_t n = std::max(columns, 1);
  const int32_t m = std::max(rows, 1);
  const uint32_t w = static_cast<uint32_t>(2 * n + 1);
  vertices.clear();
  triangles.clear();
  normals.clear();
  uvs.clear();
  GrowFor(vertices, static_cast<size_t>(w) * (2 * m + 1));
  for (int32_t i = -m; i <= m; ++i) {
    for (int32_t j = -n; j <= n; ++j) {
      vertices.push_back({centre.x + static_cast<float>(j) * 2 * half_x / static_cast<float>(2 * n), centre.y,
                          centre.z + static_cast<float>(i) * 2 * half_z / static_cast<float>(2 * m)});
    }
  }
  normals.assign(vertices.size(), VECTOR3{0, 1, 0});
  GrowFor(triangles, static_cast<size_t>(8) * n * m);
  for (uint32_t i = 0; i < static_cast<uint32_t>(2 * m); ++i) {
    for (uint32_t j = 0; j < static_cast<uint32_t>(2 * n); ++j) {
      const uint32_t q = i * w + j;
      triangles.push_back({{q + 1, q, q + w}});
      triangles.push_back({{q + w + 1, q + 1, q + w}});
    }
  }
}

void c_mesh::smooth_pass(int32_t columns, int32_t rows) {
  const int32_t w = 2 * columns + 1;
  const std::vector<VECTOR3> copy = vertices;
  for (int32_t i = 1; i < 2 * rows; ++i) {
    for (int32_t j = 1; j < 2 * columns; ++j) {
      float sum = 0;
      for (int32_t di = -1; di <= 1; ++di) {
        for (int32_t dj = -1; dj <= 1; ++dj) sum += copy[(i + di) * w + j + dj].y;
      }
      vertices[i * w + j].y = static_cast<float>(sum / 9.0);
    }
  }
}

void c_mesh::finish_grid(float half_x, float half_z, int32_t columns, int32_t rows) {
  const int32_t w = 2 * columns + 1;
  const float dx = 2 * half_x / static_cast<float>(2 * columns);
  const float dz = 2 * half_z / static_cast<float>(2 * rows);
  const std::vector<VECTOR3> copy = vertices;
  smooth_pass(columns, rows);
  const auto y = [&](int32_t i, int32_t j) { return copy[i * w + j].y; };
  for (int32_t i = 1; i < 2 * rows; ++i) {
    for (int32_t j = 1; j < 2 * columns; ++j) {
      normals[i * w + j] =
          normalize(VECTOR3{-(y(i, j + 1) - y(i, j - 1)) * dz, dx * dz, -(y(i + 1, j) - y(i - 1, j)) * dx});
    }
  }
}

void c_mesh::grid_uvs(float half_x, float half_z) {
  uvs.clear();
  GrowFor(uvs, vertices.size());
  for (const VECTOR3& v : vertices) uvs.push_back({v.x / half_x * 4, v.z / half_z * 4});
}

void c_mesh::make_grid(float half_x, float half_z, int32_t columns, int32_t rows, const VECTOR3& centre) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  make_grid_layout(half_x, half_z, columns, rows, centre);
  finish_grid(half_x, half_z, columns, rows);
  grid_uvs(half_x, half_z);
}

void c_mesh::make_random_grid(float half_x, float height, float half_z, int32_t columns, int32_t rows,
                              const VECTOR3& centre) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  make_grid_layout(half_x, half_z, columns, rows, centre);
  for (VECTOR3& v : vertices) v.y = static_cast<float>(centre.y + height * mesh_detail::UnitRandom());
  grid_uvs(half_x, half_z);
}

void c_mesh::make_terrain(float half_x, float height, float half_z, int32_t columns, int32_t rows, int32_t passes,
                          const VECTOR3& centre) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  make_grid_layout(half_x, half_z, columns, rows, centre);
  const int32_t w = 2 * columns + 1;
  for (VECTOR3& v : vertices) {
    const double r = mesh_detail::UnitRandom();
    v.y = r > 0.0995 ? centre.y + height : static_cast<float>(centre.y + height * (1 - r * r));
  }
  const float rim = centre.y + height * 1.0099002f;
  for (int32_t i = 0; i <= 2 * rows; ++i) {
    for (int32_t j = 0; j <= 2 * columns; ++j) {
      if (i == 0 || i == 2 * rows || j == 0 || j == 2 * columns) vertices[i * w + j].y = rim;
    }
  }
  for (int32_t k = 0; k < passes; ++k) smooth_pass(columns, rows);
  finish_grid(half_x, half_z, columns, rows);
  grid_uvs(half_x, half_z);
}

}  // namespace zqv::phy
