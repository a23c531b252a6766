// What the lamp lightmap tests share: the headless kernel of the effect
// tests with the atlas, shader and sprite managers, lamp meshes and
// light-list files made by the test.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "draw2d/atlas_map.h"
#include "draw2d/draw2d_test_support.h"
#include "draw2d/sprite_manager.h"
#include "effects/lamp_light.h"
#include "effects/lamp_lightmap.h"
#include "effects_test_support.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/render_state.h"

namespace zqv::effects_test {

// The headless kernel with the atlas, shader and sprite managers; meshes
// and light-list files made by the test.
class LampKernel : public HeadlessEffects {
 protected:
  void SetUp() override {
    HeadlessEffects::SetUp();
    kernel->m_manAtlasMap = new cManAtlasMap();
    kernel->m_manShader = new cManShader();
    kernel->m_manSprite = new cManSprite(kernel);
  }
  void TearDown() override {
    for (auto& mesh : meshes) mesh->RenderState->Clear();
    meshes.clear();
    delete kernel->m_manSprite;
    kernel->m_manSprite = nullptr;
    delete kernel->m_manShader;
    kernel->m_manShader = nullptr;
    delete kernel->m_manAtlasMap;
    kernel->m_manAtlasMap = nullptr;
    HeadlessEffects::TearDown();
  }
  // A mesh of an object belongs to the object.
  cMesh* Mesh(const std::string& name, int32_t device, cObjectEntry* object = nullptr) {
    cMesh* mesh = new cMesh(object, 0);
    if (object == nullptr) meshes.emplace_back(mesh);
    mesh->Name = name;
    mesh->l_pPhySettings.Device = device;
    return mesh;
  }
  cMesh* BigLamp(const std::string& name) { return Mesh(name, kLampDeviceBigLamp); }
  // A registered texture named name (4 x 4 white).
  cTexture* Texture(const std::string& name) {
    files.Add("tex/" + name + ".tga", test2d::MakeTGA(4, 4));
    return kernel->m_manTexture->Get("tex/", name, 0, MANAGER_STATIC, false);
  }
  // An atlas over its own texture, items 8 x 8 pixels each.
  void Atlas(const std::string& name, const std::vector<std::string>& items) {
    files.Add("atlas/" + name + "_sheet.tga", test2d::MakeTGA(64, 64));
    std::string xml = "<root version=\"0\" linearFilterFix=\"false\"><texture id=\"" + name + "_sheet\"/><items>";
    int32_t x = 0;
    for (const std::string& item : items) {
      xml += "<item name=\"" + item + "\" x=\"" + std::to_string(x) + "\" y=\"0\" width=\"8\" height=\"8\"/>";
      x += 8;
    }
    files.Add("atlas/" + name + ".xml", xml + "</items></root>");
    ASSERT_NE(kernel->m_manAtlasMap->Load("atlas/", name, 0), nullptr);
  }
  // The game's own programs of these names, and the library they include,
  // as memory files.
  void ContentShaders(std::initializer_list<const char*> names) {
    files.Add("shader/lamplight.cxsh", test2d::ReadSourceFile("content/shader/lamplight.cxsh"));
    for (const char* name : names) {
      files.Add(std::string("shader/") + name + ".cxsh",
                test2d::ReadSourceFile(std::string("content/shader/") + name + ".cxsh"));
    }
  }
  void LightList(const std::string& renderer, const std::string& file, const std::string& xml) {
    files.Add("script/" + renderer + "/" + file + ".xml", xml);
  }

  test2d::MemoryFiles files;
  std::vector<std::unique_ptr<cMesh>> meshes;
};

}  // namespace zqv::effects_test
