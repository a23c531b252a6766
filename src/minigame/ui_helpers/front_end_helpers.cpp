#include "minigame/ui_helpers/front_end_helpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/kernel.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/render_state.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_base.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

cDialogBase* findOfType(const char* name, int32_t type) {
  cDialogBase* control = FindDialog(name);
  return control != nullptr && control->GetType() == type ? control : nullptr;
}

cDialogButton* findButton(const char* name) {
  return static_cast<cDialogButton*>(findOfType(name, DIALOG_TYPE_BUTTON));
}

cDialogBase* findChild(const char* name, const char* child) {
  cDialogBase* control = FindDialog(name);
  return control != nullptr ? control->FindByName(child) : nullptr;
}

cObjectEntry* findModel(const char* model) {
  cManObject* objects = GetKernel()->m_manObject;
  return objects != nullptr && model != nullptr ? objects->Search(model) : nullptr;
}

template <class F>
void forEachMesh(const char* model, F&& visit) {
  if (cObjectEntry* entry = findModel(model)) {
    for (cMesh* mesh = entry->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) visit(mesh);
  }
}

cShaderVariable* findShaderVariable(const char* shader, const char* variable) {
  cManShader* shaders = GetKernel()->m_manShader;
  if (shaders == nullptr) return nullptr;
  cShader* found = shaders->Search(shader);
  return found != nullptr ? found->findVariable(variable) : nullptr;
}

}  // namespace

void showDialog(const char* name, bool visible) {
  if (cDialogBase* control = FindDialog(name)) DialogEffects().AddVisible(control, visible, false);
}

void setLabelText(const char* name, const std::string& utf8) {
  if (cDialogBase* control = findOfType(name, DIALOG_TYPE_TEXT)) control->SetTextUtf8(utf8);
}

void setLabelTextOf(const LabelText& label) { setLabelText(label.name.c_str(), label.text); }

void setLabelNumber(const char* name, int32_t value) {
  char text[92];
  std::snprintf(text, sizeof text, "%d", value);
  setLabelText(name, text);
}

void setLabelScale(const char* name, float scale) {
  if (cDialogBase* control = findOfType(name, DIALOG_TYPE_TEXT)) control->SetScale(scale);
}

std::u16string getLabelText(const char* name) {
  if (cDialogBase* control = findOfType(name, DIALOG_TYPE_TEXT)) {
    return static_cast<cDialogText*>(control)->GetDisplayText();
  }
  return {};
}

void setImageTexture(const char* name, const char* texture) {
  if (cDialogBase* control = findOfType(name, DIALOG_TYPE_IMAGE))
    static_cast<cDialogImage*>(control)->SetTexture(texture);
}

void setButtonTextures(const char* name, const char* texture, int32_t flags) {
  cDialogButton* button = findButton(name);
  if (button == nullptr) return;
  if ((flags & 1) != 0) button->SetTexture(texture);
  if ((flags & 2) != 0) button->SetSecondaryTexture(texture);
}

void setButtonTexturePair(const char* name, const char* normal, const char* secondary) {
  cDialogButton* button = findButton(name);
  if (button == nullptr) return;
  button->SetTexture(normal);
  button->SetSecondaryTexture(secondary);
}

void setChildButtonTextures(const char* name, const char* child, const char* normal, const char* secondary) {
  cDialogBase* found = findChild(name, child);
  if (found == nullptr || found->GetType() != DIALOG_TYPE_BUTTON) return;
  auto* button = static_cast<cDialogButton*>(found);
  button->SetTexture(normal);
  button->SetSecondaryTexture(secondary);
}

void setChildAlpha(const char* name, const char* child, float alpha) {
  if (cDialogBase* found = findChild(name, child)) found->SetAlpha(alpha);
}

void setChildVisible(const char* name, const char* child, int32_t visible) {
  if (cDialogBase* found = findChild(name, child)) found->SetVisible(visible != 0, true);
}

void formatGrouped(char* buffer, int32_t value) {
  const int32_t millions = value / 1000000 % 1000;
  const int32_t thousands = value / 1000 % 1000;
  const int32_t units = value % 1000;
  if (millions != 0) {
    std::snprintf(buffer, 92, "%d,%03d,%03d", millions, thousands, units);
  } else if (thousands != 0) {
    std::snprintf(buffer, 92, "%d,%03d", thousands, units);
  } else {
    std::snprintf(buffer, 92, "%d", value);
  }
}

int32_t parseDigits(const char* text, int32_t length) {
  int32_t value = 0;
  for (int32_t i = 0; i < length && text[i] != '\0'; ++i) {
    if (text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i] - '0');
  }
  return value;
}

cMesh* findMeshByName(const char* model, const char* text) {
  cObjectEntry* entry = findModel(model);
  if (entry == nullptr || text == nullptr) return nullptr;
  const size_t textLength = std::strlen(text);
  for (cMesh* mesh = entry->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    const std::string name = mesh->GetName();
    if (std::strncmp(name.c_str(), text, std::min(name.size(), textLength)) == 0) return mesh;
  }
  return nullptr;
}

void setMeshVisible(const char* model, const char* text, int32_t value) {
  if (cMesh* mesh = findMeshByName(model, text)) mesh->RenderState->Visible = value;
}

void setMeshTexture(const char* model, const char* text, uint32_t slot, cTexture* texture) {
  if (cMesh* mesh = findMeshByName(model, text)) mesh->SetTexture(slot, texture);
}

void setMeshMatrix(const char* model, const char* text, const MATRIX4& matrix) {
  cMesh* mesh = findMeshByName(model, text);
  if (mesh == nullptr) return;
  mesh->SetMatrix(matrix);
  mesh->RenderState->TransformMode = 1;
}

void setMeshesVisibleContaining(const char* model, const char* fragment, int32_t value) {
  forEachMesh(model, [&](cMesh* mesh) {
    if (mesh->GetName().find(fragment) != std::string::npos) mesh->RenderState->Visible = value;
  });
}

void setModelTexture(const char* model, uint32_t slot, cTexture* texture) {
  forEachMesh(model, [&](cMesh* mesh) { mesh->SetTexture(slot, texture); });
}

void setModelTextureByName(const char* model, uint32_t slot, const char* texture, const char* second) {
  cManTexture* textures = GetKernel()->m_manTexture;
  if (textures == nullptr) return;
  cTexture* first = texture != nullptr ? textures->Search(texture) : nullptr;
  if (second != nullptr) textures->Search(second);
  setModelTexture(model, slot, first);
}

void clearModelTextureSlots(const char* model) {
  forEachMesh(model, [&](cMesh* mesh) {
    for (uint32_t slot = 1; slot <= 3; ++slot) mesh->SetTexture(slot, nullptr);
  });
}

void setShaderFloat(const char* shader, const char* variable, float value) {
  if (cShaderVariable* found = findShaderVariable(shader, variable)) found->setFloat(value);
}

void setShaderFloat3(const char* shader, const char* variable, float x, float y, float z) {
  const float values[3] = {x, y, z};
  if (cShaderVariable* found = findShaderVariable(shader, variable)) found->setFloat3(values, 1);
}

void setShaderFloat4(const char* shader, const char* variable, float x, float y, float z, float w) {
  const float values[4] = {x, y, z, w};
  if (cShaderVariable* found = findShaderVariable(shader, variable)) found->setFloat4(values, 1);
}

void startCountdown(int32_t slot, float length) {
  cXClock* clock = GetKernel()->m_clock;
  if (clock == nullptr) return;
  clock->ResetCountdown(slot, 0.0f);
  clock->SetCountdownLength(slot, length);
  clock->SetCountdownUserData(slot, 0);
  clock->SetCountdownState(slot, 3);
}

void resetCountdown11() {
  cXClock* clock = GetKernel()->m_clock;
  if (clock == nullptr) return;
  clock->ResetCountdown(11, 0.0f);
  clock->SetCountdownLength(11, 100.0f);
  clock->SetCountdownUserData(11, 0);
  clock->SetCountdownState(11, 2);
}

void setVariableString(const char* name, const std::string& text) {
  if (cVariableTable* variables = GetKernel()->m_variableTable) variables->Get(name)->SetString(text);
}

}  // namespace zqv
