#include "editor/artwork/artwork_host.h"

#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/internal/cover_passes.h"
#include "editor/artwork/internal/draw_records.h"
#include "editor/artwork/internal/panels.h"
#include "editor/artwork/internal/resources.h"
#include "editor/editor_print.h"
#include "gfx/camera_manager.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "math/matrix.h"
#include "model/object_manager.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

constexpr const char* kLoadedShaders[] = {"linecol",      "linetx",          "linecol3d",        "linetx3d",
                                          "line",         "color",           "lightmap",         "lightmap_test",
                                          "ed_icon",      "ed_color_indx",   "ed_color_indx_tx", "ed_contour",
                                          "ed_playfield", "ed_playfield_tx", "ed_playfield2_tx", "ed_txmap_tx",
                                          "ed_cover",     "ed_cover_tx",     "ed_mask_indx",     "ed_mask_indx3d"};

struct sTargetSpec {
  const char* name;
  int32_t width;
  int32_t height;
};
constexpr sTargetSpec kTargets[] = {{"rtg_indx", 512, 512},
                                    {"rtg_mask", 512, 512},
                                    {"rtg_mask2", 512, 512},
                                    {"rtg_covermask", 2048, 4096},
                                    {"rtg_cubeball_nodel", 256, 256}};

void SetButtonLabel(const char* name, const char* label) {
  if (auto* button = static_cast<cDialogButton*>(FindDialogButton(name))) button->SetLabel(label);
}

void SetRadioFirst(const char* name) {
  if (auto* radio = static_cast<cDialogRadioPanel*>(FindDialogRadioPanel(name))) radio->SetIndex(0, false, true);
}

void SendToGame(const char* text) {
  cXKernel* kernel = GetKernel();
  if (kernel != nullptr && kernel->m_eventControl != nullptr) kernel->m_eventControl->SendMessage("game", text);
}

}  // namespace

struct cArtworkEditorHost::sTableView {
  cCameraState state;
  float fov = 0;
  float zNear = 0;
  float zFar = 0;
  VECTOR3 up{0, 0, 0};
};

cArtworkEditorHost::cArtworkEditorHost() = default;

cArtworkEditorHost::~cArtworkEditorHost() = default;

void cArtworkEditorHost::Init() {
  // The next editor comes back to the pages the last one left.
  if (m_editor != nullptr) m_lastPanelType = m_editor->panels().lastPanelType();
  m_editor = std::make_unique<cEditor2>();
  cEditor2& editor = *m_editor;
  editor.panels().setLastPanelType(m_lastPanelType);

  // A resource the last editor released stays registered, marked, until the
  // next collection: loading it again keeps it.
  auto gone = [](const auto* resource) { return resource == nullptr || resource->IsMarkedForClearUp(); };
  if (cManShader* shaders = editor.m_manShader; shaders != nullptr && gone(shaders->Lookup("linecol"))) {
    for (const char* name : kLoadedShaders) {
      const bool common = std::string(name) != "line" && std::string(name) != "color";
      shaders->GetShader(common ? "shader/editorcommon/" : "shader/", name, 0);
    }
  }

  if (editor.m_manTexture != nullptr && editor.m_manRenderTarget != nullptr) {
    for (const sTargetSpec& spec : kTargets) {
      const std::string name = spec.name;
      const bool cubeBall = name == "rtg_cubeball_nodel";
      cTexture* texture = editor.m_manTexture->Lookup(name + "_tx");
      if (!gone(texture) && !cubeBall) continue;
      if (gone(texture)) texture = editor.CreateTargetTexture(name + "_tx", 1, spec.width, spec.height);
      editor.m_manRenderTarget->Create(name, texture, nullptr, nullptr, nullptr);
      editor.resources().keepTarget(name);
    }
  }

  if (editor.m_manObject != nullptr) {
    editor.makeCircleMesh(1.0f, 24);
    editor.makeRingMesh(1.0f, 24);
    for (const auto& [width, height] : {std::pair{256, 256}, {256, 512}, {512, 512}, {512, 1024}, {64, 64}}) {
      editor.ensureSimpleQuad(width, height);
    }
  }

  editor.fov3d = 35.0f;
  SetButtonLabel("cam3d_button", "Camera\n3D");
  // The camera stays the table's until the editor is shown.
  SetupEditCamera();
  ResetPanels();
  RefreshPanels();
  active = true;
}

void cArtworkEditorHost::Release() {
  GiveCameraBack();
  if (m_editor == nullptr) {
    active = false;
    return;
  }
  cEditor2& editor = *m_editor;
  Rebuild();
  editor.clearGridDialog();
  editor.ReleaseObjects();
  editor.resources().ReleaseCreatedObjects(editor);
  editor.releaseNumberedTargets();
  editor.drawRecords().dropShaderCallbacks(editor);
  editor.ReleaseTargets();
  editor.ReleaseTextures();
  if (editor.m_manShader != nullptr) {
    for (const char* name : kLoadedShaders) {
      if (std::string(name) != "lightmap") editor.m_manShader->ClearUpByName(name);
    }
  }
  m_lastPanelType = editor.panels().lastPanelType();
  m_editor.reset();
  active = false;
}

void cArtworkEditorHost::LoadTableArtwork(const std::string& tableId, cRivovidTable* table) {
  if (m_editor == nullptr) Init();
  m_editor->hostTable = table;
  m_editor->setTable(tableId);
}

void cArtworkEditorHost::SetupEditCamera() {
  if (m_editor == nullptr || !active) return;
  TakeCamera();
  m_editor->applyCamera();
}

void cArtworkEditorHost::Close() {
  active = false;
  GiveCameraBack();
}

void cArtworkEditorHost::TakeCamera() {
  cManCamera* camera = m_editor != nullptr ? m_editor->m_manCamera : nullptr;
  if (camera == nullptr || m_tableView != nullptr) return;
  m_tableView = std::make_unique<sTableView>();
  camera->GetState(&m_tableView->state);
  m_tableView->fov = camera->GetFov();
  m_tableView->zNear = camera->GetNear();
  m_tableView->zFar = camera->GetFar();
  m_tableView->up = camera->GetUp();
}

void cArtworkEditorHost::GiveCameraBack() {
  if (m_tableView == nullptr) return;
  cManCamera* camera = m_editor != nullptr ? m_editor->m_manCamera : nullptr;
  if (camera != nullptr) {
    camera->SetState(m_tableView->state);
    camera->SetFov(m_tableView->fov);
    camera->SetNearFar(m_tableView->zNear, m_tableView->zFar);
    camera->SetUp(m_tableView->up);
  }
  m_tableView.reset();
}

void cArtworkEditorHost::CleanPendingLayers() {
  if (m_editor != nullptr) m_editor->renderRainbowTextures();
}

void cArtworkEditorHost::Render(int32_t flag) {
  if (m_editor != nullptr && flag == 0) m_editor->renderMaskPass(0);
}

void cArtworkEditorHost::DrawLayers() {
  if (m_editor == nullptr) return;
  cEditor2& editor = *m_editor;
  editor.pendingLayers.clear();
  if (editor.layerFlag == 0) return;
  editor.layerCounter = 0;
  for (const auto& [key, group] : editor.polyGroups) {
    if (key != "000") editor.drawGroup(1, nullptr, nullptr, key, 0, 0);
  }
}

void cArtworkEditorHost::DrawCover() {
  if (m_editor != nullptr) m_editor->drawContours();
}

void cArtworkEditorHost::Rebuild() {
  if (m_editor == nullptr) return;
  cEditor2& editor = *m_editor;
  editor.coverPasses().contours().clear();
  editor.selectedPoly = kNoPoly;
  editor.selectedPolys.clear();
  if (editor.polyGroups.count("0") != 0) editor.setCurrentGroup("0");
  editor.renderMaskPass(1);
  editor.clearDrawLists();
  editor.rememberPlayfieldTexture();
  editor.renderGroupTextures();
  editor.applyArtworkTargets();
  editor.resetDrawRecords();
}

void cArtworkEditorHost::ResetPanels() {
  SetRadioFirst("cover_radio");
  SetRadioFirst("build_radio");
  SendToGame("MSG_radio_playfield");
  SendToGame("MSG_panel_Select_poly");
}

void cArtworkEditorHost::UpdateCameraButton() {
  if (m_editor == nullptr) return;
  if (m_editor->view3d == 1) {
    SetButtonLabel("cam3d_button", "Camera\n3D");
    cameraAngles[0] = 145.0f;
    cameraAngles[1] = -0.5f;
    cameraTarget[2] = -122.0f;
  } else {
    SetButtonLabel("cam3d_button", "Camera\n2D");
    cameraTarget[2] = -12.0f;
  }
  cameraTarget[0] = -1.0f;
  cameraTarget[1] = 175.0f;
}

void cArtworkEditorHost::ApplyView() {
  if (m_editor == nullptr) return;
  view2d = 0;
  m_editor->view3d = 1;
  UpdateCameraButton();
  if (!active) return;
  SetupEditCamera();
  if (cManCamera* camera = m_editor->m_manCamera) {
    camera->Snap();
    camera->Update(0.01f);
  }
}

void cArtworkEditorHost::GetPlaneAxes(VECTOR3& right, VECTOR3& down) const {
  right = {0, 0, 0};
  down = {0, 0, 0};
  if (m_editor == nullptr || m_editor->m_manCamera == nullptr) return;
  const float* m = m_editor->m_manCamera->View().m;
  right = {m[0], 0.0f, m[8]};
  down = {-m[1], -0.0f, -m[9]};
}

void cArtworkEditorHost::SaveSlot() {
  if (m_editor == nullptr) return;
  m_editor->savePolyFile(false);
  m_editor->saveOwnedItems(false);
}

void cArtworkEditorHost::Save() {
  SaveSlot();
  ApplyView();
}

void cArtworkEditorHost::LoadSlot() {
  if (m_editor == nullptr) return;
  cEditor2& editor = *m_editor;
  editor.loadPolyFile(false);
  editor.loadOwnedItems(false);
  editor.cleanLoadedGroups();
  editor.clearDrawLists();
  editor.selectedPoly = kNoPoly;
  editor.selectedPolys.clear();
  editor.setCurrentGroup("0");
  editor.renderMaskPass(1);
  editor.renderGroupTextures();
  editor.applyArtworkTargets();
  editor.resetDrawRecords();
}

void RegisterArtworkEditor() {
  SetArtworkEditorFactory([]() -> ArtworkEditorHolder* {
    auto* host = new cArtworkEditorHost();
    host->Init();
    return host;
  });
}

}  // namespace zqv
