// A control's own scale and its font scale factor, and both multiplied up
// the tree. Changing either marks the owner's layout dirty.
#pragma once

namespace zqv {

class cDialogBase;

class cDialogScale {
 public:
  float GetScale() const { return scale; }
  static void SetScale(cDialogBase& owner, float value);
  // The own scale times every ancestor's.
  static float GetWorldScale(const cDialogBase& owner);
  float GetScaleFactor() const { return scaleFactor; }
  static void SetScaleFactor(cDialogBase& owner, float value);
  static float GetWorldScaleFactor(const cDialogBase& owner);
  // Both back to 1; only a changed scale marks the owner dirty.
  static void Reset(cDialogBase& owner);

 private:
  // One of the two values: set (a change marks the owner dirty), or
  // multiplied up the tree.
  static void Set(cDialogBase& owner, float cDialogScale::*field, float value);
  static float World(const cDialogBase& owner, float cDialogScale::*field);

  float scale = 1.0f;
  float scaleFactor = 1.0f;  // texts size their font by it
};

}  // namespace zqv
