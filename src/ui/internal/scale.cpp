#include "ui/internal/scale.h"

#include "ui/dialog_base.h"

namespace zqv {

void cDialogScale::Set(cDialogBase& owner, float cDialogScale::*field, float value) {
  float& own = owner.scaling.*field;
  if (value == own) return;
  own = value;
  owner.MarkDirty();
}

float cDialogScale::World(const cDialogBase& owner, float cDialogScale::*field) {
  const float own = owner.scaling.*field;
  const cDialogBase* parent = owner.GetParent();
  return parent != nullptr ? own * World(*parent, field) : own;
}

void cDialogScale::SetScale(cDialogBase& owner, float value) { Set(owner, &cDialogScale::scale, value); }

float cDialogScale::GetWorldScale(const cDialogBase& owner) { return World(owner, &cDialogScale::scale); }

void cDialogScale::SetScaleFactor(cDialogBase& owner, float value) { Set(owner, &cDialogScale::scaleFactor, value); }

float cDialogScale::GetWorldScaleFactor(const cDialogBase& owner) { return World(owner, &cDialogScale::scaleFactor); }

void cDialogScale::Reset(cDialogBase& owner) {
  SetScale(owner, 1.0f);
  owner.scaling.scaleFactor = 1.0f;
}

}  // namespace zqv
