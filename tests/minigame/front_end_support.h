// A kernel with a render device, texture manager, variable table and model
// manager, and a root dialog whose named controls the front end's lookups
// find; everything is taken down again after the test.
#pragma once

#include <gtest/gtest.h>

#include "gfx/render_device.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "kernel/variable_table.h"
#include "model/object_manager.h"
#include "ui/dialog.h"
#include "ui/dialog_registry.h"

namespace zqv {

// The dialog framework's lookups over a root of named controls, and a
// model manager with one model.
class FrontEndHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel = GetKernel();
    kernel->m_d3d = new cXD3D(kernel);
    kernel->m_d3d->OnTargetBound(1024, 768);
    kernel->m_manTexture = new cManTexture();
    kernel->m_variableTable = new cVariableTable();
    kernel->m_manObject = new cManObject();
    root = new cDialog("root");
    TopLevelDialogs().push_back(root);
  }
  void TearDown() override {
    DeleteTopLevelDialogs();
    DialogRegistry().clear();
    delete kernel->m_manObject;
    kernel->m_manObject = nullptr;
    delete kernel->m_variableTable;
    kernel->m_variableTable = nullptr;
    delete kernel->m_manTexture;
    kernel->m_manTexture = nullptr;
    delete kernel->m_d3d;
    kernel->m_d3d = nullptr;
  }
  template <class T>
  T* add(const char* name) {
    T* child = new T(name);
    root->AddChild(child, true);
    return child;
  }

  cXKernel* kernel = nullptr;
  cDialog* root = nullptr;
};

}  // namespace zqv
