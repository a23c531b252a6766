// The VR device over the runtime layer (platform/vr_runtime.h): starting
// and stopping the runtime, the hand-over of each frame to the compositor
// (the submission of both eyes, the fades, the desktop mirror, the release
// of eye targets), the hidden-area mask, seated play, and the per-frame
// refresh of the poses and tracked devices.
//
// A device that finds no runtime or head set, or whose runtime fails to
// start, has no connection: it is never ready, so the render device never
// begins an eye pass or submits, and the game runs as without VR.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/vr_runtime.h"
#include "vr/base_vr.h"

namespace zqv {

class cObjectEntry;
class cXKernel;
class cXOpenVR;
struct sVRInputDevice;

// A render model loaded into the object that carries it.
struct RenderModelEntry {
  cObjectEntry* object = nullptr;
};

// The device's connection to a started runtime; it lives from the start to
// the device's destruction.
class cXOpenVRConnection {
 public:
  explicit cXOpenVRConnection(cXOpenVR* owner) : owner(owner) {}

  // The object drawn from a hidden-area mesh: every corner (x, y) in 0..1
  // becomes the clip-space point (2x - 1, 2y - 1, 5), without culling or
  // depth. Null without vertex data; the caller owns it.
  static cObjectEntry* CreateHiddenAreaObject(const std::string& name, const platform::vr::sHiddenAreaMesh& mesh);
  // Waits for the runtime's poses and refreshes the device records, the
  // head view, the projections and the head-to-eye matrices.
  void UpdateDevices();
  // The runtime's projection of an eye, transposed into a MATRIX4.
  MATRIX4 GetProjection(int32_t eye, float nearZ, float farZ);
  // A render model as the object "openvr_obj_" + name, one mesh a part;
  // loaded once per name (the name stays in the registry after a failure).
  RenderModelEntry* LoadDeviceModel(const std::string& renderModelName);
  // One render model as the mesh meshName of the entry's object, with its
  // diffuse texture; failures are told in a box and skip the part.
  void LoadModelPart(RenderModelEntry* entry, const std::string& partModelName, const std::string& meshName);

  std::map<std::string, RenderModelEntry> renderModels;  // by render-model name
  platform::vr::IVRSystem* system = nullptr;             // null when the runtime gave none
  cXOpenVR* owner = nullptr;

 private:
  platform::vr::sTrackedPose m_poses[platform::vr::kMaxTrackedDevices] = {};
};

class cXOpenVR : public cXBaseVR {
 public:
  static constexpr int32_t kFadeFrames = 120;

  // Starts the runtime; never fails as a whole (see the file comment).
  cXOpenVR();
  // Drops the connection and shuts the runtime down.
  ~cXOpenVR() override;

  const char* GetRuntimeName() const override;
  // The runtime's recommended eye size; 512 x 512 without a system interface.
  void GetRecommendedSize(uint32_t* width, uint32_t* height);

  int32_t ClearWithHiddenArea(cRenderTarget* target) override;
  void FadeToColor(float seconds, float r, float g, float b, float a, bool flag) override;
  void Update() override;
  void DrawDevice(sVRController* device) override;
  void DrawDevices() override;
  void Submit() override;
  bool IsReady() override;
  MATRIX4* GetSeatedZeroPose(MATRIX4* out) override;
  void ResetSeatedPose() override;

  std::unique_ptr<cXOpenVRConnection> connection;
  std::unique_ptr<cObjectEntry> hiddenArea[2];  // "leftHidden", "rightHidden"
};

// The runtime's 3 x 4 matrix m as the MATRIX4 whose row r is (m[0][r],
// m[1][r], m[2][r], 0) and whose last row is the translation.
MATRIX4 ConvertPoseMatrix(const platform::vr::sMatrix34& m);
// A device's string property; empty when it has none or it is longer than
// any property the runtime gives.
std::string ReadDeviceStringProperty(platform::vr::IVRSystem* system, int32_t deviceIndex, int32_t property);
std::string ReadDeviceStringProperty(int32_t deviceIndex, int32_t property);
// A message box for a compositor error code; nothing for 0, 101 and codes it
// does not know.
void ShowCompositorError(int32_t code);

// The factory the application registers with the render device.
std::unique_ptr<iVRDevice> CreateOpenVRDevice(cXKernel* kernel);
// The tracked devices as the input reads them (refreshed first); nothing for
// a device that is not the VR area's.
void ListInputDevices(iVRDevice* device, std::vector<sVRInputDevice>* out);

}  // namespace zqv
