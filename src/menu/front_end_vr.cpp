#include "menu/front_end_vr.h"

#include <string>

#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/vr_device.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_properties.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "vr/base_vr.h"

namespace zqv {

namespace {

constexpr const char* kVRObjectFolder = "object/common/vr/";
constexpr const char* kVRPropertyFolder = "script/common/vr/";
const char* const kVRObjects[] = {"vr_menu_panel"};

}  // namespace

cXBaseVR* FrontEndHeadset(cXKernel* kernel) {
  cXD3D* device = kernel != nullptr ? kernel->m_d3d : nullptr;
  if (device == nullptr || device->GetRenderState(kRenderStateVR) == 0) return nullptr;
  return dynamic_cast<cXBaseVR*>(device->GetVRDevice());
}

void StartFrontEndVR(cXKernel* kernel) {
  if (kernel == nullptr || kernel->m_d3d == nullptr || !kernel->HasSwitch("vr")) return;
  cXD3D* device = kernel->m_d3d;
  device->SetRenderState(kRenderStateVR, 1);
  device->CreateVRDevice();
  iVRDevice* vr = device->GetVRDevice();
  if (vr == nullptr || !vr->IsReady()) {
    // No runtime or no headset (the device logged which): VR rendering stays
    // off, or the desktop window would never be drawn.
    device->SetVRDevice(nullptr);
    device->SetRenderState(kRenderStateVR, 0);
    return;
  }
  cXBaseVR* headset = FrontEndHeadset(kernel);
  if (headset != nullptr) {
    headset->standing = kernel->GetSwitchValue("vr") == "seat" ? 0 : 1;
    // The eyes multisample as the table's scene capture does.
    const int32_t msaa =
        kernel->m_variableTable != nullptr ? kernel->m_variableTable->Get("options_MSAA")->GetInt() : 0;
    headset->sampleCount = c_pinballtable::CaptureSamples(msaa);
  }
  if (kernel->m_manRenderTarget != nullptr && kernel->m_manRenderTarget->Search("dialog") == nullptr) {
    kernel->m_manRenderTarget->Add("dialog", 1920, 1080, 0x2);
  }
  cRenderTarget* dialogs = kernel->m_manRenderTarget != nullptr ? kernel->m_manRenderTarget->Search("dialog") : nullptr;
  if (kernel->m_manObject != nullptr) {
    for (const char* name : kVRObjects) {
      if (kernel->m_manObject->Load(kVRObjectFolder, name, name, MANAGER_STATIC, 0) == nullptr) {
        XLog(LOG_WARNING, "c_menu", "VR object %s%s not found", kVRObjectFolder, name);
      }
    }
    // The panel shows the play screen's dialogs, blended by their alpha.
    cObjectEntry* panel = kernel->m_manObject->Search("vr_menu_panel");
    if (panel != nullptr) LoadObjectXML(kVRPropertyFolder, "vr_menu_panel", panel, nullptr);
    for (cMesh* mesh = panel != nullptr ? panel->GetFirstMesh() : nullptr; mesh != nullptr; mesh = mesh->Next) {
      if (dialogs != nullptr) mesh->SetTexture(0, dialogs->GetColorTexture());
    }
  }
  if (headset != nullptr) headset->ResetSeatedPose();
}

void DrawFrontEndDevices(cXKernel* kernel) {
  cXBaseVR* headset = FrontEndHeadset(kernel);
  if (headset == nullptr) return;
  for (sVRController* device : headset->GetDevices(false)) headset->DrawDevice(device);
}

void FadeFrontEndToBlack(cXKernel* kernel) {
  if (cXBaseVR* headset = FrontEndHeadset(kernel)) headset->FadeToColor(0.2f, 0.0f, 0.0f, 0.0f, 1.0f, true);
}

}  // namespace zqv
