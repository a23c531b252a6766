// The lazy layout: setters mark controls dirty and one pass per frame turns
// each dirty control's dimension into its screen rectangle. Controls whose
// anchors are not laid out yet wait in a queue for the next cycle.
#pragma once

#include <deque>

#include "ui/dialog_geometry.h"

namespace zqv {

class cDialogBase;

// Layout values closer than one float step at 1.0 count as equal.
bool LayoutValuesNear(float a, float b);

// Members of the dialog context (dialog_context.h).
// Controls waiting for their anchors; first in, first out.
std::deque<cDialogBase*>& DeferredLayoutQueue();

// The ratio of the most recent rectangle computation (both values equal).
sDialogPoint& CurrentLayoutRatio();

// The view size in pixels as seen through the screen rotation; 0, 0 without
// a render device.
sDialogPoint DialogViewSize();

// The layout pass of one root: the root's subtree, then the deferred
// controls cycle by cycle until none is left.
void RunDialogLayoutPass(cDialogBase* root);

// The size of a picture in pixels scaled to the reference screen (atlas
// items) or as loaded (textures); false when no picture has the name.
bool FindPicturePixelSize(const char* picture, float factor, sDialogPoint* size);

}  // namespace zqv
