// The plain dialog control: every root and every "dialog", "window" and
// "menu" element. No behaviour beyond the base.
#pragma once

#include "ui/dialog_proxy.h"

namespace zqv {

class iBaseEventEntry;

class cDialog : public cDialogProxy<cDialog, DIALOG_TYPE_DIALOG> {
 public:
  // Without a name the control stays nameless until one is set; a null
  // name gives a unique numeric one. The integer is not used.
  cDialog() = default;
  explicit cDialog(const char* controlName) : cDialogProxy(controlName) {}
  explicit cDialog(int32_t ignored) : cDialogProxy(ignored) {}
  cDialog(int32_t ignored, const char* controlName) : cDialogProxy(ignored, controlName) {}
  // The screen is not kept.
  cDialog(iBaseEventEntry* screen, const char* controlName) : cDialogProxy(controlName) { (void)screen; }
  ~cDialog() override = default;

  // A plain dialog draws nothing and takes no input of its own.
  int32_t Update(float frameTime) override {
    (void)frameTime;
    return 0;
  }
};

}  // namespace zqv
