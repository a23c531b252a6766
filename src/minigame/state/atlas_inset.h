// The game object's inset of an atlas item's texture rectangle. The atlas
// manager keeps an item across game objects, and every Init loads the
// resources again: the inset must shrink an item once, not once per Init.
#pragma once

namespace zqv {

struct sAtlasItem;

// The item this record last inset and the rectangle it left it with.
struct AtlasInsetRecord {
  const sAtlasItem* item = nullptr;
  float rect[4] = {0, 0, 0, 0};  // left, top, right, bottom
};

// Moves each side of the item's rectangle inwards by texels of a width x
// height texture, unless the record shows that this item still holds the
// rectangle its last inset left (an atlas loaded again gets its inset anew).
// False when nothing changed; a texture without a size is left alone.
bool insetAtlasItemOnce(sAtlasItem& item, float texels, float width, float height, AtlasInsetRecord& record);

}  // namespace zqv
