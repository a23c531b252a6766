// The play screen in the headset: the menu panel that shows the dialog
// target in front of the table, the laser one hand controller holds to
// point and click on it, the menu button, and the refresher's VR codes.
#include <cstdint>

#include "draw2d/line_batch.h"
#include "draw2d/sprite_manager.h"
#include "effects/particle_world.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/shader_manager.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/random.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "play/internal/game_modes.h"
#include "play/internal/room_particles.h"
#include "play/internal/vr_menu_panel.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "table/table.h"
#include "tablephy/physics_object.h"
#include "tablephy/xphysics_world.h"
#include "ui/dialog_base.h"
#include "vr/base_vr.h"

namespace zqv {

namespace {

constexpr uint32_t kLaserColour = 0xff0000ffu;  // opaque red
constexpr float kLaserLength = 4000.0f;
constexpr const char* kPanelName = "vr_menu_panel";

cXBaseVR* Headset(cXD3D* device) {
  return device != nullptr ? dynamic_cast<cXBaseVR*>(device->GetVRDevice()) : nullptr;
}

bool WentDown(const sVRController& controller, uint64_t button) {
  return (controller.pressed & button) != 0 && (controller.previousPressed & button) == 0;
}

float RandomUnit(int32_t modulo, float divisor) { return static_cast<float>(NextRandom() % modulo) / divisor; }

// The random life, growth, turn and spin of a laser particle and its
// colour, drawn after its position and velocity.
void FinishLaserParticle(sParticleDesc& particle, float lifeScale, float growthScale) {
  particle.life = (RandomUnit(1000, 1000.0f) + 1.5f) * lifeScale;
  particle.size = 0.2f;
  particle.growth = (RandomUnit(1000, 2000.0f) + 0.5f) * growthScale;
  particle.rotation = RandomUnit(3140, 1000.0f);
  particle.spin = static_cast<float>(NextRandom() % 10 - 5) / 10000.0f;
  particle.colour = kLaserColour;
}

void SpawnSparks(cParticleWorld* particles, const VECTOR3& point, const VECTOR3& normal, const VECTOR3& axisZ) {
  if (particles == nullptr) return;
  for (int32_t i = 0; i < 2; ++i) {
    sParticleDesc spark;
    spark.position = point;
    VECTOR3 r{RandomUnit(2000, 1000.0f) - 1.0f, RandomUnit(2000, 1000.0f) - 1.0f, RandomUnit(2000, 1000.0f) - 1.0f};
    if (r.x * normal.x + r.y * normal.y + r.z * normal.z < 0.0f) r = r.Scale(-1.0f);
    spark.velocity = r.Sub(axisZ.Scale(3.0f)).Normalized().Scale(10.0f);
    FinishLaserParticle(spark, 0.5f, 0.25f);
    particles->Spawn(spark);
  }
}

void SpawnBeamParticles(cParticleWorld* particles, const VECTOR3& start, const VECTOR3& end) {
  if (particles == nullptr) return;
  const VECTOR3 span = end.Sub(start);
  for (int32_t i = 0; i < 10; ++i) {
    sParticleDesc mote;
    mote.position = start.Add(span.Scale(RandomUnit(1000, 1000.0f)));
    mote.velocity = {(RandomUnit(2000, 1000.0f) - 1.0f) * 5.0f, (RandomUnit(2000, 1000.0f) - 1.0f) * 5.0f,
                     (RandomUnit(2000, 1000.0f) - 1.0f) * 5.0f};
    FinishLaserParticle(mote, 0.25f, 0.5f);
    particles->Spawn(mote);
  }
}

}  // namespace

cVRMenuPanel::cVRMenuPanel() = default;
cVRMenuPanel::~cVRMenuPanel() = default;

uint32_t c_pinballtable::ReadDialogTexel(float u, float v) { return m_vrMenuPanel->ReadDialogTexel(u, v); }

uint32_t cVRMenuPanel::ReadDialogTexel(float u, float v) const {
  return dialogTarget != nullptr ? dialogTarget->GetPixel(2, u, v, true) : 0u;
}

void c_pinballtable::UpdateVRMenuPanel() { m_vrMenuPanel->Update(*this); }

void c_pinballtable::PlaceVRMenuPanel() { m_vrMenuPanel->PlaceBody(*this); }

// The panel's body lives in the table's world, which a table load makes anew.
void cVRMenuPanel::PlaceBody(c_pinballtable& s) {
  if (s.device == nullptr || s.device->GetRenderState(kRenderStateVR) == 0) return;
  cObjectEntry* panel = s.objects != nullptr ? s.objects->Search(kPanelName) : nullptr;
  cMesh* panelMesh = panel != nullptr ? panel->GetFirstMesh() : nullptr;
  if (panelMesh != nullptr && panelMesh->GetPhysics() == nullptr && s.table != nullptr && s.table->world != nullptr) {
    panelMesh->RecreatePhysics(s.table->world);
  }
  Place(s, panel, panelMesh);
}

void cVRMenuPanel::Update(c_pinballtable& s) {
  if (s.device == nullptr || s.device->GetRenderState(kRenderStateVR) == 0) return;
  cXBaseVR* headset = Headset(s.device);
  // The dialog target stays in use while the panel shows it.
  if (s.sprites != nullptr && s.GetVRMenuPanel().dialogTarget != nullptr) {
    s.sprites->AddQuad(0.0f, 0.0f, 0.0f, 0.0f, 0xff000000u, s.GetVRMenuPanel().dialogTarget->GetColorTexture(), 0,
                       nullptr);
  }
  cObjectEntry* panel = FindPanel(s);
  PrepareLaser(s);
  // Its body was made and placed at the frame's safe point (PlaceBody).
  if (headset != nullptr) {
    // A holder that went away is replaced.
    if (s.GetVRMenuPanel().vrPanelIndex != -1 && headset->FindDevice(s.GetVRMenuPanel().vrPanelIndex, 0) == nullptr) {
      s.GetVRMenuPanel().vrPanelItem = 0;
      s.GetVRMenuPanel().vrPanelIndex = -2;
    }
    const std::vector<sVRController*>& devices = headset->GetDevices(true);
    ChooseHolder(s, devices);
    if (s.GetVRMenuPanel().vrPanelState != 0) s.GetVRMenuPanel().vrPanelState = 3;
    StepControllers(s, *headset, devices, panel);
  }
  s.GetVRMenuPanel().vrLaserBatch->Draw(false);
  if (panel != nullptr) panel->Render();
}

cObjectEntry* cVRMenuPanel::FindPanel(const c_pinballtable& s) {
  cObjectEntry* panel = s.objects != nullptr ? s.objects->Search(kPanelName) : nullptr;
  if (panel == nullptr) {
    if (!missingTold) {
      XLog(LOG_WARNING, "c_pinballtable", "vr_menu_panel not loaded: the VR menu panel is not shown");
    }
    missingTold = true;
  }
  return panel;
}

void cVRMenuPanel::PrepareLaser(c_pinballtable& s) {
  if (s.GetVRMenuPanel().vrLaserBatch == nullptr)
    s.GetVRMenuPanel().vrLaserBatch = std::make_unique<cLineBatch>(GetKernel());
  if (s.shaders != nullptr) {
    cShader* colour = s.shaders->Search("color");
    if (colour == nullptr) colour = s.shaders->GetShader("shader/", "color", 0);
    if (colour != nullptr) s.GetVRMenuPanel().vrLaserBatch->SetShader(colour);
  }
  s.GetVRMenuPanel().vrLaserBatch->Clear();
  s.GetVRMenuPanel().vrLaserBatch->SetLineWidth(4.0f);
}

// The preferred hand first, then any hand.
void cVRMenuPanel::ChooseHolder(c_pinballtable& s, const std::vector<sVRController*>& devices) {
  if (s.GetVRMenuPanel().vrPanelIndex == -2) {
    for (sVRController* controller : devices) {
      if (!controller->connected || controller->kind != 'C') continue;
      if ((s.menuDevicePrefer == 1 && controller->hand == 1) || (s.menuDevicePrefer == 0 && controller->hand == 2))
        continue;
      s.GetVRMenuPanel().vrPanelItem = 2;
      s.GetVRMenuPanel().vrPanelIndex = controller->deviceIndex;
      break;
    }
  }
  if (s.GetVRMenuPanel().vrPanelIndex == -2) {
    for (sVRController* controller : devices) {
      if (!controller->connected || controller->kind != 'C') continue;
      s.GetVRMenuPanel().vrPanelItem = 2;
      s.GetVRMenuPanel().vrPanelIndex = controller->deviceIndex;
      s.menuDevicePrefer = controller->hand != 1 ? 1 : 0;
      break;
    }
  }
}

// The trigger takes the panel, the menu button opens the menu; each hand is
// drawn, and the holder's laser cast.
void cVRMenuPanel::StepControllers(c_pinballtable& s, cXBaseVR& headset, const std::vector<sVRController*>& devices,
                                   cObjectEntry* panel) {
  for (sVRController* controller : devices) {
    if (!controller->connected || controller->kind != 'C') continue;
    const bool trigger = WentDown(*controller, kVRButtonTrigger);
    if (trigger && s.GetVRMenuPanel().vrPanelState == 3) {
      s.GetVRMenuPanel().vrPanelIndex = controller->deviceIndex;
      s.menuDevicePrefer = controller->hand != 1 ? 1 : 0;
    }
    if (WentDown(*controller, kVRButtonMenu) && s.GetVRMenuPanel().vrPanelState == 0) {
      if (cDialogBase* options = FindControl("menu_ingame_options"); options != nullptr && options->IsVisibleInTree()) {
        options->RunEvent("onClickUp");
      }
      s.RefreshUI(UI_REFRESH_OPEN_MENU);
      s.GetVRMenuPanel().vrPanelItem = 2;
      s.GetVRMenuPanel().vrPanelState = 3;
      s.GetVRMenuPanel().vrPanelIndex = controller->deviceIndex;
      s.menuDevicePrefer = controller->hand != 1 ? 1 : 0;
    }
    headset.DrawDevice(controller);
    if (s.GetVRMenuPanel().vrPanelIndex == controller->deviceIndex && s.GetVRMenuPanel().vrPanelItem == 2 &&
        s.GetVRMenuPanel().vrPanelState == 3) {
      CastLaser(s, *controller, panel, trigger);
    }
  }
}

// The panel stands still in front of the table.
void cVRMenuPanel::Place(const c_pinballtable& s, cObjectEntry* panel, cMesh* panelMesh) {
  if (panel == nullptr || panelMesh == nullptr || panelMesh->GetPhysics() == nullptr) return;
  MATRIX4 place;
  MatrixIdentity(&place);
  if (s.GetModes().minigameMode == 1) {
    MatrixTranslation(&place, 102.5f, 125.0f, -25.0f);
  } else {
    MatrixTranslation(&place, 0.0f, 135.0f, -100.0f);
  }
  panelMesh->GetPhysics()->setMatrix(place);
  panelMesh->GetPhysics()->storeTransform();
  panel->SyncWithPhysics(false);
}

void cVRMenuPanel::CastLaser(c_pinballtable& s, const sVRController& controller, cObjectEntry* panel, bool trigger) {
  const VECTOR3 start = controller.position.Sub(controller.forward.Scale(10.0f));
  VECTOR3 end = start.Add(controller.pointer.Scale(kLaserLength));
  VECTOR3 normal{0.0f, 0.0f, 0.0f};
  VECTOR3 point{0.0f, 0.0f, 0.0f};
  float uv[2] = {0.0f, 0.0f};
  BPhysis_Object* hit = s.table != nullptr && s.table->world != nullptr
                            ? s.table->world->rayCast(start, end, &normal, &point, uv)
                            : nullptr;
  if (hit != nullptr) {
    cMesh* mesh = hit->getMesh();
    const bool onPanel = panel != nullptr && mesh != nullptr && mesh->GetParent() == panel;
    // A transparent texel lets the beam through.
    if (onPanel && (s.ReadDialogTexel(uv[0], uv[1]) >> 24) == 0) hit = nullptr;
    if (hit != nullptr) {
      if (onPanel && s.input != nullptr) {
        s.input->QueuePointer(uv[0], uv[1]);
        if (trigger) s.input->QueueMouseButton(0);
      }
      SpawnSparks(s.GetParticles().effectParticles, point, normal, controller.forward);
      end = point;
    }
  }
  s.GetVRMenuPanel().vrLaserBatch->AddLine(&start.x, &end.x, kLaserColour);
  SpawnBeamParticles(s.GetParticles().effectParticles, start, end);
}

void cVRMenuPanel::RecentreVR(c_pinballtable& s) {
  if (iVRDevice* headset = s.device != nullptr ? s.device->GetVRDevice() : nullptr) headset->ResetSeatedPose();
}

void cVRMenuPanel::ApplyVRViewOptions(c_pinballtable& s) {
  cXBaseVR* headset = Headset(s.device);
  if (headset == nullptr || s.variables == nullptr) return;
  // Settings never made keep the device's own (a table load runs this code
  // before any page has shown).
  auto option = [&s](const char* name, float* value) {
    if (!s.variables->Exists(name)) return false;
    *value = s.variables->Get(name)->GetFloat();
    return true;
  };
  float value = 0.0f;
  if (option("options_vr_eye", &value)) headset->SetEyeSetting(value);
  // A scale of 0 or less would fold the world into a point: keep the last.
  if (option("options_vr_roomscale", &value) && value > 0.0f) headset->SetWorldScale(value / 128.0f);
  VECTOR3 origin = headset->trackingOrigin;
  option("options_vr_x", &origin.x);
  option("options_vr_seatheight", &origin.y);
  option("options_vr_z", &origin.z);
  headset->SetOrigin(origin);
  MATRIX4 identity;
  MatrixIdentity(&identity);
  if (cObjectEntry* panel = s.objects != nullptr ? s.objects->Search(kPanelName) : nullptr) panel->SetMatrix(identity);
}

}  // namespace zqv
