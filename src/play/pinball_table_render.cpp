// The play screen's drawing of one frame: the cabinet's TV (the minigame
// frame or the plain screen), the projection moved beside the open menu,
// the table through the screen's post-effect chain with the menu blur, the
// menu previews, the particles and the figures' HUD.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "dmd/dmd.h"
#include "draw2d/sprite_manager.h"
#include "effects/effect_chain.h"
#include "effects/particle_world.h"
#include "effects/post_effects.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "play/internal/composition.h"
#include "play/internal/game_modes.h"
#include "play/internal/room_particles.h"
#include "play/internal/vr_menu_panel.h"
#include "play/phase_timer.h"
#include "play/pinball_table.h"
#include "play/play_controls.h"
#include "play/play_links.h"
#include "table/table.h"
#include "table/table_links.h"
#include "ui/controls/dialog_image.h"
#include "ui/dialog_base.h"

namespace zqv {

namespace {

// The pages that blur the table behind them.
const char* const kBlurPanels[] = {"menu_ingame_bottom",
                                   "ingame_play_env_menu",
                                   "ingame_play_tableoptions",
                                   "ingame_rules_menu",
                                   "ingame_play_menu",
                                   "ingame_leaderboards_menu",
                                   "ingame_achievements_menu",
                                   "ingame_suboptions_body",
                                   "result_menu",
                                   "shop_menu"};
const char* const kSharpPreviews[] = {"env_preview", "env2_preview", "env3_preview", "env4_preview", "env5_preview"};
const char* const kBlurredPreviews[] = {"env_blur_1_preview", "env_blur_2_preview"};

bool AnyShown(const char* const* names, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (IsControlShown(names[i])) return true;
  }
  return false;
}

bool IsMobile(const cXD3D* device) {
  const int32_t id = device->GetDeviceId();
  return id >= CXD3D_DEVICEID_IPAD && id <= CXD3D_DEVICEID_ANDROID;
}

cMesh* EnvMesh(cManObject* objects, const char* name) {
  cObjectEntry* env = objects != nullptr ? objects->Search("env") : nullptr;
  return env != nullptr ? env->GetMesh(name) : nullptr;
}

void SetMeshVisible(cMesh* mesh, int32_t visible) {
  if (mesh != nullptr && mesh->RenderState != nullptr) mesh->RenderState->Visible = visible;
}

// A preview shows the texture by name, or is blanked with "info_icon".
void ShowPreview(const char* name, cTexture* texture) {
  auto* image = static_cast<cDialogImage*>(FindControl(name, DIALOG_TYPE_IMAGE));
  if (image == nullptr) return;
  if (texture != nullptr) {
    image->SetTextureStr(texture->GetName());
    image->SetColor(sDialogColor{255, 255, 255, 255});
  } else {
    image->SetTextureStr("info_icon");
    image->SetColor(sDialogColor{0, 0, 0, 0});
  }
}

void SetMatrixUniform(cShader* shader, const char* name, const float* matrix) {
  cShaderVariable* variable = shader != nullptr ? shader->findVariable(name) : nullptr;
  if (variable != nullptr) variable->setMatrix(matrix, 1);
}

void SetFloatUniform(cShader* shader, const char* name, float value) {
  cShaderVariable* variable = shader != nullptr ? shader->findVariable(name) : nullptr;
  if (variable != nullptr) variable->setFloat(value);
}

}  // namespace

void c_pinballtable::RenderTableScene() { cScreenComposition::RenderTableScene(*this); }

void cScreenComposition::RenderTableScene(c_pinballtable& s) {
  if (s.table != nullptr && !s.table->getTableId().empty()) s.table->render(0);
}

float cScreenComposition::CaptureScale(float rescale) {
  static constexpr float kScales[15] = {0.3f, 0.35f, 0.4f, 0.45f, 0.5f, 0.55f, 0.6f, 0.65f,
                                        0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 0.95f, 1.0f};
  const int32_t index = std::clamp(static_cast<int32_t>(rescale), 0, 14);
  return kScales[index];
}

// The screen's composition operations run the part's.
void c_pinballtable::DrawScene(float* viewProjection) { cScreenComposition::DrawScene(*this, viewProjection); }
void c_pinballtable::DrawVelocity() { cScreenComposition::DrawVelocity(*this); }
void c_pinballtable::LoadMinigameArtwork() { cScreenComposition::LoadMinigameArtwork(*this); }

int32_t c_pinballtable::CaptureSamples(int32_t msaa) {
  static constexpr int32_t kSamples[6] = {0, 2, 4, 8, 16, 32};
  return kSamples[std::clamp(msaa, 0, 5)];
}

void cScreenComposition::BuildGlowChain(c_pinballtable& s) {
  s.glowEffects = new cEffectChain();
  cEffectBase* capture = s.glowEffects->GetFirst();
  s.glowEffects->AddEffect("glow_step1", new cEffectGlow(0.5f));
  s.glowEffects->AddEffect("glow_step2", new cEffectGlowBlur(0.5f));
  cEffectBase* add = s.glowEffects->AddEffect("glow_step3", new cEffectAdd());
  add->m_inputs["color"] = capture;
  cEffectBase* dofBlur = s.glowEffects->AddEffect("dof_step1", new cEffectBlur(0.5f));
  cEffectBase* dof = s.glowEffects->AddEffect("dof_step2", new cEffectDOF());
  dof->m_inputs["depth"] = capture;
  dof->m_inputs["color"] = dofBlur;
  s.glowEffects->AddEffect("camera", new cEffectShader("camera"));
  cEffectBase* motion = s.glowEffects->AddEffect("motionblur", new cEffectMontionBlur());
  motion->m_inputs["depth"] = capture;
  motion->m_prepare = [screen = &s] { DrawVelocity(*screen); };
  cEffectBase* anchor = s.glowEffects->AddEffect("lastAnchor", new cEffectAnchor());
  const bool mobile = IsMobile(s.device);
  auto* menuBlur = new cEffectBlur(mobile ? 0.25f : 0.5f);
  if (mobile) {
    menuBlur->SetLevels(2);
    menuBlur->m_spread = 0.5f;
  }
  s.glowEffects->AddEffect("menuBlur", menuBlur);
  cEffectBase* blend = s.glowEffects->AddEffect("menuBlurBlend", new cEffectBlend());
  blend->m_inputs["color"] = anchor;
  s.RefreshUI(UI_REFRESH_POST_EFFECTS);
}

void c_pinballtable::RenderScreen(float frameTime) {
  if (!HasFrameComponents()) return;
  cPlayPhaseTimer tank(clock, "render[tank]");
  const bool vr = device->GetRenderState(kRenderStateVR) != 0;
  cScreenComposition::RenderCabinetTv(*this, vr);
  tank.Stop();

  cPlayPhaseTimer full(clock, "render[full]");
  cScreenComposition::PlaceProjection(*this);
  if (artworkEditor != nullptr && artworkEditor->active) artworkEditor->Render(0);

  {
    // The table's set-up passes.
    cPlayPhaseTimer effect(clock, "render[1.effect]");
    if (table != nullptr && !table->getTableId().empty()) table->renderEffect();
  }

  {
    cPlayPhaseTimer object(clock, "render[2.object]");
    if (glowEffects == nullptr) cScreenComposition::BuildGlowChain(*this);
    if (glowEffects != nullptr) cScreenComposition::RenderThroughChain(*this, frameTime, vr);
  }

  {
    cPlayPhaseTimer particle(clock, "render[3.particle]");
    const cRoomParticles& particles = *m_particles;
    if (particles.dustParticles != nullptr && variables->Get("options_particle")->GetInt() != 0)
      particles.dustParticles->Render(true, 0);
    if (particles.effectParticles != nullptr) particles.effectParticles->Render(true, 0);
  }
  if (table != nullptr && table->soldierManager != nullptr) {
    table->soldierManager->DrawHud();
    table->soldierManager->DrawOverlay();
  }
}

void cScreenComposition::RenderCabinetTv(c_pinballtable& s, bool vr) {
  if (s.GetModes().minigameMode == 1 && IsControlShown("ingame") && s.GetModes().minigameActive == 0) {
    if (s.gameRenderTarget == nullptr && s.renderTargets != nullptr) MakeGameScreen(s);
    if (s.menuBlurEffects != nullptr && s.gameRenderTarget != nullptr)
      s.menuBlurEffects->RenderFrom(s.gameRenderTarget);
    ReflectGameScreen(s);
    if (s.gameRenderTarget != nullptr) RenderMinigameFrame(s, vr);
    s.RefreshUI(UI_REFRESH_MINIGAME);
    s.camera->Snap();
    s.GetVRMenuPanel().vrPanelIndex = -1;
    s.GetVRMenuPanel().vrPanelItem = 0;
    s.GetVRMenuPanel().vrPanelState = 0;
  } else if (s.GetModes().minigameMode != 1) {
    ShowPlainTv(s);
  }
}

void cScreenComposition::MakeGameScreen(c_pinballtable& s) {
  s.gameRenderTarget = s.renderTargets->Add("rtg_gameRender", 861, 480, 6);
  s.menuBlurEffects = new cEffectChain();
  auto* blur = new cEffectBlur(0.25f);
  blur->SetLevels(1);
  s.menuBlurEffects->AddEffect("blur", blur);
  if (cMesh* screen = EnvMesh(s.objects, "screenbg001")) screen->SetTexture(0, s.gameRenderTarget->GetColorTexture());
  if (cMesh* logo = EnvMesh(s.objects, "cabinet_logo")) {
    logo->SetTexture(0, s.textures->Search("gamelogo"));
    SetMeshVisible(logo, 1);
  }
}

void cScreenComposition::ReflectGameScreen(c_pinballtable& s) {
  cMesh* reflection = EnvMesh(s.objects, "cabinet_reflection");
  if (reflection == nullptr) return;
  cEffectBase* blur = s.menuBlurEffects != nullptr ? s.menuBlurEffects->FindEffect("blur") : nullptr;
  reflection->SetTexture(0, s.gameRenderTarget != nullptr ? s.gameRenderTarget->GetColorTexture() : nullptr);
  reflection->SetTexture(1, blur != nullptr ? blur->GetOutputColorTexture() : nullptr);
  SetMeshVisible(reflection, 1);
}

void cScreenComposition::RenderMinigameFrame(c_pinballtable& s, bool vr) {
  iRenderTarget* remembered = s.device->GetRenderTarget();
  if (vr) s.device->UnsetRenderState(kRenderStateVR, 0);
  s.device->SetRenderTarget(s.gameRenderTarget);
  s.device->Clear(0x1 | 0x2, 1.0f, 0.0f, 0.0f, 1.0f);
  s.sprites->RaiseLayer();
  s.camera->Push(cManCamera::PUSH_COPY, 0);
  if (s.minigame != nullptr) s.minigame->Update();
  s.camera->Pop();
  s.sprites->LowerLayer();
  s.device->SetRenderTarget(remembered);
  if (vr) s.device->QueueRenderState(kRenderStateVR, 1);
}

void cScreenComposition::ShowPlainTv(c_pinballtable& s) {
  if (cMesh* screen = EnvMesh(s.objects, "screenbg001")) {
    screen->SetTexture(0, s.textures->Search("tvscreen"));
    screen->SetTexture(3, s.textures->Search("used_texture"));
    screen->SetShader(s.shaders->Search("lightmap"));
  }
  if (cMesh* reflection = EnvMesh(s.objects, "cabinet_reflection")) {
    reflection->SetTexture(0, nullptr);
    reflection->SetTexture(1, nullptr);
    SetMeshVisible(reflection, 0);
  }
  SetMeshVisible(EnvMesh(s.objects, "cabinet_logo"), 0);
}

void cScreenComposition::PlaceProjection(c_pinballtable& s) {
  const bool cabinet = s.table != nullptr && s.table->getInfo(TABLE_INFO_CABINET_MODE) != 0;
  if (cabinet) {
    s.camera->SetNearFar(1500.0f, 2500.0f);
  } else {
    s.camera->SetNearFar(20.0f, 5500.0f);
  }
  s.camera->UpdatePerspective();
  s.camera->SetAutoPerspective(0);
  if (cabinet) return;
  MATRIX4 projection;
  s.camera->GetMatrix(projection.m, cManCamera::MATRIX_PROJECTION);
  MATRIX4 shift;
  MatrixIdentity(&shift);
  shift.m[12] = s.menuOffset[0];
  shift.m[13] = s.menuOffset[1];
  const MATRIX4 moved = projection * shift;
  s.camera->SetMatrix(cManCamera::MATRIX_PROJECTION, moved.m);
}

void cScreenComposition::RenderThroughChain(c_pinballtable& s, float frameTime, bool vr) {
  auto* capture = s.glowEffects->GetFirst();
  cEffectBase* motion = s.glowEffects->FindEffect("motionblur");
  cEffectBase* dof = s.glowEffects->FindEffect("dof_step2");
  if (capture != nullptr) {
    const int32_t id = s.device->GetDeviceId();
    const bool console = id == CXD3D_DEVICEID_PS4 || id == CXD3D_DEVICEID_XO || id == CXD3D_DEVICEID_SWITCH;
    const float scale = console ? capture->m_scale : CaptureScale(s.variables->Get("options_rescale")->GetFloat());
    const int32_t samples = console ? 2 : c_pinballtable::CaptureSamples(s.variables->Get("options_MSAA")->GetInt());
    if (scale != capture->m_scale || samples != capture->m_samples) {
      capture->m_scale = scale;
      capture->m_samples = samples;
      capture->m_dirty = true;
    }
    const bool switchDevice = id == CXD3D_DEVICEID_SWITCH;
    int32_t flags = 0x10;
    if (s.artworkEditor == nullptr) {
      const bool needsDepth = (motion != nullptr && motion->IsEnabled()) || (dof != nullptr && dof->IsEnabled());
      if (needsDepth) {
        flags = switchDevice ? 8 : 4;
      } else {
        flags = switchDevice ? 0x28 : 0x24;
      }
    }
    if (capture->GetTargetFlags() != flags) capture->SetTargetFlags(flags);
  }

  cEffectBase* menuBlur = s.glowEffects->FindEffect("menuBlur");
  auto* blend = static_cast<cEffectBlend*>(s.glowEffects->FindEffect("menuBlurBlend"));
  if (menuBlur != nullptr && blend != nullptr) {
    const bool panelShown = !vr && AnyShown(kBlurPanels, std::size(kBlurPanels));
    s.menuBlurAmount += (panelShown ? 4.0f : -4.0f) * frameTime;
    s.menuBlurAmount = std::clamp(s.menuBlurAmount, 0.0f, 1.0f);
    if (s.menuBlurAmount > 0.0f) {
      menuBlur->SetEnabled(true);
      const bool blurredPreview = AnyShown(kBlurredPreviews, std::size(kBlurredPreviews));
      blend->SetEnabled(s.menuBlurAmount < 0.99f || blurredPreview);
      cEffectBase* anchor = s.glowEffects->FindEffect("lastAnchor");
      cTexture* anchorTexture = anchor != nullptr ? anchor->GetOutputColorTexture() : nullptr;
      auto* screen = dynamic_cast<cRenderTarget*>(s.device->GetOriginalRenderTarget());
      if (screen != nullptr && anchorTexture == screen->GetColorTexture()) anchorTexture = nullptr;
      for (const char* name : kSharpPreviews) ShowPreview(name, anchorTexture);
      for (const char* name : kBlurredPreviews) ShowPreview(name, menuBlur->GetOutputColorTexture());
    } else {
      // Switching off releases the effect's targets.
      menuBlur->SetEnabled(false);
      blend->SetEnabled(false);
      for (const char* name : kSharpPreviews) ShowPreview(name, nullptr);
      for (const char* name : kBlurredPreviews) ShowPreview(name, nullptr);
    }
    blend->m_strength = s.menuBlurAmount;
  }

  if (auto* focus = dynamic_cast<cEffectDOF*>(dof)) {
    if (vr) {
      focus->m_focusX = 0.25f;
      focus->m_focusY = 0.5f;
    } else {
      focus->m_focusX = 0.5f + 0.5f * s.menuOffset[0];
      focus->m_focusY = 0.5f + 0.5f * s.menuOffset[1];
    }
  }

  MATRIX4 viewProjection;
  MatrixIdentity(&viewProjection);
  s.glowEffects->RenderToScreen([&s, &viewProjection] { DrawScene(s, viewProjection.m); });
  if (motion != nullptr && motion->IsEnabled()) {
    SetMatrixUniform(s.shaders->Search("motionblur"), "PrevViewProjection", viewProjection.m);
  }
}

void cScreenComposition::DrawScene(c_pinballtable& s, float* viewProjection) {
  s.device->Clear(0x1 | 0x2, 0.0f, 0.0f, 0.0f, 0.0f);
  s.RenderTableScene();
  s.UpdateVRMenuPanel();
  cEffectBase* motion = s.glowEffects != nullptr ? s.glowEffects->FindEffect("motionblur") : nullptr;
  if (motion == nullptr || !motion->IsEnabled()) return;
  s.camera->GetMatrix(viewProjection, cManCamera::MATRIX_VIEWPROJECTION);
  cShader* blur = s.shaders->Search("motionblur");
  float inverse[16];
  s.camera->GetMatrix(inverse, cManCamera::MATRIX_VIEWPROJECTION_INVERSE);
  SetMatrixUniform(blur, "CurrViewProjectionInv", inverse);
  SetFloatUniform(blur, "mblurScale", s.clock->GetElapsedTime() / 0.0166f);
  // Just switched on: no history yet, so the first frame shows no blur.
  if (motion->IsChanged()) SetMatrixUniform(blur, "PrevViewProjection", viewProjection);
}

void cScreenComposition::DrawVelocity(c_pinballtable& s) {
  s.device->Clear(0x1 | 0x2, 0.0f, 0.0f, 0.0f, 0.0f);
  cShader* velocity = s.shaders->SetOverrideByName("velocity");
  if (s.table != nullptr) {
    SetFloatUniform(velocity, "VelocityForce", 0.25f);
    s.table->renderVelocityBox();
    SetFloatUniform(velocity, "VelocityForce", 0.25f);
    s.table->renderVelocityBalls();
    SetFloatUniform(velocity, "VelocityForce", 1.0f);
    s.table->renderVelocity();
  }
  s.shaders->SetOverride(nullptr);
}

void cScreenComposition::LoadMinigameArtwork(c_pinballtable& s) {
  struct sArtwork {
    const char* id;
    const char* logo;
    const char* cabinetFolder;
    const char* cabinetImage;
  };
  static constexpr sArtwork kArtwork[] = {
      {"minigame_TankvsZombie", "gamelogo", "object/common/backgroud/", "cabinetDiffuse2"},
      {"minigame_HillClimb6", "hm_gamelogo", "texture/minigame/", "cabinetDiffuse_hillmaster"},
      {"minigame_FlyRacer", "fr_gamelogo", "texture/minigame/", "cabinetDiffuse_flyracer"},
      {"minigame_MoonPatrol", "mp_gamelogo", "texture/minigame/", "cabinetDiffuse_tankpat"},
      {"minigame_carTrailer", "ct_gamelogo", "texture/minigame/", "cabinetDiffuse_cartrailer"},
      {"minigame_uphillTractor", "uht_gamelogo", "texture/minigame/", "cabinetDiffuse_tractor"},
  };
  if (s.textures == nullptr) return;
  for (const sArtwork& artwork : kArtwork) {
    if (s.GetModes().minigameId != artwork.id) continue;
    s.textures->GetOrLoad("texture/minigame/", artwork.logo, "gamelogo", 0, 1, false);
    cTexture* cabinet = s.textures->Search("cabinetDiffuse2");
    if (cabinet != nullptr) cabinet->Reload(artwork.cabinetFolder, artwork.cabinetImage, 0);
    return;
  }
}

}  // namespace zqv
