// The front end in the headset: the "vr" switch turns VR rendering on at
// the menu's first start, and the menu and the loading screen show the
// tracked controllers and base stations.
#pragma once

namespace zqv {

class cXKernel;
class cXBaseVR;

// The render device's VR device when it is the headset's; null without VR.
cXBaseVR* FrontEndHeadset(cXKernel* kernel);
// With "vr" (value "seat": seated play): VR rendering on, the device made
// with its sample count, the play screen's dialog target "dialog" and the
// VR objects, and the view recentred. Nothing without the switch.
void StartFrontEndVR(cXKernel* kernel);
// The tracked devices at their poses, refreshed for the frame first.
void DrawFrontEndDevices(cXKernel* kernel);
// Fades the headset's view to black before a table loads.
void FadeFrontEndToBlack(cXKernel* kernel);

}  // namespace zqv
