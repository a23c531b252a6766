// The two names a control keeps for others to find: the target (the
// container a pager follows and a container's pager, the control a hit box
// reports to) and the tag (the control a label shows the value of, a pager
// dot's selected picture, a dialog set's root). Both are absent until set;
// a null text leaves a name as it was.
#pragma once

#include "ui/dialog_owned_text.h"

namespace zqv {

class cDialogTargetTag {
 public:
  void SetTarget(const char* text) {
    if (text != nullptr) target.Set(text);
  }
  const char* GetTarget() const { return target.Get(); }
  void SetTag(const char* text) {
    if (text != nullptr) tag.Set(text);
  }
  const char* GetTag() const { return tag.Get(); }

 private:
  cOwnedText target;
  cOwnedText tag;
};

}  // namespace zqv
