#include "dmd/dmd_text_item.h"

namespace zqv {

// The items' reading and drawing come with the display's fonts.
void sDMDTextItem::Draw(float dt, cDMD* owner) {
  (void)dt;
  (void)owner;
}

}  // namespace zqv
