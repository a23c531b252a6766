#include "model/dat_object.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fs/file_man.h"
#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "math/matrix.h"
#include "model/buffer_lock.h"
#include "model/dat_bytes.h"
#include "model/dat_material.h"
#include "model/mesh.h"
#include "model/object_entry.h"

namespace zqv {

namespace {

constexpr char kGeometryMagic[] = "AHOF";
constexpr int32_t kMaxMaterialName = 254;
constexpr size_t kMatrixFloats = 16;

// Deletes a chain of meshes made by a failed read.
void DeleteChain(cMesh* first) {
  while (first != nullptr) {
    cMesh* next = first->Next;
    delete first;
    first = next;
  }
}

// Why a file was refused; the log line says where.
struct sRefusal {
  const char* what = nullptr;
  int32_t value = 0;
};

}  // namespace

cDATObject::cDATObject(cXKernel* kernel, cObjectEntry* target)
    : m_kernel(kernel), m_textureManager(kernel != nullptr ? kernel->m_manTexture : nullptr), m_target(target) {
  XLog(LOG_TRACE, "cDATObject", "Init cDATObject");
}

cDATObject::~cDATObject() = default;

int32_t cDATObject::Load(const std::string& folder, const std::string& name, int32_t dynamic) {
  if (ReadMaterials(folder, name, dynamic) == 0) return 0;
  if (ReadGeometry(folder, name, dynamic) == 0) return 0;
  m_target->RebuildMeshIndex();
  if (FileExists(folder + name + ".ani")) ReadAnimations(folder, name, dynamic);
  m_materials.reset();
  return 1;
}

int32_t cDATObject::ReadGeometry(const std::string& folder, const std::string& name, int32_t dynamic) {
  const std::string path = folder + name + ".dat";
  cFileCursor file(path);
  if (!file.IsOpen()) return 0;
  const uint8_t* header = file.Need(8);
  if (header == nullptr || std::memcmp(header, kGeometryMagic, 4) != 0) {
    XLog(LOG_ERROR, "cDATObject", "Invalid model file [%s]", path.c_str());
    return 0;
  }
  char versionText[5] = {};
  std::memcpy(versionText, header + 4, 4);
  const int32_t version = std::atoi(versionText);
  if (version < 2 || version > 4) {
    XLog(LOG_ERROR, "cDATObject", "Unsupported model version %d [%s]", version, path.c_str());
    return 0;
  }

  const int32_t bufferFlags = dynamic != 0 ? 4 : 2;
  cMesh* first = nullptr;
  cMesh* last = nullptr;
  sRefusal refusal;
  int32_t meshNumber = 0;
  auto refuse = [&refusal](const char* what, int32_t value = 0) {
    refusal = {what, value};
    return false;
  };

  // One mesh record into mesh; false (with refusal set) for anything
  // outside the format.
  auto readRecord = [&](cMesh* mesh) -> bool {
    int32_t nameLength = 0;
    file.Int(&nameLength);
    if (nameLength >= 1) {
      std::string text;
      if (!file.Text(static_cast<size_t>(nameLength), &text)) return refuse("name longer than the file", nameLength);
      mesh->Name = TextUpToZero(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }

    int32_t matrixCount = 0;
    if (!file.Int(&matrixCount)) return refuse("ends before the matrix count");
    if (matrixCount < 0 || !file.Fits(static_cast<uint64_t>(matrixCount), kMatrixFloats * 4)) {
      return refuse("matrix count out of range", matrixCount);
    }
    MATRIX4 composed;
    MatrixIdentity(&composed);
    for (int32_t i = 0; i < matrixCount; ++i) {
      MATRIX4 matrix;
      file.Floats(matrix.m, kMatrixFloats);
      if (i == 0) {
        mesh->SetBaseMatrix(matrix);
        composed = matrix;
      } else {
        composed = matrix * composed;  // the later matrix applies first
      }
    }
    MatrixIdentity(&mesh->FileMatrix);
    if (mesh->FileVersion >= 4 && !file.Floats(mesh->FileMatrix.m, kMatrixFloats)) {
      return refuse("ends inside the pivot matrix");
    }
    MatrixInverse(&mesh->FileInverse, mesh->FileMatrix);

    // The rotation (and scale) is baked into the vertices; the translation
    // stays in the local matrix.
    MATRIX4 baked = composed;
    baked.m[12] = baked.m[13] = baked.m[14] = 0.0f;
    MATRIX4 local;
    MatrixIdentity(&local);
    local.m[12] = composed.m[12];
    local.m[13] = composed.m[13];
    local.m[14] = composed.m[14];
    mesh->BakedMatrix = baked;
    MatrixInverse(&mesh->BakedInverse, baked);
    mesh->SetLocalMatrix(local);
    const float* r = baked.m;

    int32_t vertexCount = 0;
    if (!file.Int(&vertexCount)) return refuse("ends before the vertex count");
    if (vertexCount < 0 || !file.Fits(static_cast<uint64_t>(vertexCount), 12)) {
      return refuse("vertex count out of range", vertexCount);
    }
    mesh->VertexBuffer = new cVertexBuffer(m_kernel, vertexCount, bufferFlags);
    mesh->FirstVertex = 0;
    mesh->VertexCount = vertexCount;
    cLockedElements<GFXVertexBuffer> vertices(mesh->VertexBuffer, BUFFER_LOCK_WRITE);
    if (vertexCount > 0 && !vertices) return refuse("vertex buffer refused its lock");
    GFXVertexBuffer* vertex = vertices.Get();
    file.Records(static_cast<size_t>(vertexCount), 12, [&](const uint8_t* at, size_t count) {
      for (size_t i = 0; i < count; ++i, at += 12, ++vertex) {
        const float x = cFileCursor::FloatAt(at), y = cFileCursor::FloatAt(at + 4), z = cFileCursor::FloatAt(at + 8);
        vertex->x = x * r[0] + y * r[4] + z * r[8] + r[12];
        vertex->y = x * r[1] + y * r[5] + z * r[9] + r[13];
        vertex->z = x * r[2] + y * r[6] + z * r[10] + r[14];
        vertex->r = vertex->g = vertex->b = vertex->a = 1.0f;
      }
    });

    int32_t indexCount = 0;
    if (!file.Int(&indexCount)) return refuse("ends before the index count");
    if (indexCount < 0 || !file.Fits(static_cast<uint64_t>(indexCount), 4)) {
      return refuse("index count out of range", indexCount);
    }
    if (indexCount % 3 != 0) return refuse("index count not a multiple of 3", indexCount);
    mesh->IndexBuffer = new cIndexBuffer(m_kernel, indexCount, bufferFlags);
    mesh->IndexCount = indexCount;
    {
      cLockedElements<unsigned int> indices(mesh->IndexBuffer, BUFFER_LOCK_WRITE);
      if (indexCount > 0 && !indices) return refuse("index buffer refused its lock");
      unsigned int* index = indices.Get();
      uint32_t largest = 0;
      file.Records(static_cast<size_t>(indexCount), 4, [&](const uint8_t* at, size_t count) {
        for (size_t i = 0; i < count; ++i, at += 4) {
          const uint32_t value = cFileCursor::Load32(at);
          largest = value > largest ? value : largest;
          *index++ = value;
        }
      });
      if (indexCount > 0 && largest >= static_cast<uint32_t>(vertexCount)) {
        return refuse("index beyond the vertices", static_cast<int32_t>(largest));
      }
    }

    int32_t normalCount = 0;
    if (!file.Int(&normalCount)) return refuse("ends before the normal count");
    if (normalCount != 0 && normalCount != vertexCount) {
      XLog(LOG_FATAL, "cDATObject", "Normal number is not eqaul.(%d %d)", normalCount, vertexCount);
      return refuse("normal count neither 0 nor the vertex count", normalCount);
    }
    vertex = vertices.Get();
    const bool normalsRead = file.Records(static_cast<size_t>(normalCount), 12, [&](const uint8_t* at, size_t count) {
      for (size_t i = 0; i < count; ++i, at += 12, ++vertex) {
        const float nx = cFileCursor::FloatAt(at), ny = cFileCursor::FloatAt(at + 4), nz = cFileCursor::FloatAt(at + 8);
        float x = nx * r[0] + ny * r[4] + nz * r[8];
        float y = nx * r[1] + ny * r[5] + nz * r[9];
        float z = nx * r[2] + ny * r[6] + nz * r[10];
        const double squared = static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z;
        if (squared > 1e-30) {
          const float length = static_cast<float>(std::sqrt(squared));
          x /= length;
          y /= length;
          z /= length;
        }
        vertex->nx = x;
        vertex->ny = y;
        vertex->nz = z;
      }
    });
    if (!normalsRead) return refuse("ends inside the normals");

    int32_t materialFlag = 0;
    std::string materialName;
    if (!file.Int(&materialFlag)) return refuse("ends before the material flag");
    if (materialFlag != 0) {
      int32_t materialLength = 0;
      if (!file.Int(&materialLength)) return refuse("ends before the material name");
      if (materialLength < 0 || materialLength > kMaxMaterialName) {
        return refuse("material name length out of range", materialLength);
      }
      std::string text;
      if (!file.Text(static_cast<size_t>(materialLength), &text)) return refuse("ends inside the material name");
      materialName = TextUpToZero(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }

    // The texture-coordinate sets: the first always, the second from version 3.
    int32_t texCoordCount = 0;
    for (int32_t set = 0; set < (mesh->FileVersion >= 3 ? 2 : 1); ++set) {
      int32_t count = 0;
      if (!file.Int(&count)) return refuse("ends before a texture-coordinate count", set);
      if (count != 0 && count != vertexCount) return refuse("texture-coordinate count neither 0 nor V", count);
      if (set == 0) texCoordCount = count;
      vertex = vertices.Get();
      const size_t offset = set == 0 ? offsetof(GFXVertexBuffer, u) : offsetof(GFXVertexBuffer, u2);
      const bool read = file.Records(static_cast<size_t>(count), 8, [&](const uint8_t* at, size_t run) {
        for (size_t i = 0; i < run; ++i, at += 8, ++vertex) {
          float* uv = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(vertex) + offset);
          uv[0] = cFileCursor::FloatAt(at);
          uv[1] = cFileCursor::FloatAt(at + 4);
        }
      });
      if (!read) return refuse("ends inside texture coordinates", set);
    }
    vertices.Release();

    BindMaterial(mesh, materialFlag != 0, materialName, vertexCount, texCoordCount, folder);
    mesh->SetBuffers(new cDrawBuffer(m_kernel, mesh->VertexBuffer, mesh->IndexBuffer));
    mesh->ResetMatrix();
    return true;
  };

  // Up to four bytes after the last record are ignored.
  while (file.Left() > 4) {
    auto* mesh = new cMesh(m_target, meshNumber);
    mesh->FileVersion = version;
    if (last != nullptr) {
      last->Next = mesh;
    } else {
      first = mesh;
    }
    last = mesh;
    if (!readRecord(mesh) || file.Failed()) {
      if (file.Failed()) refusal = {"the file could not be read", 0};
      XLog(LOG_ERROR, "cDATObject", "Bad model file [%s], mesh %d: %s (%d)", path.c_str(), meshNumber, refusal.what,
           refusal.value);
      DeleteChain(first);
      return 0;
    }
    ++meshNumber;
  }

  if (first != nullptr) {
    cMesh* tail = m_target->GetFirstMesh();
    while (tail != nullptr && tail->Next != nullptr) tail = tail->Next;
    if (tail != nullptr) {
      tail->Next = first;
    } else {
      m_target->SetFirstMesh(first);
    }
  }
  return 1;
}

int32_t cDATObject::Save(const std::string& folder, const std::string& name, int32_t unused) {
  int32_t result = WriteMaterials(folder, name, unused) != 0 && WriteGeometry(folder, name, unused) != 0 ? 1 : 0;
  m_materials.reset();
  return result;
}

int32_t cDATObject::WriteGeometry(const std::string& folder, const std::string& name, int32_t /*unused*/) {
  const std::string path = folder + name + ".dat";
  cByteWriter out;
  out.Text("AHOF0003");
  for (cMesh* mesh = m_target->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    const int32_t first = mesh->FirstVertex;
    const int32_t vertexCount = mesh->VertexBuffer != nullptr ? mesh->VertexCount : 0;
    const int32_t indexCount = mesh->IndexBuffer != nullptr ? mesh->IndexBuffer->GetActiveCount() : 0;
    cLockedElements<const GFXVertexBuffer> vertices(mesh->VertexBuffer, BUFFER_LOCK_READ);
    cLockedElements<const unsigned int> indices(mesh->IndexBuffer, BUFFER_LOCK_READ);
    // Only what the buffers hold is written, and only indices the reader
    // will take back.
    const bool readable = first >= 0 && vertexCount >= 0 && (vertexCount == 0 || vertices) &&
                          (vertexCount == 0 || first + vertexCount <= mesh->VertexBuffer->GetElementCount()) &&
                          (indexCount == 0 || indices) && indexCount % 3 == 0;
    bool indicesInRange = readable;
    for (int32_t i = 0; indicesInRange && i < indexCount; ++i) {
      const int64_t index = static_cast<int64_t>(indices[static_cast<size_t>(i)]) - first;
      indicesInRange = index >= 0 && index < vertexCount;
    }
    if (!indicesInRange) {
      XLog(LOG_ERROR, "cDATObject", "Cannot write mesh [%s] of [%s]", mesh->Name.c_str(), path.c_str());
      return 0;
    }

    out.SizedText(mesh->Name.c_str());
    MATRIX4 matrix;
    mesh->ComposeMatrix(sMeshRenderState::Read(mesh->RenderState->TransformMode), &matrix, nullptr, nullptr);
    out.Int(1);
    out.Floats(matrix.m, kMatrixFloats);
    const GFXVertexBuffer* from = vertexCount > 0 ? vertices.Get() + first : nullptr;
    out.Int(vertexCount);
    for (int32_t i = 0; i < vertexCount; ++i) out.Floats(&from[i].x, 3);
    out.Int(indexCount);
    for (int32_t i = 0; i < indexCount; ++i) out.UInt(indices[static_cast<size_t>(i)] - static_cast<uint32_t>(first));
    out.Int(vertexCount);
    for (int32_t i = 0; i < vertexCount; ++i) out.Floats(&from[i].nx, 3);
    cDatMaterial* material = nullptr;
    cTexture* texture = mesh->GetTexture(0);
    for (cDatMaterial* record = m_materials.get(); texture != nullptr && record != nullptr && material == nullptr;
         record = record->next.get()) {
      if (record->cachedTextures[0] == texture) material = record;
    }
    if (material != nullptr && std::strlen(material->GetName()) > static_cast<size_t>(kMaxMaterialName)) {
      XLog(LOG_ERROR, "cDATObject", "Material name too long for [%s] of [%s]", mesh->Name.c_str(), path.c_str());
      return 0;
    }
    out.Int(material != nullptr ? 1 : 0);
    if (material != nullptr) out.SizedText(material->GetName());
    out.Int(vertexCount);
    for (int32_t i = 0; i < vertexCount; ++i) out.Floats(&from[i].u, 2);
    out.Int(vertexCount);
    for (int32_t i = 0; i < vertexCount; ++i) out.Floats(&from[i].u2, 2);
  }
  bool opened = false;
  if (!WriteWholeFile(path, out.Bytes(), &opened)) {
    XLog(LOG_ERROR, "cDATObject", opened ? "Write failed [%s]" : "Cannot open [%s] for writing", path.c_str());
    return 0;
  }
  return 1;
}

int32_t cDATModelReader::Load(cObjectEntry* entry, const std::string& folder, const std::string& name, int32_t kind) {
  cDATObject reader(GetKernel(), entry);
  return reader.Load(folder, name, kind);
}

namespace {

struct sDATReaderPart : iKernelApplicationPart {
  cDATModelReader reader;
};

}  // namespace

iModelReader* GetDATModelReader() { return &GetKernel()->GetApplicationPart<sDATReaderPart>().reader; }

}  // namespace zqv
