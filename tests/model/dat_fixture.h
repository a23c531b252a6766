// Model files made in the tests by little-endian appends (DAT records with
// every count overridable, MAT records), memory files that go away with the
// test, and a reader run over an entry.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fs/archive.h"
#include "fs/file_man.h"
#include "fs/mem_file.h"
#include "mesh_fixture.h"
#include "model/dat_object.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "support/package_mount.h"

namespace dat_test {

using namespace zqv;
using namespace model_test;

// Little-endian appends.
struct Bytes {
  std::vector<uint8_t> data;

  Bytes& Raw(const std::string& text) {
    data.insert(data.end(), text.begin(), text.end());
    return *this;
  }
  Bytes& U32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<uint8_t>(value >> shift));
    return *this;
  }
  Bytes& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
  Bytes& F32(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return U32(bits);
  }
  Bytes& Floats(const std::vector<float>& values) {
    for (float value : values) F32(value);
    return *this;
  }
  Bytes& Matrix(const MATRIX4& m) {
    for (float value : m.m) F32(value);
    return *this;
  }
  Bytes& Sized(const std::string& text) { return U32(static_cast<uint32_t>(text.size())).Raw(text); }
  size_t size() const { return data.size(); }
};

// One DAT mesh record. Counts left unset are written from the lists; set,
// they are written as given (with the lists' data unchanged), for files
// outside the format.
struct DatRecord {
  std::optional<int32_t> nameLength;
  std::string name = "mesh";
  std::vector<MATRIX4> matrices;
  std::optional<int32_t> matrixCount;
  MATRIX4 pivot = Identity();  // written in version 4
  std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::optional<int32_t> vertexCount;
  std::vector<uint32_t> indices = {0, 1, 2};
  std::optional<int32_t> indexCount;
  std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};  // empty: count 0
  std::optional<int32_t> normalCount;
  std::optional<std::string> material;
  std::optional<int32_t> materialLength;
  std::vector<float> uvs = {0, 0, 1, 0, 0, 1};  // empty: count 0
  std::optional<int32_t> uvCount;
  std::vector<float> uvs2 = {0.5f, 0.5f, 0.25f, 0.5f, 0.5f, 0.25f};  // written from version 3
  std::optional<int32_t> uv2Count;

  int32_t Vertices() const { return static_cast<int32_t>(positions.size() / 3); }

  void AppendTo(Bytes& out, int32_t version) const {
    out.I32(nameLength.value_or(static_cast<int32_t>(name.size()))).Raw(name);
    out.I32(matrixCount.value_or(static_cast<int32_t>(matrices.size())));
    for (const MATRIX4& m : matrices) out.Matrix(m);
    if (version >= 4) out.Matrix(pivot);
    out.I32(vertexCount.value_or(Vertices())).Floats(positions);
    out.I32(indexCount.value_or(static_cast<int32_t>(indices.size())));
    for (uint32_t index : indices) out.U32(index);
    out.I32(normalCount.value_or(normals.empty() ? 0 : Vertices())).Floats(normals);
    if (material) {
      out.I32(1).I32(materialLength.value_or(static_cast<int32_t>(material->size()))).Raw(*material);
    } else {
      out.I32(0);
    }
    out.I32(uvCount.value_or(uvs.empty() ? 0 : Vertices())).Floats(uvs);
    if (version >= 3) out.I32(uv2Count.value_or(uvs2.empty() ? 0 : Vertices())).Floats(uvs2);
  }
};

inline Bytes DatFile(const std::vector<DatRecord>& records, int32_t version = 3, const char* digits = nullptr) {
  Bytes out;
  out.Raw("AHOF");
  if (digits != nullptr) {
    out.Raw(digits);
  } else {
    char text[8];
    std::snprintf(text, sizeof(text), "%04d", version);
    out.Raw(text);
  }
  for (const DatRecord& record : records) record.AppendTo(out, version);
  return out;
}

// A MAT file of (name, texture file name) records.
inline Bytes MatFile(const std::vector<std::pair<std::string, std::string>>& records) {
  Bytes out;
  out.Raw("AHMF0001");
  for (const auto& [name, texture] : records) out.Sized(name).Sized(texture);
  return out;
}

// Memory files registered for the life of the object.
class MemFiles {
 public:
  MemFiles() = default;
  ~MemFiles() {
    for (const std::string& name : m_names) cFileMan_MemData::Unregister(name);
  }
  MemFiles(const MemFiles&) = delete;
  MemFiles& operator=(const MemFiles&) = delete;

  void Put(const std::string& name, const Bytes& bytes) {
    cFileMan_MemData::RegisterCopy(name, bytes.data);
    m_names.push_back(name);
  }

 private:
  std::vector<std::string> m_names;
};

inline std::vector<cMesh*> Meshes(const cObjectEntry& entry) {
  std::vector<cMesh*> out;
  for (cMesh* mesh = entry.GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) out.push_back(mesh);
  return out;
}

// Row vector times matrix, without the w divide.
inline VECTOR3 Transform(const VECTOR3& p, const MATRIX4& m) {
  return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
          p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

inline MATRIX4 WithoutTranslation(MATRIX4 m) {
  m.m[12] = m.m[13] = m.m[14] = 0.0f;
  return m;
}

// A fresh folder under /tmp that is the base folder ("~" paths) while the
// object lives.
class TempBase {
 public:
  TempBase() {
    char pattern[] = "/tmp/zqv_model_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    root = made != nullptr ? made : "";
    m_base = GetBaseFolder();
    GetBaseFolder() = root + "/";
  }
  ~TempBase() {
    GetBaseFolder() = m_base;
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
  TempBase(const TempBase&) = delete;
  TempBase& operator=(const TempBase&) = delete;

  std::string root;

 private:
  std::string m_base;
};

// The package the build makes (content/ and the generated content) mounted
// at the root while the object lives; its entries are read through the base
// folder, which points at the package's folder meanwhile.
using PackageMount = zqv::testsupport::PackageMount;

}  // namespace dat_test
