// The table's drawing without a context: a draw list that records every
// mesh draw with the block it was drawn with, box meshes in registered
// models, and shaders from descriptions held in memory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fs/mem_file.h"
#include "gfx/image/image_record.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/procedural_mesh.h"
#include "table_test_support.h"

namespace zqv::tabletest {

// One draw as the mesh handed it over.
struct sDrawRecord {
  cMesh* mesh = nullptr;
  std::string name;
  int32_t visible = 0, alpha = 0, blend = 0, opacity = 0, material = 0, optimized = 0, depthFunc = 0;
  cTexture* slot2 = nullptr;
  cShader* shader = nullptr;
  MATRIX4 lastMatrix{};  // "ModelLastMatrix" of "velocity" at the draw
};

class RecordingDrawList : public iMeshDrawList {
 public:
  void AddMesh(cMesh* mesh) override {
    const sMeshRenderState& block = *mesh->ActiveRenderState;
    sDrawRecord record;
    record.mesh = mesh;
    record.name = mesh->GetName();
    record.visible = sMeshRenderState::Read(block.Visible);
    record.alpha = sMeshRenderState::Read(block.Alpha);
    record.blend = sMeshRenderState::Read(block.Blend);
    record.opacity = sMeshRenderState::Read(block.Opacity);
    record.material = sMeshRenderState::Read(block.Reserved16);
    record.optimized = sMeshRenderState::Read(block.Optimized);
    record.depthFunc = sMeshRenderState::Read(block.DepthFunc);
    record.slot2 = block.Textures[2];
    record.shader = block.Shader;
    cManShader* shaders = GetKernel()->m_manShader;
    cShader* velocity = shaders != nullptr ? shaders->Search("velocity") : nullptr;
    if (cShaderVariable* last = velocity != nullptr ? velocity->findVariable("ModelLastMatrix") : nullptr) {
      last->getMatrix(record.lastMatrix.m, 0);
    }
    draws.push_back(record);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const sDrawRecord& draw : draws) out.push_back(draw.name);
    return out;
  }

  std::vector<sDrawRecord> draws;
};

// A table fixture with a shader manager and a recording draw list.
class DrawFixture : public TableFixture {
 protected:
  DrawFixture() {
    kernel->m_manShader = new cManShader();
    kernel->m_manObject->SetDrawQueryList(&list);
  }
  ~DrawFixture() override {
    kernel->m_manObject->SetDrawQueryList(nullptr);
    ReleaseModels();
    EXPECT_EQ(HeldShaders(*kernel->m_manShader), std::vector<std::string>{});
    delete kernel->m_manShader;
    kernel->m_manShader = nullptr;
  }

  // The model registered under name, with one box mesh per name given.
  cObjectEntry* Model(const std::string& name, const std::vector<std::string>& meshes, VECTOR3 half = {1, 1, 1}) {
    cObjectEntry* model = kernel->m_manObject->Create(name, 0);
    for (const std::string& mesh : meshes) AddBox(model, mesh, half);
    return model;
  }
  static cMesh* AddBox(cObjectEntry* model, const std::string& name, VECTOR3 h) {
    const VECTOR3 positions[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                                  {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
    VECTOR3 normals[8];
    sMeshTexCoord uv[8];
    for (int i = 0; i < 8; ++i) {
      normals[i] = positions[i].Normalized();
      uv[i] = {static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1)};
    }
    static constexpr uint32_t kIndices[36] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                                              3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2};
    cMesh* mesh = CreateMeshFromArrays(model, name, positions, normals, uv, kIndices);
    sMeshRenderState::Write(mesh->RenderState->Visible, 1);
    return mesh;
  }
  // A shader registered as "shader/<name>" from a description naming the
  // uniforms (each "type name" or "type name size"). The pixel stage reads
  // every one: a uniform the text does not use is not laid out.
  cShader* Shader(const std::string& name, const std::vector<std::string>& uniforms) {
    std::string declarations;
    std::string uses = "float used = 0.0;";
    for (const std::string& uniform : uniforms) {
      const size_t space = uniform.find(' ');
      const size_t second = uniform.find(' ', space + 1);
      const std::string type = uniform.substr(0, space);
      const std::string variable = uniform.substr(space + 1, second - space - 1);
      declarations += "<" + type + " name=\"" + variable + "\"";
      if (second != std::string::npos) declarations += " size=\"" + uniform.substr(second + 1) + "\"";
      declarations += "/>";
      const std::string element = second != std::string::npos ? variable + "[0]" : variable;
      if (type == "float") {
        uses += "used += " + element + ";";
      } else if (type == "int") {
        uses += "used += float(" + element + ");";
      } else if (type == "mat4") {
        uses += "used += " + element + "[0][0];";
      } else {
        uses += "used += " + element + ".x;";
      }
    }
    AddFile("shader/" + name + ".cxsh", "<shader><uniforms>" + declarations +
                                            "</uniforms><vertex>gl_Position = vec4(get_position, 1.0);</vertex>"
                                            "<pixel>" +
                                            uses + "gl_FragColor = vec4(used);</pixel></shader>");
    return kernel->m_manShader->GetShader("shader/", name, 1);
  }
  cTexture* Texture(const std::string& name) {
    return kernel->m_manTexture->Create(name, TEXTURE_FORMAT_IMAGE, 1, 1, MANAGER_STATIC);
  }

  RecordingDrawList list;
};

inline MATRIX4 Translation(float x, float y, float z) {
  MATRIX4 m;
  MatrixTranslation(&m, x, y, z);
  return m;
}

inline void ExpectMatrixNear(const MATRIX4& actual, const MATRIX4& expected, float tolerance, const char* what) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << what << " element " << i;
}

}  // namespace zqv::tabletest
