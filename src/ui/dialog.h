// The plain dialog control: every root and every "dialog", "window" and
// "menu" element. No behaviour beyond the base.
#pragma once

#include "ui/dialog_proxy.h"

namespace zqv {

class iBaseEventEntry;

class cDialog : public cDialogProxy<cDialog, DIALOG_TYPE_DIALOG> {
 public:
  cDialog() = default;
  explicit cDialog(const char* controlName) : cDialogProxy(controlName) {}
  // The screen is not kept.
  cDialog(iBaseEventEntry* screen, const char* controlName) : cDialogProxy(controlName) { (void)screen; }
};

}  // namespace zqv
