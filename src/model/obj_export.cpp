#include "model/obj_export.h"

#include <cmath>
#include <memory>

#include "fs/file_man.h"
#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/vertex_buffer.h"
#include "kernel/debug.h"
#include "kernel/number_util.h"
#include "math/matrix.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/object_entry.h"

namespace zqv {

namespace {

constexpr const char* kExportTag = "cDATObject";
constexpr uint32_t kExportDecimals = 8;

std::string FixedText(double value) {
  std::string text;
  FloatToStringFixed(text, value, 0, '0', kExportDecimals);
  return text;
}

std::string PaddedText(float value) {
  std::string text;
  FloatToStringPadded(text, value, 0, '0', kExportDecimals);
  return text;
}

std::string IntText(int32_t value) { return FormatInt(value, 0, '0'); }

// One mesh's lines, from "o" to the last "f".
std::string ObjMeshText(const cMesh& mesh, const GFXVertexBuffer* v, int32_t vertexCount, const uint32_t* indices,
                        int32_t indexCount, int32_t base) {
  MATRIX4 M;
  mesh.ComposeMatrix(sMeshRenderState::Read(mesh.RenderState->TransformMode), &M, nullptr, nullptr);
  const float* m = M.m;
  // Only whole triangles are written; a trailing partial one is ignored.
  const int32_t faces = indexCount / 3;

  const std::string name = mesh.GetName();
  std::string text = "o " + (name.empty() ? std::string("noname1") : name) + "\r\n";
  text += "#" + IntText(vertexCount) + " vertices," + IntText(faces) + " faces\r\n";
  for (int32_t i = 0; i < vertexCount; ++i) {
    const GFXVertexBuffer& p = v[i];
    const float x = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
    const float y = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
    const float z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
    const auto mirroredX = static_cast<float>(static_cast<double>(x) * -1.0);
    text += "v " + FixedText(mirroredX) + " " + FixedText(y) + " " + FixedText(z) + "\r\n";
  }
  for (int32_t i = 0; i < vertexCount; ++i) {
    const GFXVertexBuffer& n = v[i];
    float x = -(n.nx * m[0] + n.ny * m[4] + n.nz * m[8]);
    float y = n.nx * m[1] + n.ny * m[5] + n.nz * m[9];
    float z = n.nx * m[2] + n.ny * m[6] + n.nz * m[10];
    const float squared = x * x + y * y + z * z;
    // A vanishing normal is written as it is rather than blown up.
    if (static_cast<double>(squared) > 1e-30) {
      const float scale = 1.0f / std::sqrt(squared);
      x *= scale;
      y *= scale;
      z *= scale;
    }
    text += "vn " + PaddedText(x) + " " + PaddedText(y) + " " + PaddedText(z) + "\r\n";
  }
  for (int32_t i = 0; i < vertexCount; ++i) {
    text += "vt " + PaddedText(v[i].u2) + " " + FixedText(1.0 - static_cast<double>(v[i].v2)) + "\r\n";
  }
  for (int32_t f = 0; f < faces; ++f) {
    const uint32_t* corner = indices + 3 * f;
    text += "f";
    for (int k = 2; k >= 0; --k) {
      const std::string number = IntText(static_cast<int32_t>(corner[k]) + base);
      text += " " + number + "/" + number + "/" + number;
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace

cOBJExporter::cOBJExporter(cXKernel* /*kernel*/, cObjectEntry* entry) : m_entry(entry) {
  XLog(LOG_TRACE, kExportTag, "Init cDATObject");
}

int32_t cOBJExporter::Export(const std::string& prefix, const std::string& name, int32_t firstIndex) {
  const std::string path = prefix + name + ".obj";
  auto file = std::make_unique<cFileMan>(path, FILEMAN_WRITE | FILEMAN_BINARY);
  if (!file->IsOpen()) return firstIndex;

  int32_t base = firstIndex;
  for (cMesh* mesh = m_entry != nullptr ? m_entry->GetFirstMesh() : nullptr; mesh != nullptr; mesh = mesh->Next) {
    cDrawBuffer* pair = mesh->GetBuffers();
    auto* vertexBuffer = pair != nullptr ? dynamic_cast<cVertexBuffer*>(pair->GetVertexBuffer()) : nullptr;
    auto* indexBuffer = pair != nullptr ? dynamic_cast<cIndexBuffer*>(pair->GetIndexBuffer()) : nullptr;
    const int32_t vertexCount = vertexBuffer != nullptr ? vertexBuffer->GetActiveCount() : 0;
    const int32_t indexCount = indexBuffer != nullptr ? indexBuffer->GetActiveCount() : 0;
    if (vertexCount <= 0 || indexCount <= 0) continue;

    cLockedElements<const GFXVertexBuffer> vertices(vertexBuffer, BUFFER_LOCK_READ);
    cLockedElements<const uint32_t> indices(indexBuffer, BUFFER_LOCK_READ);
    if (!vertices || !indices) {
      // Held for writing elsewhere: the data cannot be read now.
      XLog(LOG_WARNING, kExportTag, "Export [%s]: mesh [%s] skipped, its buffers are locked", path.c_str(),
           mesh->GetName().c_str());
      continue;
    }
    const std::string text = ObjMeshText(*mesh, vertices.Get(), vertexCount, indices.Get(), indexCount, base);
    if (file->WriteString(text) != static_cast<int32_t>(text.size())) {
      XLog(LOG_ERROR, kExportTag, "Export [%s]: write failed", path.c_str());
      return firstIndex;
    }
    base += vertexCount;
  }
  // Buffered text that never reaches the disk is a failed write too.
  if (file->Flush() != 0) {
    XLog(LOG_ERROR, kExportTag, "Export [%s]: write failed", path.c_str());
    return firstIndex;
  }
  return base;
}

}  // namespace zqv
