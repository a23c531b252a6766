// Small operations of the minigame front end that look a resource up by
// name (a dialog control, a model's meshes, a shader variable, a countdown
// slot, a named variable) and change one property when it exists. Each does
// nothing when the resource, or a control of the required type, is absent.
#pragma once

#include <cstdint>
#include <string>

#include "math/matrix.h"

namespace zqv {

class cMesh;
class cTexture;

// --- dialog controls ---
// Fades the control in or out; nothing for an unknown name.
void showDialog(const char* name, bool visible);
// Text controls only.
void setLabelText(const char* name, const std::string& utf8);
struct LabelText {
  std::string name;
  std::string text;
};
void setLabelTextOf(const LabelText& label);
void setLabelNumber(const char* name, int32_t value);
void setLabelScale(const char* name, float scale);
// Empty for a missing control or one of another type.
std::u16string getLabelText(const char* name);
// Image controls only.
void setImageTexture(const char* name, const char* texture);
// Buttons only: bit 1 sets the normal texture, bit 2 the secondary one.
void setButtonTextures(const char* name, const char* texture, int32_t flags);
void setButtonTexturePair(const char* name, const char* normal, const char* secondary);
// The child found by name inside the control.
void setChildButtonTextures(const char* name, const char* child, const char* normal, const char* secondary);
void setChildAlpha(const char* name, const char* child, float alpha);
void setChildVisible(const char* name, const char* child, int32_t visible);

// "%d,%03d,%03d", "%d,%03d" or "%d" by the non-zero groups; the millions
// group is taken modulo 1000. The buffer holds 92 characters.
void formatGrouped(char* buffer, int32_t value);
// The decimal digits among the first length characters, as a number.
int32_t parseDigits(const char* text, int32_t length);

// --- models (found by name in the object manager) ---
// The first mesh whose name agrees with the text up to the end of the
// shorter of the two, so either may be a prefix of the other.
cMesh* findMeshByName(const char* model, const char* text);
void setMeshVisible(const char* model, const char* text, int32_t value);
void setMeshTexture(const char* model, const char* text, uint32_t slot, cTexture* texture);
void setMeshMatrix(const char* model, const char* text, const MATRIX4& matrix);
void setMeshesVisibleContaining(const char* model, const char* fragment, int32_t value);
void setModelTexture(const char* model, uint32_t slot, cTexture* texture);
// The second name is only looked up.
void setModelTextureByName(const char* model, uint32_t slot, const char* texture, const char* second);
void clearModelTextureSlots(const char* model);

// --- shader variables (found by shader and variable name) ---
void setShaderFloat(const char* shader, const char* variable, float value);
void setShaderFloat3(const char* shader, const char* variable, float x, float y, float z);
void setShaderFloat4(const char* shader, const char* variable, float x, float y, float z, float w);

// --- clock countdowns and named variables ---
// Start value 0, the length, no user data, state 3.
void startCountdown(int32_t slot, float length);
// Slot 11: start 0, length 100, no user data, state 2.
void resetCountdown11();
void setVariableString(const char* name, const std::string& text);

}  // namespace zqv
