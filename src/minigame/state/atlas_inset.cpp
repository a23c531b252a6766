#include "minigame/state/atlas_inset.h"

#include "model/atlas_item.h"

namespace zqv {

bool insetAtlasItemOnce(sAtlasItem& item, float texels, float width, float height, AtlasInsetRecord& record) {
  if (!(width > 0) || !(height > 0)) return false;
  const float current[4] = {item.uLeft, item.vTop, item.uRight, item.vBottom};
  if (record.item == &item && current[0] == record.rect[0] && current[1] == record.rect[1] &&
      current[2] == record.rect[2] && current[3] == record.rect[3]) {
    return false;
  }
  item.uLeft += texels / width;
  item.vTop += texels / height;
  item.uRight -= texels / width;
  item.vBottom -= texels / height;
  record.item = &item;
  record.rect[0] = item.uLeft;
  record.rect[1] = item.vTop;
  record.rect[2] = item.uRight;
  record.rect[3] = item.vBottom;
  return true;
}

}  // namespace zqv
