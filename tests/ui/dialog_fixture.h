// A kernel with what the control framework reads: a render device of a
// chosen view size (no GL context needed), a texture manager and a variable
// table. Every process-wide list of the framework is emptied afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/render_device.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "kernel/variable_table.h"
#include "ui/dialog.h"
#include "ui/dialog_events.h"
#include "ui/dialog_hooks.h"
#include "ui/dialog_layout.h"
#include "ui/dialog_registry.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

class DialogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kernel = GetKernel();
    m_kernel->m_d3d = new cXD3D(m_kernel);
    SetViewSize(1024, 768);
    m_kernel->m_manTexture = new cManTexture();
    m_kernel->m_variableTable = new cVariableTable();
    GetDialogFrameworkSettings() = sDialogFrameworkSettings{};
  }

  void TearDown() override {
    DeleteTopLevelDialogs();
    DialogRegistry().clear();
    DialogEventQueue().clear();
    DialogMessageQueue().clear();
    DeferredLayoutQueue().clear();
    GetDialogFrameworkSettings() = sDialogFrameworkSettings{};
    DeleteComponents();
  }

  // The components SetUp made, without touching the framework's state.
  void DeleteComponents() {
    delete m_kernel->m_variableTable;
    m_kernel->m_variableTable = nullptr;
    delete m_kernel->m_manTexture;
    m_kernel->m_manTexture = nullptr;
    delete m_kernel->m_d3d;
    m_kernel->m_d3d = nullptr;
  }

  void SetViewSize(int32_t width, int32_t height) { m_kernel->m_d3d->OnTargetBound(width, height); }

  // A root listed as a top-level dialog, deleted by TearDown.
  cDialog* MakeRoot(const char* name = "root") {
    cDialog* root = new cDialog(name);
    TopLevelDialogs().push_back(root);
    return root;
  }

  template <class T = cDialog>
  T* AddTo(cDialogBase* parent, const char* name, bool registerName = true) {
    T* child = new T(name);
    parent->AddChild(child, registerName);
    return child;
  }

  cXKernel* m_kernel = nullptr;
};

// Rectangles compared component by component with a float tolerance.
inline void ExpectRect(const sDialogRect& actual, const sDialogRect& expected, const std::string& what) {
  EXPECT_NEAR(actual.left, expected.left, 1e-5f) << what << " left";
  EXPECT_NEAR(actual.top, expected.top, 1e-5f) << what << " top";
  EXPECT_NEAR(actual.right, expected.right, 1e-5f) << what << " right";
  EXPECT_NEAR(actual.bottom, expected.bottom, 1e-5f) << what << " bottom";
}

}  // namespace zqv
