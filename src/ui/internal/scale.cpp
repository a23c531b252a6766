#include "ui/internal/scale.h"

#include "ui/dialog_base.h"

namespace zqv {

void cDialogScale::SetScale(cDialogBase& owner, float value) {
  cDialogScale& own = owner.scaling;
  if (value == own.scale) return;
  own.scale = value;
  owner.MarkDirty();
}

float cDialogScale::GetWorldScale(const cDialogBase& owner) {
  const float own = owner.scaling.scale;
  const cDialogBase* parent = owner.GetParent();
  return parent != nullptr ? own * parent->GetWorldScale() : own;
}

void cDialogScale::SetScaleFactor(cDialogBase& owner, float value) {
  cDialogScale& own = owner.scaling;
  if (value == own.scaleFactor) return;
  own.scaleFactor = value;
  owner.MarkDirty();
}

float cDialogScale::GetWorldScaleFactor(const cDialogBase& owner) {
  const float own = owner.scaling.scaleFactor;
  const cDialogBase* parent = owner.GetParent();
  return parent != nullptr ? own * parent->GetWorldScaleFactor() : own;
}

void cDialogScale::Reset(cDialogBase& owner) {
  SetScale(owner, 1.0f);
  owner.scaling.scaleFactor = 1.0f;
}

}  // namespace zqv
