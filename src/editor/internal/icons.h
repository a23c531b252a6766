// The editor's panel icons: the icon camera of an object, the cell's
// controls, an object's icon drawn into its target, and the flat icons of
// the edit mode's items and the selected polygon.
#pragma once

#include <cstdint>
#include <string>

#include "math/matrix.h"

namespace zqv {

class cEditor;
struct sPanelItem;
struct sPolyEntry;
// A flat icon being drawn (editor_icons.cpp).
struct sFlatIcon;

class cEditorIcons {
 public:
  // The icon camera of an object of the box (min xyz, max xyz): its eye,
  // field of view and the size text "<x>x<z>".
  static void iconView(const float box[6], int32_t iconCamera, VECTOR3& eye, float& fieldOfView, std::string& sizeText);

  static void aimIconCamera(cEditor& s, const VECTOR3& eye, const VECTOR3& target, float fieldOfView);
  static void setCellControls(const sPanelItem& item, const std::string* sizeText);
  static void drawObjectIcon(cEditor& s, const sPanelItem& item);
  // False when the item has no picture.
  static bool drawFlatIcon(cEditor& s, const sPanelItem& item);

 private:
  // drawFlatIcon's steps: the edit mode's item, or the selected polygon.
  static void buildModeIcon(cEditor& s, int32_t value, sFlatIcon& icon);
  static void buildPolyIcon(cEditor& s, const sPolyEntry& poly, sFlatIcon& icon);
};

}  // namespace zqv
