#include "editor/artwork/artwork_editor.h"

#include <algorithm>
#include <cstdlib>

#include "editor/artwork/internal/cover_passes.h"
#include "editor/artwork/internal/draw_records.h"
#include "editor/artwork/internal/group_draw.h"
#include "editor/artwork/internal/group_textures.h"
#include "editor/artwork/internal/lamp_marks.h"
#include "editor/artwork/internal/panels.h"
#include "editor/artwork/internal/resources.h"
#include "editor/editor_ids.h"
#include "editor/editor_print.h"
#include "fs/user_profiles.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "model/object_manager.h"
#include "ui/controls/dialog_button.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

// The full colour of each hue column as (bits 0-7, bits 8-15, bits 16-23).
constexpr uint8_t kPaletteHues[12][3] = {{0, 0, 255},    {0, 255, 0},    {255, 0, 0},    {0, 255, 255},
                                         {255, 255, 0},  {255, 0, 255},  {128, 34, 255}, {128, 255, 34},
                                         {255, 34, 128}, {34, 128, 255}, {255, 128, 34}, {255, 255, 255}};
constexpr uint32_t kSideBoxStart[4] = {0xFFFF7700u, 0xFF775500u, 0xFF331100u, 0xFF221100u};
constexpr float kOffTableX = 2000000.0f;

bool OffTable(const sArtworkPoly& poly, const float area[2]) {
  const float x = poly.position.x;
  const float z = poly.position.z;
  return x == kOffTableX || x < -area[0] || x > area[0] || z < -area[1] || z > area[1];
}

}  // namespace

float clampFloat(float value, float lo, float hi) { return std::min(hi, std::max(value, lo)); }
double clampDouble(double value, double lo, double hi) { return std::min(hi, std::max(value, lo)); }

sArtworkPoly NewArtworkPoly() {
  sArtworkPoly poly;
  poly.polyID = NewPolyId();
  return poly;
}

cEditor2::cEditor2(const std::string& libraryPath, const std::string& tableInfoPath)
    : m_groupDraw(std::make_unique<cArtworkGroupDraw>()),
      m_drawRecords(std::make_unique<cArtworkDrawRecords>()),
      m_coverPasses(std::make_unique<cArtworkCoverPasses>()),
      m_lampMarks(std::make_unique<cArtworkLampMarks>()),
      m_panels(std::make_unique<cArtworkPanels>()),
      m_groupTextures(std::make_unique<cArtworkGroupTextures>()),
      m_resources(std::make_unique<cArtworkResources>()) {
  for (auto& row : sideBoxColors) std::copy(std::begin(kSideBoxStart), std::end(kSideBoxStart), row);
  cacheComponents();

  saveSlot = m_variableTable != nullptr ? m_variableTable->Get("editorLastSlot")->GetString() : std::string();
  if (saveSlot != "a" && saveSlot != "b" && saveSlot != "c") saveSlot = "a";

  userId = "userid";
  if (cUserProfiles* profiles = GetUserProfiles()) {
    if (const sUserProfile* current = profiles->GetCurrentProfile()) userId = cUserProfiles::GetUserIdString(*current);
  }

  loadTextureLibrary(libraryPath);
  loadTableInfo(tableInfoPath);

  tool = "select_poly";
  GrantFreeItems();

  for (int32_t row = 1; row <= 6; ++row) {
    for (int32_t column = 0; column < 12; ++column) {
      const uint32_t c0 = kPaletteHues[column][0] * static_cast<uint32_t>(row) / 6;
      const uint32_t c1 = kPaletteHues[column][1] * static_cast<uint32_t>(row) / 6;
      const uint32_t c2 = kPaletteHues[column][2] * static_cast<uint32_t>(row) / 6;
      palette[12 * (6 - row) + column] = 0xFF000000u | (c2 << 16) | (c1 << 8) | c0;
    }
  }
  palette[71] = 0xFF000000u;

  ResetPolyGroups();
}

cEditor2::~cEditor2() { m_drawRecords->dropShaderCallbacks(*this); }

void cEditor2::onChanged(void* argument) { (void)argument; }

void cEditor2::GrantFreeItems() {
  ownedItems["editRainbow_0"] = 1;
  ownedItems["editRainbow_1"] = 1;
}

void cEditor2::setCurrentGroup(const std::string& key) {
  currentGroup = &polyGroups[key].polys;
  currentGroupKey = key;
}

void cEditor2::ResetPolyGroups() {
  for (const char* key : {"000", "0", "1"}) {
    currentGroup = &polyGroups[key].polys;
    currentGroup->clear();
  }
  const int32_t sharedId = NewPolyId();
  for (int32_t name = 0; name < 2; ++name) {
    sArtworkPoly rainbow;
    rainbow.name = name;
    rainbow.color = 0xFFFFFFFFu;
    rainbow.layer = 1;
    rainbow.kind = 4;
    rainbow.polyID = sharedId;
    polyGroups[std::to_string(name)].polys.push_back(rainbow);
  }
}

void cEditor2::cleanLoadedGroups() {
  for (auto& [key, group] : polyGroups) {
    setCurrentGroup(key);
    qvector<sArtworkPoly>& polys = group.polys;
    for (sArtworkPoly& poly : polys) {
      if (poly.position.x == kUnplacedPolyX) poly.position.x = kOffTableX;
    }
    int32_t lastRainbow = -1;
    for (size_t i = 0; i < polys.size(); ++i) {
      if (polys.at(i).kind == 4) lastRainbow = static_cast<int32_t>(i);
    }
    qvector<sArtworkPoly> kept;
    for (size_t i = 0; i < polys.size(); ++i) {
      const sArtworkPoly& poly = polys.at(i);
      if (OffTable(poly, tableArea)) continue;
      if (poly.kind == 4 && static_cast<int32_t>(i) != lastRainbow) continue;
      kept.push_back(poly);
    }
    polys.swap(kept);
  }
}

void cArtworkResources::clearDrawLists(cEditor2& ed) {
  for (auto& [key, list] : drawLists) list.clear();
  ed.resetDrawRecords();
}

int32_t cEditor2::trailingNumber(const std::string& text) {
  size_t start = text.size();
  while (start > 1 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
  if (start == text.size()) return 0;
  // Clamped like every number the editor reads from outside.
  const long long value = std::strtoll(text.c_str() + start, nullptr, 10);
  return static_cast<int32_t>(std::min<long long>(value, INT32_MAX));
}

std::string cEditor2::middleToken(const std::string& text) { return nameToken(text); }

void cEditor2::clearGridDialog() {
  for (int32_t i = 1; i <= kGridCells; ++i) {
    const std::string cell = std::to_string(i);
    if (auto* button = static_cast<cDialogButton*>(FindDialogButton(("gridButton" + cell).c_str()))) {
      button->SetTexture("lastplayed");
      button->SetSecondaryTexture("lastplayed");
    }
    for (const char* prefix : {"bord_text_", "bord_textb_"}) {
      if (cDialogBase* text = FindDialogText((prefix + cell).c_str())) text->SetTextUtf8("");
    }
    if (cDialogBase* dialog = FindDialog("gridDialog" + cell)) dialog->SetVisible(false, true);
  }
}

cTexture* cArtworkResources::CreateTargetTexture(cEditor2& ed, const std::string& name, int32_t format, int32_t width,
                                                 int32_t height) {
  createdTextures.push_back(name);
  return ed.m_manTexture != nullptr ? ed.m_manTexture->Create(name, format, width, height, 1) : nullptr;
}

cTexture* cArtworkResources::LoadTexture(cEditor2& ed, const std::string& path, const std::string& name) {
  if (ed.m_manTexture == nullptr || missingTextures.count(path + name) != 0) return nullptr;
  cTexture* texture = ed.m_manTexture->Get(path, name, 0, 1, false);
  if (texture == nullptr) {
    missingTextures.insert(path + name);
  } else if (std::find(createdTextures.begin(), createdTextures.end(), name) == createdTextures.end()) {
    createdTextures.push_back(name);
  }
  return texture;
}

cShaderVariable* cEditor2::shaderUniform(const char* shaderName, const char* uniformName, cShader* shader) {
  if (shader == nullptr && m_manShader != nullptr) shader = m_manShader->Search(shaderName);
  return shader != nullptr ? shader->findVariable(uniformName) : nullptr;
}

void cArtworkResources::ReleaseObjects(cEditor2& ed) {
  if (ed.m_manObject != nullptr) {
    for (const std::string& name : createdModels) {
      cObjectEntry* object = ed.m_manObject->Search(name);
      if (object == nullptr) continue;
      if (cMesh* mesh = ed.firstMeshOf(name)) mesh->SetShader(nullptr);
      ed.m_manObject->ClearUp(object);
    }
  }
  createdModels.clear();
}

void cArtworkResources::ReleaseTargets(cEditor2& ed) {
  for (const std::string& name : createdTargets) {
    const bool kept = name.find("_nodel") != std::string::npos;
    if (ed.m_manRenderTarget != nullptr) ed.m_manRenderTarget->ClearUpByName(name);
    if (ed.m_manTexture != nullptr) {
      ed.m_manTexture->ClearUpByName(name + "_dp");
      if (!kept) ed.m_manTexture->ClearUpByName(name + "_tx");
    }
  }
  createdTargets.clear();
}

void cArtworkResources::ReleaseTextures(cEditor2& ed) {
  for (const std::string& name : createdTextures) {
    if (name.find("_nodel") != std::string::npos) continue;
    if (ed.m_manTexture != nullptr) ed.m_manTexture->ClearUpByName(name);
  }
  createdTextures.clear();
}

void cArtworkResources::ReleaseCreatedObjects(cEditor2& ed) {
  if (ed.m_manObject != nullptr) {
    for (const std::string& name : createdObjects) ed.m_manObject->ClearUpByName(name);
  }
  createdObjects.clear();
}

// ---- the editor's forwards

cTexture* cEditor2::CreateTargetTexture(const std::string& name, int32_t format, int32_t width, int32_t height) {
  return m_resources->CreateTargetTexture(*this, name, format, width, height);
}

cTexture* cEditor2::LoadTexture(const std::string& path, const std::string& name) {
  return m_resources->LoadTexture(*this, path, name);
}

void cEditor2::ReleaseObjects() { m_resources->ReleaseObjects(*this); }

void cEditor2::ReleaseTargets() { m_resources->ReleaseTargets(*this); }

void cEditor2::ReleaseTextures() { m_resources->ReleaseTextures(*this); }

void cEditor2::clearDrawLists() { m_resources->clearDrawLists(*this); }

}  // namespace zqv
