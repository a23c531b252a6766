// A control's key navigation look: whether it takes the key focus, the
// highlight child ("selectKey", an image or a border) shown while it has the
// focus, the highlight's picture and shader, and how its children pulse.
#pragma once

#include <string>

#include "ui/dialog_geometry.h"

namespace zqv {

class cDialogBase;

class cDialogSelectKey {
 public:
  // Makes the highlight child of the owner when enabled (an image, or a
  // border), removes and deletes it when not. A highlight keeps the mode it
  // was made in; a second mode's picture goes to it.
  void SetSelectKey(cDialogBase& owner, bool enabled, bool useImage);
  void SetSelectTexture(const std::string& picture);
  void SetSelectShader(const std::string& shader);

  // Whether the control takes the key focus.
  bool IsSelectable() const { return selectKeyEnabled; }
  void SetSelectable(bool value) { selectKeyEnabled = value; }
  // The highlight child, null without one. Its owner deletes it with the
  // other children.
  cDialogBase* Highlight() const { return highlight; }
  void SetHighlight(cDialogBase* control) { highlight = control; }
  bool HighlightIsImage() const { return highlightIsImage; }
  const std::string& Texture() const { return selectTexture; }
  const std::string& Shader() const { return selectShader; }
  // Low and high pulse factors of the children while focused; (1, 1): none.
  const sDialogPoint& Pulse() const { return selectPulse; }
  void SetPulse(const sDialogPoint& value) { selectPulse = value; }
  // Only the text children pulse.
  bool PulseOnlyText() const { return selectPulseOnlyText; }
  void SetPulseOnlyText(bool value) { selectPulseOnlyText = value; }
  float Speed() const { return selectSpeed; }
  void SetSpeed(float value) { selectSpeed = value; }

 private:
  std::string selectTexture;         // highlight picture
  std::string selectShader;          // highlight shader
  cDialogBase* highlight = nullptr;  // the "selectKey" child
  bool selectKeyEnabled = false;
  bool highlightIsImage = true;  // image (true) or border highlight
  bool selectPulseOnlyText = false;
  sDialogPoint selectPulse{1.0f, 1.0f};
  float selectSpeed = 2.5f;
};

}  // namespace zqv
