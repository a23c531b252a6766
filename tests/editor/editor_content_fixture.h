// The drawing tests' fixture with content: the GL fixture plus the package
// the build makes (the fixture models of object/editor/fixture/), the model
// reader, a sprite manager, the editor's shaders read from the sources, the
// editor's targets and a lightmap atlas.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../draw2d/draw2d_test_support.h"
#include "draw2d/atlas_gen.h"
#include "draw2d/sprite_manager.h"
#include "editor_gl_fixture.h"
#include "gfx/camera_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "model/dat_object.h"
#include "model/mesh.h"
#include "model/mesh_draw_seams.h"
#include "model/model_reader.h"
#include "support/package_mount.h"

namespace zqv::editortest {

inline const char* kContentLibrary = R"(<library>
  <group id="rivovid" path="fixture"><entry file="table"><mesh id="*playfield*" texture="pf"/></entry></group>
  <group id="post" path="fixture"><base file="post"><reference group="cap" position="hook_*"/></base></group>
  <group id="cap" path="fixture"><entry file="cap"/></group>
  <group id="lamp" path="fixture"><entry file="big" static="true"/></group>
  <group id="cover" path="fixture"><entry file="cover"><mesh id="*matcover*" texture="pf"/></entry></group>
  <group id="picker" path="fixture"><entry file="pickquad"/></group>
  <texture id="pf" path="fixture"><entry file="fixture"/></texture>
  <texture id="metal" path="fixture"><entry file="fixture"/></texture>
  <paint id="playfield" path="pictures">
    <entry file="pf_512x1024_a"/><entry file="pf_512x512_b"/><entry file="pf_256x256_c"/></paint>
  <paint id="pattern" path="patterns"><entry file="wide"/></paint>
</library>)";

inline const char* kEditorShaders[] = {"linecol",         "linetx",     "lightmap",           "lightmap_test",
                                       "ed_color_indx",   "ed_contour", "ed_color_indx_tx",   "ed_playfield",
                                       "ed_playfield_tx", "reflection", "reflection_plastic", "reflection_glass",
                                       "ed_icon"};

// One mesh asked to draw: the override shader, the object's matrix, the
// editor's pick id and the camera at that moment.
struct sDraw {
  std::string mesh;
  std::string shader;  // the override, or empty
  MATRIX4 matrix;      // the object's
  uint32_t pickId;
  VECTOR3 eye;
  float fieldOfView;
  float lineColor[4];  // "lineColor5" of the override (or of "linecol")
};

// The object manager's draw list, recording instead of drawing.
class RecordingList : public iMeshDrawList {
 public:
  RecordingList(cEditor* editor, cManShader* shaders) : m_editor(editor), m_shaders(shaders) {}
  void AddMesh(cMesh* mesh) override {
    sDraw draw;
    draw.mesh = mesh->Name;
    cShader* override = m_shaders->GetOverride();
    draw.shader = override != nullptr ? override->GetName() : "";
    draw.matrix = *mesh->GetParent()->GetMatrixPtr();
    draw.pickId = m_editor->currentPickId;
    cManCamera* camera = GetKernel()->m_manCamera;
    draw.eye = camera != nullptr ? camera->GetEye() : VECTOR3{0, 0, 0};
    draw.fieldOfView = camera != nullptr ? camera->GetFov() : 0.0f;
    cShader* tinted = override != nullptr ? override : m_shaders->Lookup("linecol");
    cShaderVariable* colour = tinted != nullptr ? tinted->findVariable("lineColor5") : nullptr;
    if (colour == nullptr || !colour->getFloat4(draw.lineColor, 0))
      std::fill(draw.lineColor, draw.lineColor + 4, -1.0f);
    draws.push_back(draw);
  }
  // The meshes drawn whose name has the part, in order.
  std::vector<std::string> Named(const std::string& part) const {
    std::vector<std::string> names;
    for (const sDraw& draw : draws) {
      if (draw.mesh.find(part) != std::string::npos) names.push_back(draw.mesh);
    }
    return names;
  }
  const sDraw* Find(const std::string& mesh) const {
    for (const sDraw& draw : draws) {
      if (draw.mesh == mesh) return &draw;
    }
    return nullptr;
  }
  std::vector<sDraw> draws;

 private:
  cEditor* m_editor;
  cManShader* m_shaders;
};

struct EditorContentGL : EditorGLFixture {
  test2d::MemoryFiles files;
  std::unique_ptr<testsupport::PackageMount> package;
  cAtlasMapGen atlas{0};

  void SetUp() override {
    EditorGLFixture::SetUp();
    package = std::make_unique<testsupport::PackageMount>(ZQV_CONTENT_PACKAGE);
    SetModelReader(GetDATModelReader());
    kernel->m_manSprite = new cManSprite(kernel);
    files.Add("shader/standard.cxsh", test2d::ReadSourceFile("content/shader/standard.cxsh"));
    files.Add("shader/ssao.cxsh", test2d::ReadSourceFile("content/shader/ssao.cxsh"));
    for (const char* name : kEditorShaders) {
      files.Add(std::string("shader/editor/") + name + ".cxsh",
                test2d::ReadSourceFile(std::string("content/shader/editor/") + name + ".cxsh"));
    }
  }
  void TearDown() override {
    editor.reset();
    delete kernel->m_manSprite;
    kernel->m_manSprite = nullptr;
    SetModelReader(nullptr);
    EditorGLFixture::TearDown();
    package.reset();
  }

  // The device, the shaders and the editor's targets, then the editor over
  // the library.
  bool BeginWith(const std::string& library) {
    if (!Start("editor draw test")) return false;
    EXPECT_TRUE(package->present) << "the content package is missing";
    shaders->GetShader("shader/", "standard", 1);
    for (const char* name : kEditorShaders) EXPECT_NE(shaders->GetShader("shader/editor/", name, 1), nullptr) << name;
    textures->Create("rtg_ligmap_tx", 1, 16, 16, 1);
    for (const char* name : {"rtg_indx", "rtg_mask"}) {
      targets->Create(name, textures->Create(std::string(name) + "_tx", 1, 512, 512, 1), nullptr, nullptr, nullptr);
    }
    editor = MakeEditor(library);
    editor->lightmapAtlas = &atlas;
    return true;
  }

  sPlacedObject& Place(const std::string& group, VECTOR3 position, const std::string& placeId) {
    return editortest::PlaceObject(*editor, group, position, placeId);
  }
  cObjectEntry* Model(const std::string& file) { return objects->Lookup(file); }
};

}  // namespace zqv::editortest
