// The play screen's menu panel in the headset: the panel that shows the
// dialog target in front of the table, the laser one hand controller holds
// to point and click on it, and the menu button. It keeps whether the
// missing panel object was told (once).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zqv {

class c_pinballtable;
class cObjectEntry;
class cMesh;
class cXBaseVR;
class cLineBatch;
class cRenderTarget;
struct sVRController;

class cVRMenuPanel {
 public:
  // The dialog target's texel at (u, v) in 0..1, 0xAABBGGRR; 0 without it.
  uint32_t ReadDialogTexel(float u, float v) const;
  cVRMenuPanel();
  ~cVRMenuPanel();
  cVRMenuPanel(const cVRMenuPanel&) = delete;
  cVRMenuPanel& operator=(const cVRMenuPanel&) = delete;

  int16_t vrPanelIndex = -1;
  int32_t vrPanelItem = 0;
  int32_t vrPanelState = 1;
  // The laser beams, made by the first update.
  std::unique_ptr<cLineBatch> vrLaserBatch;
  cRenderTarget* dialogTarget = nullptr;  // "dialog" while VR renders; not owned

  // The panel, the controllers and the laser, after the table in every
  // scene draw while VR renders; nothing otherwise.
  void Update(c_pinballtable& screen);
  // The refresher's VR codes: 54 recentres, 136 applies the VR page.
  static void RecentreVR(c_pinballtable& s);
  static void ApplyVRViewOptions(c_pinballtable& s);
  // The panel's body in the table's world, made when it has none and
  // placed; at the frame's safe point, where no physics step runs beside it.
  void PlaceBody(c_pinballtable& screen);

 private:
  // Its steps: the panel object (told once when it is missing), the laser
  // batch emptied, the hand that holds the panel, the controllers' buttons
  // and lasers, the panel placed.
  cObjectEntry* FindPanel(const c_pinballtable& s);
  static void PrepareLaser(c_pinballtable& s);
  static void ChooseHolder(c_pinballtable& s, const std::vector<sVRController*>& devices);
  static void StepControllers(c_pinballtable& s, cXBaseVR& headset, const std::vector<sVRController*>& devices,
                              cObjectEntry* panel);
  static void Place(const c_pinballtable& s, cObjectEntry* panel, cMesh* panelMesh);
  // One controller's beam into the table's world (the trigger went down).
  static void CastLaser(c_pinballtable& s, const sVRController& controller, cObjectEntry* panel, bool trigger);

  bool missingTold = false;  // the missing panel is told once
};

}  // namespace zqv
