#include "editor/editor_screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "draw2d/atlas_gen.h"
#include "draw2d/line_batch.h"
#include "draw2d/sprite_manager.h"
#include "editor/editor.h"
#include "editor/editor_print.h"
#include "editor/lightmap_gen.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/key_codes.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "ui/controls/dialog_button.h"
#include "ui/dialog.h"
#include "ui/dialog_base.h"
#include "ui/dialog_events.h"
#include "ui/dialog_message.h"
#include "ui/dialog_registry.h"
#include "ui/dialog_script.h"
#include "ui/files/dialog_loader.h"

namespace zqv {

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kPi = 3.14159265358979f;
constexpr float kDefaultPickPlane = 108.9f;
constexpr float kMoveSpeed = 100.0f;
constexpr int32_t kPage = 40;
constexpr int32_t kMoveStick = 26, kLookStick = 27;

// The shaders the frame and the tools use, in loading order.
constexpr struct {
  const char* folder;
  const char* name;
} kShaders[] = {{"shader/editor/", "linea"},
                {"shader/editor/", "linecol"},
                {"shader/editor/", "linetx"},
                {"shader/", "color"},
                {"shader/editor/", "lightmap"},
                {"shader/editor/", "lightmap_test"},
                {"shader/editor/", "ed_icon"},
                {"shader/editor/", "ed_color_indx"},
                {"shader/editor/", "ed_color_indx_tx"},
                {"shader/editor/", "ed_contour"},
                {"shader/editor/", "ed_playfield"},
                {"shader/editor/", "ed_playfield_tx"}};

bool HasFrameComponents(const cXKernel* k) {
  return k != nullptr && k->m_window != nullptr && k->m_d3d != nullptr && k->m_manTexture != nullptr &&
         k->m_manSprite != nullptr && k->m_manCamera != nullptr && k->m_manObject != nullptr &&
         k->m_manShader != nullptr && k->m_clock != nullptr && k->m_controll != nullptr &&
         k->m_variableTable != nullptr;
}

bool HasText(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

c_Editor::c_Editor(const char* name) : iBaseEventEntry(name) {}

c_Editor::~c_Editor() = default;

int c_Editor::Init() {
  cXKernel* kernel = GetKernel();
  if (!HasFrameComponents(kernel) || kernel->m_manSound == nullptr) return 0;
  m_editor = std::make_unique<cEditor>(kLibrary);
  m_lines = std::make_unique<cLineBatch>(kernel);
  cManShader* shaders = kernel->m_manShader;
  for (const auto& shader : kShaders) {
    // "color" may be loaded already by someone else.
    if (std::strcmp(shader.name, "color") == 0 && shaders->Lookup("color") != nullptr) continue;
    shaders->GetShader(shader.folder, shader.name, 1);
  }
  m_lines->SetShader(shaders->Lookup("linea"));
  for (const char* target : {"rtg_indx", "rtg_mask"}) {
    cTexture* texture = kernel->m_manTexture->Create(std::string(target) + "_tx", 1, 512, 512, 1);
    if (kernel->m_manRenderTarget != nullptr) {
      kernel->m_manRenderTarget->Create(target, texture, nullptr, nullptr, nullptr);
    }
  }
  cManCamera* camera = kernel->m_manCamera;
  camera->SetMode(3);
  camera->SetEyeInput({0.0f, 170.0f, 0.0f});
  camera->SetNearFar(10.0f, 1000.0f);
  for (const auto& [w, h] : {std::pair{256, 256}, {256, 512}, {512, 512}, {512, 1024}, {64, 64}}) {
    m_editor->ensureSimpleQuad(w, h);
  }
  m_atlas = std::make_unique<cAtlasMapGen>(0);
  m_editor->lightmapAtlas = m_atlas.get();
  return 1;
}

int c_Editor::Enter() {
  cXKernel* kernel = GetKernel();
  if (!HasFrameComponents(kernel) || m_editor == nullptr) return 0;
  kernel->m_clock->Reset();
  kernel->m_clock->Update();
  sWindowSettings settings;
  settings.SetSize(1024, 768);
  kernel->m_window->ApplyWindowSettings(&settings);
  {
    cDialogLoader loader;
    m_menu = loader.Load(kMenuFolder, kMenu, this);
  }
  if (m_menu != nullptr) {
    m_menu->VisitTree();
    m_menu->UpdateFrame(0.0f);
  }
  m_baker = std::make_unique<cLightmapGen>();
  m_baker->cacheComponents();
  m_baker->setup(64);
  m_baker->clearLightmapTarget();
  m_baker->releaseTargets();
  // The edited textures exist from the start, as after a load: a playfield
  // mesh whose texture is missing is not drawn, and the table's floor would
  // stay out of the object view (and out of its lightmap) until the
  // playfield view was first opened.
  m_editor->createPlayfieldTargets();
  m_editor->rebuildAllPolyTextures();
  m_editor->fieldOfView3D = 35.0f;
  kernel->m_manCamera->SetFov(35.0f);
  m_editor->diagnosticsCountdown = 3;
  return 1;
}

void c_Editor::reloadEditorData() {
  cEditor& e = *m_editor;
  e.loadPlaced(false);
  e.loadPoly(false);
  for (const std::string& name : e.generatedNames) e.releaseRenderTarget(name);
  e.generatedNames.clear();
  e.panelChoice = 0;
  e.meshOverride = nullptr;
  e.currentGroup = nullptr;
  e.currentEntry = nullptr;
  e.rememberedGroup = nullptr;
  e.rememberedEntry = nullptr;
  e.selection.clear();
  e.selectedObject = nullptr;
  e.atlasRects.clear();
  if (m_atlas != nullptr) m_atlas->Clear();
  e.selectedPoly = kNoPoly;
  e.selectedPolys.clear();
  e.diagnosticsCountdown = 3;
  if (!e.groups.empty()) {
    sLibraryGroup& first = e.groups.begin()->second;
    e.currentGroup = e.rememberedGroup = &first;
    sLibraryEntry* entry = !first.entries.empty() ? &first.entries.front()
                           : !first.bases.empty() ? &first.bases.front()
                                                  : nullptr;
    e.currentEntry = e.rememberedEntry = entry;
    e.removeUnplaced();
    e.addPlaced(true);
    e.refreshPanels();
  }
  e.selectGroupByName(cEditor::kTableGroup);
  e.selectPlaced(e.selectedObject, true);
  e.openEditedTexture();
  e.createPlayfieldTargets();
  e.rebuildAllPolyTextures();
  e.hideSelectionItem = 1;
  e.selectedObject = nullptr;
  e.refreshPanels();
  if (cDialogBase* status = FindDialog("render_status_menu")) status->SetVisible(false, true);
  statusUntilPress = false;
}

float c_Editor::pickPlaneHeight() {
  cXKernel* kernel = GetKernel();
  float height = kDefaultPickPlane;
  if (cObjectEntry* playfield = kernel->m_manObject->Lookup("playfield")) {
    if (cMesh* mesh = playfield->GetMesh("playfield")) height = mesh->GetCenter().y;
  }
  if (m_editor->polyMode && m_editor->selectedObject != nullptr) {
    sLibraryGroup* group = m_editor->groupOfPlaced(*m_editor->selectedObject);
    sLibraryEntry* entry = nullptr;
    if (group != nullptr) {
      entry = !group->entries.empty() ? &group->getEntry(m_editor->selectedObject->placeID)
              : !group->bases.empty() ? &group->bases.front()
                                      : nullptr;
    }
    float box[6];
    editorBaseTools::getPlayfieldBounds(entry != nullptr ? m_editor->getEntryModel(*entry) : nullptr, box);
    height = box[4];
  }
  return height;
}

void c_Editor::updateCamera(float dt) {
  cXKernel* kernel = GetKernel();
  cXControll* input = kernel->m_controll;
  cManCamera* camera = kernel->m_manCamera;
  const bool view3D = m_editor->viewFlag != 0;
  const bool cheat = kernel->HasSwitch("cheat");
  if (view3D) camera->SetFov(m_editor->fieldOfView3D);
  pitch = std::fmod(pitch, 360.0f);
  if (pitch < 0) pitch += 360.0f;
  yaw = std::fmod(yaw, 360.0f);
  if (yaw < 0) yaw += 360.0f;

  float lookX = 0, lookY = 0, moveX = 0, moveZ = 0;
  for (sControllerProfile* profile : input->GetConnectedProfiles()) {
    input->SetProfile(profile);
    const sInputPair look = input->GetStick(kLookStick);
    lookX += look.x * 200.0f;
    lookY += look.y * 200.0f;
    const sInputPair move = input->GetStick(kMoveStick);
    moveX += move.x;
    moveZ += move.y;
  }
  float p = pitch;
  float w = yaw;
  if (input->IsMouseButtonDown(1)) {
    // The turn follows the pointer's movement of this update (previous
    // minus current), not where the pointer is.
    const sInputPair motion = input->GetPointerDelta();
    p = pitch + motion.y * static_cast<float>(kernel->m_d3d->GetHeight()) * 0.2f;
    w = yaw - motion.x * static_cast<float>(kernel->m_d3d->GetWidth()) * 0.2f;
  }
  pitch = p - lookY * 0.2f;
  yaw = w + lookX * 0.2f;
  if (input->IsKeyDown(kKeyW)) moveZ -= 1;
  if (input->IsKeyDown(kKeyS)) moveZ += 1;
  if (input->IsKeyDown(kKeyA)) moveX -= 1;
  if (input->IsKeyDown(kKeyD)) moveX += 1;

  const float wheel = input->GetMouseState().y;
  float v = 0;
  if (cheat) {
    if (input->IsKeyDown(kKeypadMinus)) v = -1;
    if (input->IsKeyDown(kKeypadPlus)) v += 1;
  }
  if (view3D) v -= wheel * 0.3f;

  const float P = pitch * kDegrees;
  const float Y = yaw * kDegrees;
  const float dx = -std::cos(P) * std::sin(-Y) * moveZ - std::cos(P) * std::sin(-Y + kPi / 2) * moveX;
  const float dz = std::cos(P) * std::cos(Y) * moveZ - std::cos(P) * std::cos(Y + kPi / 2) * moveX;
  const VECTOR3 d = VECTOR3{dx, v, dz}.Normalized();
  orbitCentre = orbitCentre.Add(d.Scale(dt * kMoveSpeed));

  orbitCentre.y = std::max(orbitCentre.y, 130.0f);
  orbitCentre.y = std::min(orbitCentre.y, view3D ? 180.0f : 200.0f);
  if (!cheat) {
    orbitCentre.x = std::clamp(orbitCentre.x, -114.68f, 114.68f);
    orbitCentre.z = std::clamp(orbitCentre.z, -196.0f, 32.67f);
    pitch = std::clamp(pitch, 105.0f, 180.0f);
    float turned = yaw < 180.0f ? yaw + 360.0f : yaw;
    yaw = std::clamp(turned, 285.0f, 435.0f) - 360.0f;
  }

  if (!view3D) {
    pitch = 95.0f;
    yaw = 0.0f;
    camera->SetEyeInput({orbitCentre.x, orbitCentre.y + 1100.0f, orbitCentre.z});
    camera->SetTargetInput({orbitCentre.x, orbitCentre.y - 100.0f, orbitCentre.z});
    zoom = std::clamp(zoom - wheel * 0.1f, 1.0f, 6.0f);
    camera->SetFov(zoom);
    camera->Snap();
  } else {
    camera->SetPitch(pitch);
    camera->SetYaw(yaw);
    camera->SetEyeInput(orbitCentre);
    camera->SetFollowSpeed(30.0f, 150.0f);
  }
}

int c_Editor::Update() {
  cXKernel* kernel = GetKernel();
  if (!HasFrameComponents(kernel) || m_editor == nullptr) return 0;
  cXD3D* device = kernel->m_d3d;
  const float dt = kernel->m_clock->GetElapsedTime();
  m_editor->runningTime += dt;
  const float h = pickPlaneHeight();
  if (reloadCountdown > 0 && --reloadCountdown <= 0) {
    reloadCountdown = 0;
    reloadEditorData();
  }
  float px = 0, py = 0;
  kernel->m_controll->GetTouchPosition(0, &px, &py);

  if (device->BeginScene()) {
    if (lightmapReset) {
      m_editor->atlasRects.clear();
      if (m_atlas != nullptr) m_atlas->Clear();
      if (m_baker != nullptr) m_baker->clearLightmapTarget();
      lightmapReset = false;
    }
    device->Clear(3, 0.5f, 0.5f, 0.5f, 0.0f);
    kernel->m_controll->Update(0.0);
    if (m_menu != nullptr) m_menu->UpdateFrame(dt);
    const float dt2 = kernel->m_clock->GetElapsedTime();
    updateCamera(dt2);
    kernel->m_manCamera->Update(dt2);
    runPointerTools(h);
    const float origin[3] = {0, 0, 0};
    const float axes[3][3] = {{10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    const uint32_t colours[3] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    for (int k = 0; k < 3; ++k) m_lines->AddLine(origin, axes[k], colours[k]);
    if (anchorValid) {
      // The selection rectangle, pulsing from red to yellow every 1.4 s.
      const VECTOR3 q = m_editor->screenToPlane(h, px, py);
      const float s = std::sin(m_editor->runningTime * kPi / 0.7f) * 0.5f + 0.5f;
      const uint32_t colour = 0xFF0000FFu | static_cast<uint32_t>(static_cast<int32_t>(255.0f * s)) << 8;
      const float corners[5][3] = {
          {q.x, h, q.z}, {anchor.x, h, q.z}, {anchor.x, h, anchor.z}, {q.x, h, anchor.z}, {q.x, h, q.z}};
      for (int k = 0; k < 4; ++k) m_lines->AddLine(corners[k], corners[k + 1], colour);
    }
    m_lines->Draw(false);
    m_lines->Clear();
    m_editor->updatePanels(dt);
    m_editor->renderScene();
    kernel->m_manSprite->Render(true, false);
    device->EndScene();
  }
  if (m_editor->diagnosticsCountdown > 0) --m_editor->diagnosticsCountdown;
  return 1;
}

void c_Editor::generateLightmaps(int32_t size, bool occlusionOnly) {
  if (m_baker == nullptr || m_editor == nullptr) return;
  m_baker->bakeRequest(m_editor.get(), size, occlusionOnly);
  // The designer learns what the bake made: without a light there is only
  // the shading of the table, and no file.
  std::string line;
  if (m_baker->lights.empty()) {
    line = "No light placed: only the shading was baked, no lightmap file";
  } else {
    line = StringFormat("%d lightmap file%s written for %d light%s", m_baker->filesWritten,
                        m_baker->filesWritten == 1 ? "" : "s", static_cast<int32_t>(m_baker->lights.size()),
                        m_baker->lights.size() == 1 ? "" : "s");
  }
  XLog(LOG_INFO, "c_Editor", "Bake done: %s.", line.c_str());
  showStatusLine(line, true);
}

void c_Editor::showStatusLine(const std::string& line, bool untilPress) {
  if (cDialogBase* text = FindDialogText("render_status_text")) text->SetTextUtf8(line);
  if (cDialogBase* status = FindDialog("render_status_menu")) status->SetVisible(true, true);
  statusUntilPress = untilPress;
  statusWaitsForUp = untilPress;
}

void c_Editor::noteStatusPress(int32_t pointerState) {
  if (!statusUntilPress) return;
  // The press that brought the line up (its button's) does not take it down.
  if ((pointerState & 1) == 0) statusWaitsForUp = false;
  if ((pointerState & 2) == 0 || statusWaitsForUp) return;
  statusUntilPress = false;
  if (cDialogBase* status = FindDialog("render_status_menu")) status->SetVisible(false, true);
}

int c_Editor::OnMessage(const char* text) {
  if (text == nullptr || m_editor == nullptr) return 0;
  const std::string message(text);
  if (HasText(message, "applicationDidBecomeActive")) return 1;
  if (HasText(message, "DIALOG")) {
    cDialogMessage parsed(text);
    EditorPrint("DIALOG: %s \n", parsed.GetControlName().c_str());
    onControl(parsed.GetControlName());
  }
  if (HasText(message, "MSG")) {
    EditorPrint("MSG: %s \n", text);
    onPanel(message);
  }
  refreshButtonStates();
  return 1;
}

void c_Editor::refreshButtonStates() {
  cEditor& e = *m_editor;
  cXKernel* kernel = GetKernel();
  int32_t base = 0;
  if (kernel->m_variableTable != nullptr) base = kernel->m_variableTable->Get("polybase")->GetInt();
  e.setControlEnabled("gridnextbutton2", base + kPage < e.panelCount);
  e.setControlEnabled("gridnextbutton1", base > 0);
  e.setControlEnabled("grid_back", !e.polyMode && (e.editMode == "editMesh" || e.editMode == "editTexture"));
  int32_t referenced = 0;
  if (e.currentGroup == nullptr && e.currentEntry != nullptr) e.listReferenceGroups(e.currentEntry, &referenced);
  e.setControlEnabled("panel_GroupSelect", e.currentGroup != nullptr || referenced > 0);
  e.diagnosticsCountdown = 10;
}

void c_Editor::onControl(const std::string& name) {
  cEditor& e = *m_editor;
  cXKernel* kernel = GetKernel();
  if (name == "lightgen_button_Generate") generateLightmaps(1024, false);
  if (name == "editor_button_Playfield") {
    e.selection.clear();
    e.selectGroupByName(cEditor::kTableGroup);
    e.selectPlaced(e.selectedObject, true);
    e.openEditedTexture();
    e.rebuildPolyTexture(true);
  }
  if (name == "panel_MirrorX" || name == "panel_MirrorZ") e.rebuildPolyTexture(false);
  if (name == "saveload_button_Save") saveEditedTable();
  if (name == "saveload_button_Load") {
    showStatusLine("Loading", false);  // until the data is loaded again
    reloadCountdown = 10;
  }
  if (name == "cam3d_button") toggleViewCamera();
  if (HasText(name, "gridButton")) e.onPanelItem(name);
  if (name == "grid_back" && !e.polyMode && (e.editMode == "editMesh" || e.editMode == "editTexture")) {
    e.referenceMode = false;
    if (e.toolName == "editReferenceMesh" || e.toolName == "editReferenceTexture") {
      e.editMode = e.toolName;
      e.restoreLibrarySelection();
    } else {
      e.editMode = "editGroup";
      e.selection.clear();
    }
    e.refreshPanels();
  }
  if (HasText(name, "_button_back")) {
    // A dialog set without the script runs nothing.
    if (cDialogScript* script = FindDialogScript("backmenu")) {
      ArithmeticExpressionNode ignored;
      script->Execute(ignored);
    }
    if (e.polyMode) e.rebuildPolyTexture(false);
    e.toolName = "none";
    e.polyMode = false;
    e.clearGridDialog();
    e.clearSelection();
  }
  if (name == "editor_button_Build") {
    e.selection.clear();
    e.selectGroupByName(cEditor::kTableGroup);
    e.selectPlaced(e.selectedObject, true);
    e.openEditedTexture();
    e.rebuildPolyTexture(false);
  }
  if (name == "editor_button_Playfield") e.polyMode = true;
  if ((name == "gridnextbutton1" || name == "gridnextbutton2") && kernel->m_variableTable != nullptr) {
    cVariable* base = kernel->m_variableTable->GetCopy("polybase");
    base->SetInt(base->GetInt() + (name == "gridnextbutton1" ? -kPage : kPage));
    e.refreshPanels();
  }
}

void c_Editor::saveEditedTable() {
  cEditor& e = *m_editor;
  // The save lets go of the object whose polygons the playfield view
  // draws live: its texture takes them all first, as leaving the view
  // does, so they stay on the table.
  if (e.polyMode) e.rebuildPolyTexture(false);
  e.purgeUnusedPlaceIds();
  e.selection.clear();
  e.selectedObject = nullptr;
  e.placed.remove_if([&](const sPlacedObject& object) { return e.isOffTable(object); });
  e.savePlaced(false);
  e.savePoly(false);
}

void c_Editor::toggleViewCamera() {
  cEditor& e = *m_editor;
  e.viewFlag = e.viewFlag != 0 ? 0 : 1;
  cDialogButton* button = dynamic_cast<cDialogButton*>(FindDialogButton("cam3d_button"));
  if (e.viewFlag != 0) {
    if (button != nullptr) button->SetLabel("Camera\n3D");
    pitch = 145.0f;
    yaw = -0.5f;
    orbitCentre.z = -122.0f;
  } else {
    if (button != nullptr) button->SetLabel("Camera\n2D");
    orbitCentre.z = -12.0f;
  }
  orbitCentre.x = -1.0f;
  orbitCentre.y = 175.0f;
  e.setViewCamera();
}

void c_Editor::toggleMirror(bool alongX) {
  cEditor& e = *m_editor;
  for (sPlacedObject* object : e.selection) {
    int32_t& flag = alongX ? object->mirroredX : object->mirroredZ;
    flag = flag != 0 ? 0 : 1;
  }
  e.updateSelectionPivot();
  for (sPlacedObject* object : e.selection) {
    float& at = alongX ? object->position.x : object->position.z;
    const float centre = alongX ? e.pivot.x : e.pivot.z;
    at = at + 2.0f * (centre - at);
  }
  e.updateSelectionPivot();
}

void c_Editor::onPanel(const std::string& text) {
  const bool hasPoly = m_editor->selectedPoly != kNoPoly;
  onModePanel(text);
  onPlacePanel(text);
  onPolyToolPanel(text, hasPoly);
  onPolyEditPanel(text, hasPoly);
}

void c_Editor::onModePanel(const std::string& text) {
  cEditor& e = *m_editor;
  const auto mode = [&](const char* editMode) {
    e.editMode = editMode;
    e.refreshPanels();
  };
  const auto polyMode = [&](const char* editMode) {
    e.toolName = "none";
    mode(editMode);
  };
  const auto reference = [&](const char* tool, const char* editMode) {
    if (tool != nullptr) e.toolName = tool;
    e.editMode = editMode;
    e.referenceMode = false;
    e.restoreLibrarySelection();
    e.refreshPanels();
  };
  if (text == "MSG_panel_GroupSelect") reference(nullptr, "editReference");
  if (text == "MSG_panel_GroupSelectMesh") reference("editReferenceMesh", "editReferenceMesh");
  if (text == "MSG_panel_GroupSelectTexture") reference("editReferenceTexture", "editReferenceTexture");
  if (text == "MSG_panel_SideColor") {
    e.sideBoxColumn = 0;
    mode("editSideBoxcolor");
  }
  if (text == "MSG_panel_MeshSelect") mode("editMesh");
  if (text == "MSG_panel_TextureSelect") mode("editTexture");
  if (text == "MSG_panel_ColorSelect") mode("editColor");
  if (text == "MSG_panel_PolySelect") polyMode("editPoly");
  if (text == "MSG_panel_Artwork_poly") polyMode("editArtwork");
  if (text == "MSG_panel_Arttext_poly") polyMode("editArttext");
  if (text == "MSG_panel_Artpattern_poly") polyMode("editArtpattern");
  if (text == "MSG_panel_Rainbow_poly") polyMode("editRainbow");
  if (text == "MSG_panel_Color_poly") {
    polyMode("color_poly");
    e.toolName = "color_poly";
  }
  if (text == "MSG_panel_ColorBGRD_poly") polyMode("editColorBGRD");
  if (text == "MSG_panel_ColorBorder_poly") polyMode("editColorBorder");
}

void c_Editor::onPlacePanel(const std::string& text) {
  cEditor& e = *m_editor;
  cXKernel* kernel = GetKernel();
  // Without a current entry there is nothing to place.
  if (text == "MSG_panel_PlaceMove" && e.currentEntry != nullptr && !e.currentEntry->isStatic) {
    e.newPlacedFromEntry(true);
    e.referenceMode = false;
    e.toolName = "moveplace";
    pressConsumed = true;
    lightmapReset = true;
  }
  if (text == "MSG_panel_PlaceMoveNow") {
    const std::string control =
        kernel->m_variableTable != nullptr ? kernel->m_variableTable->Get("thisDialog")->GetString() : std::string();
    if (e.toolName == "create" && e.editMode == "editMesh") {
      e.onPanelItem(control);
      e.toolName = "moveplacenow";
    }
    if (e.toolName == "none" && (e.editMode == "editPoly" || e.editMode == "editArttext" ||
                                 e.editMode == "editArtpattern" || e.editMode == "editArtwork")) {
      e.onPanelItem(control);
      e.toolName = "moveplacenow_poly";
    }
  }
  if (text == "MSG_panel_Select") {
    e.toolName = "select";
    pressConsumed = true;
  }
  if (text == "MSG_panel_Move") e.toolName = "move";
  if (text == "MSG_panel_Rotate") {
    e.toolName = "rotate";
    e.updateSelectionPivot();
  }
  if (text == "MSG_panel_Delete") {
    if (e.selection.size() == 1 && e.currentEntry != nullptr && !e.currentEntry->isStatic) {
      e.selection.front()->position.x = kParkedX;
    } else {
      std::vector<sPlacedObject*> doomed(e.selection.begin(), e.selection.end());
      e.placed.remove_if([&](const sPlacedObject& object) {
        return std::find(doomed.begin(), doomed.end(), &object) != doomed.end();
      });
    }
    e.selection.clear();
    e.selectedObject = nullptr;
    e.rememberedGroup = nullptr;
  }
  if (text == "MSG_panel_MirrorX") toggleMirror(true);
  if (text == "MSG_panel_MirrorZ") toggleMirror(false);
  if (text == "MSG_panel_create") {
    e.toolName = "create";
    e.editMode = "editGroup";
    e.referenceMode = false;
    e.selection.clear();
    e.refreshPanels();
    e.removeUnplaced();
    e.hideSelectionItem = 1;
    e.selectedObject = nullptr;
    e.refreshPanels();
  }
}

void c_Editor::onPolyToolPanel(const std::string& text, bool hasPoly) {
  cEditor& e = *m_editor;
  if (text == "MSG_panel_Select_poly") e.toolName = "select_poly";
  if (text == "MSG_panel_Move_poly") e.toolName = "move_poly";
  if (text == "MSG_panel_Rotate_poly") {
    e.toolName = "rotate_poly";
    e.updatePolyPivot();
  }
  if (text == "MSG_panel_Scale_poly") {
    e.toolName = "scale_poly";
    e.updatePolyPivot();
  }
  if (text == "MSG_panel_Layer_poly") ++e.currentLayer;
  if (text == "MSG_panel_PlaceMove_poly" && e.currentPolys != nullptr) {
    const int32_t index = e.indexOfPoly(e.selectedPoly);
    if (index != kNoPoly && (*e.currentPolys)[index].isArtwork != 4) {
      e.toolName = "moveplace_poly";
      pressConsumed = true;
    }
  }
  if (text == "MSG_panel_Delete_poly" && hasPoly) e.deleteSelectedPolygons();
}

void c_Editor::onPolyEditPanel(const std::string& text, bool hasPoly) {
  cEditor& e = *m_editor;
  const auto eachSelectedPoly = [&](auto&& visit) {
    if (e.currentPolys == nullptr) return;
    for (int32_t id : e.selectedPolys) {
      const int32_t index = e.indexOfPoly(id);
      if (index != kNoPoly) visit((*e.currentPolys)[index]);
    }
  };
  if (text == "MSG_panel_LayerUp_poly") eachSelectedPoly([&](sPolyEntry& poly) { e.raisePolyLayer(poly); });
  if (text == "MSG_panel_LayerDown_poly" && e.currentPolys != nullptr) {
    for (auto it = e.selectedPolys.rbegin(); it != e.selectedPolys.rend(); ++it) {
      const int32_t index = e.indexOfPoly(*it);
      if (index != kNoPoly) e.lowerPolyLayer((*e.currentPolys)[index]);
    }
  }
  if (text == "MSG_panel_Render_poly") e.rebuildAllPolyTextures();
  if (text == "MSG_panel_Border_poly" && hasPoly) {
    eachSelectedPoly([](sPolyEntry& poly) { poly.hasBorder = poly.hasBorder != 0 ? 0 : 1; });
  }
  if ((text == "MSG_panel_MirrorX_poly" || text == "MSG_panel_MirrorY_poly") && hasPoly) {
    const bool alongX = text == "MSG_panel_MirrorX_poly";
    const auto flip = [&](sPolyEntry& poly) {
      auto& flag = alongX ? poly.mirroredX : poly.mirroredY;
      flag = flag != 0 ? 0 : 1;
    };
    eachSelectedPoly(flip);
    if (e.currentPolys != nullptr) {
      const int32_t index = e.indexOfPoly(e.selectedPoly);
      if (index != kNoPoly && (*e.currentPolys)[index].isArtwork == 4) flip((*e.currentPolys)[index]);
    }
    e.rebuildPolyTexture(true);
  }
  if (text == "MSG_panel_Wood_poly" && hasPoly) {
    eachSelectedPoly([](sPolyEntry& poly) {
      if (poly.isArtwork == 5) {
        poly.isArtwork = 0;
      } else if (poly.isArtwork == 0) {
        poly.isArtwork = 5;
        poly.color = 0xFFFFFFFFu;
      }
    });
  }
  if (text == "MSG_panel_Weld_poly") {
    if (hasPoly) e.weldSelectedPolys();
    e.selectedPoly = kNoPoly;
    e.selectedPolys.clear();
  }
}

}  // namespace zqv
