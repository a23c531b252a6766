// Dialog sets held in memory files and loaded with the dialog loader, on a
// PC device.
#pragma once

#include <string>
#include <vector>

#include "ui/dialog.h"
#include "ui/files/dialog_loader.h"
#include "widget_fixture.h"

namespace zqv {

class DialogLoaderFixture : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    m_kernel->m_d3d->SetDeviceId(CXD3D_DEVICEID_PC);
  }

  // "ui/<name>.xml" holding the text.
  void AddSet(const std::string& name, const std::string& xml) {
    AddFile("ui/" + name + ".xml", std::vector<uint8_t>(xml.begin(), xml.end()));
  }
  // Loads "ui/<name>.xml" holding the text; the root is deleted by TearDown.
  cDialog* Load(const std::string& xml, const std::string& name = "set") {
    AddSet(name, xml);
    cDialogLoader loader;
    return loader.Load("ui/", name, nullptr);
  }
  static std::string Menu(const std::string& inside) {
    return "<dialogs><menu name=\"m\">" + inside + "</menu></dialogs>";
  }
  float Var(const char* name) {
    cVariableTable* table = m_kernel->m_variableTable;
    return table->Exists(name) ? table->Get(name)->GetFloat() : -999.0f;
  }
  static std::vector<std::string> ChildNames(cDialogBase* parent) {
    std::vector<std::string> names;
    for (cDialogBase* child : parent->GetChildren()) names.emplace_back(child->GetName());
    return names;
  }
};

}  // namespace zqv
