// The GL fixture of the editor tests: the object drawing fixture (kernel,
// render device on a hidden window, camera, shader, texture, render-target
// and object managers) without its log capture, with an editor made over a
// library text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "../model/object_gl_fixture.h"
#include "editor/editor.h"
#include "editor_fixture.h"
#include "model/object_entry.h"
#include "model/procedural_mesh.h"

namespace zqv::editortest {

struct EditorGLFixture : ObjectGLFixture {
  std::unique_ptr<cEditor> editor;

  void SetUp() override {
    ObjectGLFixture::SetUp();
    // The tests read what the editor prints to standard output themselves.
    log.reset();
  }
  // False without a display; the editor is made after the device started.
  bool StartEditor(const std::string& library) {
    if (!Start("editor test")) return false;
    editor = MakeEditor(library);
    return true;
  }
  void TearDown() override {
    editor.reset();
    ObjectGLFixture::TearDown();
  }

  // Registers the object with one flat mesh of that name spanning
  // (x0, z0) .. (x1, z1) at height y.
  static cObjectEntry* AddFlatObject(const std::string& object, const std::string& mesh, float x0, float z0, float x1,
                                     float z1, float y = 0.0f) {
    const VECTOR3 positions[4] = {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}};
    const VECTOR3 normals[4] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    const sMeshTexCoord uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    cObjectEntry* entry = GetKernel()->m_manObject->Create(object, 0);
    CreateMeshFromArrays(entry, mesh, positions, normals, uv, indices);
    return entry;
  }
};

}  // namespace zqv::editortest
