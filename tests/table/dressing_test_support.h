// A table fixture for the dressing passes: a shader manager whose shaders
// come from small memory descriptions with the uniforms a test names,
// registered objects of named meshes, textures made in memory, and a lamp
// lightmap stand-in.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/vertex_buffer.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "table/table_links.h"
#include "table_test_support.h"

namespace zqv::tabletest {

class LightmapStandIn : public iTableLampLightmap {
 public:
  void RemoveAllMeshes() override {}
  void SetDirt(float) override {}
  void SetLightForce(float) override {}
  int32_t GetPlayfieldSide() const override { return 1; }
  cTexture* GetLightmapTexture() override { return texture; }
  void CreateTargets(int32_t size) override { sizes.push_back(size); }

  cTexture* texture = nullptr;
  std::vector<int32_t> sizes;
};

class DressingFixture : public TableFixture {
 protected:
  DressingFixture() { kernel->m_manShader = new cManShader(); }
  ~DressingFixture() override {
    ReleaseModels();
    EXPECT_EQ(HeldShaders(*kernel->m_manShader), std::vector<std::string>{});
    delete kernel->m_manShader;
    kernel->m_manShader = nullptr;
  }

  // A shader named name in "shader/" with the uniforms given as
  // (type, name) pairs ("int", "float", "sampler2D" with its stage number as
  // the name), each read by the pixel stage so it survives the compile.
  cShader* AddShader(const std::string& name, const std::vector<std::pair<std::string, std::string>>& uniforms = {}) {
    std::string declared;
    std::string reads = "vec4(1.0)";
    for (const auto& [type, uniform] : uniforms) {
      if (type == "sampler2D") {
        declared += "<sampler2D id=\"" + uniform + "\"/>";
        reads += " + texture2D(Texture" + uniform + ", vec2(0.0, 0.0))";
      } else {
        declared += "<" + type + " name=\"" + uniform + "\"/>";
        reads += " + vec4(float(" + uniform + "))";
      }
    }
    AddFile("shader/" + name + ".cxsh", "<shader><uniforms>" + declared +
                                            "</uniforms><vertex>gl_Position = mul(ModelViewProjectionMatrix, "
                                            "vec4(get_position, 1.0));</vertex><pixel>gl_FragColor = " +
                                            reads + ";</pixel></shader>");
    return kernel->m_manShader->GetShader("shader/", name, 1);
  }

  // A registered object of meshes without buffers, in list order.
  cObjectEntry* MakeObject(const std::string& name, const std::vector<std::string>& meshes) {
    cObjectEntry* entry = kernel->m_manObject->Create(name, 0);
    cMesh* previous = nullptr;
    int32_t index = 0;
    for (const std::string& meshName : meshes) {
      auto* mesh = new cMesh(entry, index++);
      mesh->Name = meshName;
      mesh->l_pPhySettings.Physics = 5;
      Link(entry, previous, mesh);
    }
    entry->RebuildMeshIndex();
    return entry;
  }

  // A box mesh from lo to hi with its own buffers, appended to the entry.
  static cMesh* AddBoxMesh(cObjectEntry* entry, const std::string& name, int32_t device, int32_t physics,
                           const VECTOR3& lo, const VECTOR3& hi) {
    cMesh* last = entry->GetFirstMesh();
    int32_t index = 0;
    while (last != nullptr && last->Next != nullptr) {
      last = last->Next;
      ++index;
    }
    auto* mesh = new cMesh(entry, last != nullptr ? index + 1 : 0);
    mesh->Name = name;
    mesh->l_pPhySettings.Device = device;
    mesh->l_pPhySettings.Physics = physics;
    mesh->l_pPhySettings.Mass = 0.5f;
    mesh->l_pPhySettings.Limit = 1;
    auto* vertices = new cVertexBuffer(GetKernel(), 8, 2);
    auto* triangles = new cIndexBuffer(GetKernel(), 36, 2);
    GFXVertexBuffer* v = vertices->LockElements(BUFFER_LOCK_WRITE);
    for (int k = 0; k < 8; ++k) {
      v[k] = GFXVertexBuffer{};
      v[k].x = (k & 1) ? hi.x : lo.x;
      v[k].y = (k & 2) ? hi.y : lo.y;
      v[k].z = (k & 4) ? hi.z : lo.z;
      v[k].r = v[k].g = v[k].b = v[k].a = 0.5f;
    }
    vertices->Unlock();
    unsigned int* t = triangles->LockElements(BUFFER_LOCK_WRITE);
    const uint32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    int n = 0;
    for (const auto& f : faces) {
      for (uint32_t i : {f[0], f[1], f[2], f[0], f[2], f[3]}) t[n++] = i;
    }
    triangles->Unlock();
    mesh->SetBuffers(new cDrawBuffer(GetKernel(), vertices, triangles));
    mesh->FirstVertex = 0;
    mesh->VertexCount = 8;
    mesh->ComputeBoundingBox();
    Link(entry, last, mesh);
    entry->RebuildMeshIndex();
    return mesh;
  }

  cTexture* AddTexture(const std::string& name, int32_t size = 4) {
    return kernel->m_manTexture->Create(name, 0, size, size, 0);
  }

  static int32_t Word(cMesh* mesh, RenderWord sMeshRenderState::*word) {
    return sMeshRenderState::Read(mesh->RenderState->*word);
  }
  static void SetWord(cMesh* mesh, RenderWord sMeshRenderState::*word, int32_t value) {
    sMeshRenderState::Write(mesh->RenderState->*word, value);
  }
  static int32_t IntUniform(cShader* shader, const char* name) {
    int32_t value = -12345;
    if (shader != nullptr && shader->findVariable(name) != nullptr) shader->findVariable(name)->getInt(&value, 0);
    return value;
  }
  static float FloatUniform(cShader* shader, const char* name) {
    float value = -12345.0f;
    if (shader != nullptr && shader->findVariable(name) != nullptr) shader->findVariable(name)->getFloat(&value, 0);
    return value;
  }

 private:
  static void Link(cObjectEntry* entry, cMesh*& previous, cMesh* mesh) {
    if (previous == nullptr) {
      entry->SetFirstMesh(mesh);
    } else {
      previous->Next = mesh;
    }
    previous = mesh;
  }
};

}  // namespace zqv::tabletest
