// A control's visibility and enabling: the visible, enabled, disabled and
// multi-touch switches and their answers up the tree. Showing a control
// marks its layout dirty; both switches tell the owner and its descendants.
#pragma once

namespace zqv {

class cDialogBase;

class cDialogVisibility {
 public:
  // Sets the switch; a change is passed on as the property "enable".
  static void SetEnable(cDialogBase& owner, bool value);
  // The switch alone, told to no one.
  void SetEnabledQuietly(bool value) { enabled = value; }
  // False when the owner or an ancestor is not enabled here.
  static bool IsEnabledInTree(const cDialogBase& owner, bool ignoreLock);
  // Enabled and, unless ignoreLock, not held by a locking effect.
  static bool IsEnabledHere(const cDialogBase& owner, bool ignoreLock);
  void SetDisabled(bool value) { disabled = value; }
  bool IsDisabled() const { return disabled; }
  // True when the owner or an ancestor reports itself disabled (slot 5).
  static bool IsDisabledInTree(cDialogBase& owner);
  // A change marks the layout dirty (a shown subtree whole); with notify it
  // is passed on as the property "visible" and queues changeVisibleOn/Off.
  static void SetVisible(cDialogBase& owner, bool value, bool notify);
  bool IsVisible() const { return visible; }
  static bool IsVisibleInTree(const cDialogBase& owner);
  void SetMultiTouch(bool value) { multiTouch = value; }
  bool IsMultiTouch() const { return multiTouch; }
  // True when the owner or an ancestor takes several pointers.
  static bool IsMultiTouchInTree(const cDialogBase& owner);

 private:
  bool enabled = true;
  bool visible = true;
  bool multiTouch = false;
  bool disabled = false;
};

}  // namespace zqv
