// The mode's 3D drawing: rockets, waiting rockets and tower shots, the
// figures' shadows, the skinned figures with their frozen look, ice blocks,
// fire, and the towers. Every mesh goes through a draw callback with a
// copy of its block; figures, ice and towers are queued instead while a
// draw-query list is filling.
#include "figures/internal/render_pass.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

#include "effects/draw_query_list.h"
#include "figures/figures_table.h"
#include "figures/mode_helpers.h"
#include "figures/mode_variables.h"
#include "figures/soldier.h"
#include "figures/soldier_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/engine_assert.h"
#include "kernel/kernel.h"
#include "math/matrix_values.h"
#include "math/vector_ops.h"
#include "model/animation_control.h"
#include "model/animation_library.h"
#include "model/bounding_box.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/render_state.h"

namespace zqv {

namespace {

constexpr float kPlacementLimit = 100.0f;
constexpr int32_t kRocketMarker = 111;
constexpr float kFireTurn = 0.17453292f;

cDrawQueryList* CurrentDrawQueryList() {
  cManObject* objects = GetKernel()->m_manObject;
  return objects != nullptr ? dynamic_cast<cDrawQueryList*>(objects->GetDrawQueryList()) : nullptr;
}

void NegateRow(MATRIX4* m, int row) {
  for (int i = 0; i < 3; ++i) m->m[row * 4 + i] = -m->m[row * 4 + i];
}

void SetRow(MATRIX4* m, int row, const VECTOR3& v) {
  m->m[row * 4] = v.x;
  m->m[row * 4 + 1] = v.y;
  m->m[row * 4 + 2] = v.z;
}

// The control of the name becomes the one the skeleton draws with.
void SelectControl(cObjectEntry* model, const std::string& name) {
  cMeshBone* bone = model != nullptr ? model->GetMeshBone() : nullptr;
  if (bone != nullptr) bone->replaceDefaultControl(bone->findOrCreateAnimationControl(name));
}

// Each mesh of the object drawn with a copy of its block placed by the
// matrix after the mesh's own; the copy is adjusted first.
void DrawObject(cObjectEntry* object, const MATRIX4& placement, const cFiguresRenderPass::DrawCallback& draw,
                const std::function<void(cMesh*, sMeshRenderState*)>& adjust = nullptr) {
  if (object == nullptr) return;
  for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (mesh->RenderState == nullptr) continue;
    sMeshRenderState copy(*mesh->RenderState);
    copy.ModelMatrix = mesh->RenderState->ModelMatrix * placement;
    if (adjust) adjust(mesh, &copy);
    draw(mesh, &copy);
    copy.Clear();
  }
}

}  // namespace

MATRIX4 cFiguresRenderPass::TwoPointOrientation(const VECTOR3& from, const VECTOR3& to) {
  const VECTOR3 d = to.Sub(from).Normalized();
  const VECTOR3 s = vec::cross(d, VECTOR3{0, 1, 0}).Normalized();
  MATRIX4 m = IdentityMatrix();
  SetRow(&m, 0, s.Scale(-1.0f));
  SetRow(&m, 1, vec::cross(s, d).Normalized());
  SetRow(&m, 2, d);
  return m;
}

MATRIX4 cFiguresRenderPass::HeadingOrientation(const VECTOR3& position, const VECTOR3& heading, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const VECTOR3 r = VECTOR3{heading.x * c - heading.z * s, heading.y, heading.x * s + heading.z * c}.Normalized();
  const VECTOR3 y = vec::cross(VECTOR3{0, 1, 0}, r).Normalized();
  MATRIX4 m = IdentityMatrix();
  SetRow(&m, 0, r);
  SetRow(&m, 1, y);
  SetRow(&m, 2, vec::cross(r, y).Normalized());
  SetRow(&m, 3, position);
  return m;
}

void cFiguresRenderPass::CheckPlacement(MATRIX4* matrix) {
  // The rotation rows against the limit; the translation (a playfield may
  // stand above 100) only for being finite.
  for (int i = 0; i < 12; ++i) XFloatCheck(&matrix->m[i], kPlacementLimit);
  for (int i = 12; i < 16; ++i) XFloatCheck(&matrix->m[i], std::numeric_limits<float>::max());
}

void cFiguresRenderPass::ApplySkinnedShader(cMesh* mesh, sMeshRenderState* block) {
  if (mesh->GetVertexBufferAnimation() == nullptr || block->Shader == nullptr) return;
  std::string name = block->Shader->GetName();
  const size_t cut = name.find("_dynamics");
  if (cut != std::string::npos) name.resize(cut);
  cManShader* shaders = GetKernel()->m_manShader;
  block->SetShader(shaders != nullptr ? shaders->Search(name + "_skinning_dynamics") : nullptr);
}

void cFiguresRenderPass::ApplyFreezeTexture(sMeshRenderState* block) {
  cTexture* texture = block->Textures[0];
  if (texture == nullptr || texture->GetName().find("_freeze") != std::string::npos) return;
  cManTexture* textures = GetKernel()->m_manTexture;
  block->SetTexture(0, textures != nullptr ? textures->Search(texture->GetName() + "_freeze") : nullptr);
}

void cFiguresRenderPass::ApplyTowerMatrix(cMesh* mesh, sMeshRenderState* block, const MATRIX4& upper,
                                          const MATRIX4& base) {
  const MATRIX4& own = mesh->RenderState->ModelMatrix;
  block->ModelMatrix = own * (mesh->Name.find("_base") != std::string::npos ? base : upper);
  ApplySkinnedShader(mesh, block);
}

void cFiguresRenderPass::render() {
  RenderFigures(DefaultDraw());
  s_.weather.RenderWeatherEffects();
  s_.weather.RenderParticles();
}

void cFiguresRenderPass::RenderFiguresOnly() { RenderFigures(DefaultDraw()); }

cFiguresRenderPass::DrawCallback cFiguresRenderPass::DefaultDraw() {
  return [](cMesh* mesh, sMeshRenderState* block) {
    if (mesh != nullptr && block != nullptr) mesh->RenderWith(block);
  };
}

void cFiguresRenderPass::RenderFigures(const DrawCallback& draw) {
  // The script's commands change these lists on the physics thread.
  cXScopedLock guard(s_.lock);
  cDrawQueryList* queue = CurrentDrawQueryList();
  RenderRocketsAndShots(draw);
  RenderShadows(draw);
  RenderSkinnedFigures(draw, queue);
  const bool explosionsOn = ModeInt("enable_explosion") != 0;
  RenderIceAndFire(draw, queue, explosionsOn);
  RenderTowers(draw, queue, explosionsOn);
}

// Rockets in flight and on their launchers, and the towers' shots.
void cFiguresRenderPass::RenderRocketsAndShots(const DrawCallback& draw) {
  const VECTOR3 t{s_.tableMatrix.m[12], s_.tableMatrix.m[13], s_.tableMatrix.m[14]};
  if (cObjectEntry* rocketModel = figuresmode::SearchObject("rocket")) {
    std::unordered_map<std::string, int32_t> launched;
    for (const RocketRecord& rocket : s_.weapons.rockets) {
      if (rocket.state == 2) continue;
      launched[rocket.name] = kRocketMarker;
      MATRIX4 r = rocket.launchMatrix;
      if (rocket.state == 1) {
        // Turned from where it was launched to where it is.
        r = TwoPointOrientation(rocket.start, rocket.position);
        SetRow(&r, 3, rocket.position);
      }
      NegateRow(&r, 0);
      NegateRow(&r, 2);
      SetRow(&r, 3, VECTOR3{r.m[12], r.m[13], r.m[14]}.Sub(t));
      DrawObject(rocketModel, r, draw);
    }
    cObjectEntry* own = s_.table != nullptr ? figuresmode::SearchObject(s_.table->GetTableId()) : nullptr;
    for (const std::string& name : s_.rocketIdleNames) {
      if (launched.count(name) != 0) continue;
      MATRIX4 base = IdentityMatrix();
      if (cMesh* mesh = own != nullptr ? own->GetMesh(name) : nullptr) mesh->GetBaseMatrix(&base);
      NegateRow(&base, 2);
      DrawObject(rocketModel, base, draw);
    }
    for (const ShotRecord& shot : s_.weapons.shots) {
      const double q1 = (static_cast<double>(shot.elapsed) - 0.1) / static_cast<double>(shot.duration);
      const float q2 = shot.elapsed / shot.duration;
      const VECTOR3 span = shot.end.Sub(shot.start);
      const VECTOR3 p1 = shot.start.Add(span.Scale(static_cast<float>(q1)));
      const VECTOR3 p2 = shot.start.Add(span.Scale(q2));
      MATRIX4 m = TwoPointOrientation(p1, p2);
      NegateRow(&m, 0);
      NegateRow(&m, 2);
      for (int i = 0; i < 12; ++i) {
        if (i % 4 != 3) m.m[i] *= s_.figureDrawScale;
      }
      SetRow(&m, 3, p2);
      DrawObject(rocketModel, m * s_.tableMatrix, draw);
    }
  }
}

void cFiguresRenderPass::RenderShadows(const DrawCallback& draw) {
  for (std::unique_ptr<cSoldier>& entry : s_.figures) {
    cSoldier& figure = *entry;
    if (figure.visible == 0 || figure.placed == 0) continue;
    cObjectEntry* shadow = figuresmode::SearchObject("figure_shadow");
    if (shadow == nullptr || shadow->GetFirstMesh() == nullptr) continue;
    CheckPlacement(&figure.placement);
    DrawObject(shadow, figure.placement * s_.tableMatrix, draw);
  }
}

void cFiguresRenderPass::RenderSkinnedFigures(const DrawCallback& draw, cDrawQueryList* queue) {
  for (std::unique_ptr<cSoldier>& entry : s_.figures) {
    cSoldier& figure = *entry;
    if (figure.visible == 0 || figure.placed == 0 || figure.blink != 0) continue;
    // A missing model or one without skeleton is skipped.
    cObjectEntry* model = s_.poses.FigureModel(figure);
    if (model == nullptr || model->GetMeshBone() == nullptr) continue;
    SelectControl(model, figure.controlName);
    if (figure.heightMeasured == 0) {
      figure.heightMeasured = 1;
      sBoundingBox box;
      model->GetBoundingBox(&box);
      figure.height = (box.Max.y - box.Min.y) * figure.scale + 4.0f;
    }
    CheckPlacement(&figure.placement);
    const MATRIX4 w = figure.placement * s_.tableMatrix;
    const float freezeTime = figure.freezeTime;
    if (queue != nullptr) {
      model->SetMatrix(w);
      const std::string control = figure.controlName;
      queue->AddObject(model, [freezeTime, control](cDrawQueryEntry* queued) {
        if (queued->mesh == nullptr || queued->state == nullptr) return;
        if (queued->mesh->GetVertexBufferAnimation() != nullptr) {
          if (cObjectEntry* parent = queued->mesh->GetParent()) SelectControl(parent, control);
          ApplySkinnedShader(queued->mesh, queued->state.get());
        }
        if (freezeTime > 0.0f) ApplyFreezeTexture(queued->state.get());
      });
    } else {
      DrawObject(model, w, draw, [freezeTime](cMesh* mesh, sMeshRenderState* block) {
        ApplySkinnedShader(mesh, block);
        if (freezeTime > 0.0f) ApplyFreezeTexture(block);
      });
    }
  }
}

void cFiguresRenderPass::RenderIceAndFire(const DrawCallback& draw, cDrawQueryList* queue, bool explosionsOn) {
  for (std::unique_ptr<cSoldier>& entry : s_.figures) {
    cSoldier& figure = *entry;
    cObjectEntry* ice = s_.poses.IceModel();
    if (figure.visible != 0 && figure.placed != 0 && figure.freezeStage != 0 && figure.state.secondAnimActive != 0 &&
        ice != nullptr && ice->GetMeshBone() != nullptr) {
      SelectControl(ice, figure.controlNameB);
      MATRIX4 w = figure.placement * s_.tableMatrix;
      w.m[13] = s_.playfieldHeight;
      if (queue != nullptr) {
        ice->SetMatrix(w);
        const std::string control = figure.controlNameB;
        queue->AddObject(ice, [control](cDrawQueryEntry* queued) {
          if (queued->mesh == nullptr || queued->state == nullptr) return;
          if (cObjectEntry* parent = queued->mesh->GetParent()) SelectControl(parent, control);
        });
      } else {
        // The ice that has grown in full stands still: its static twin.
        cObjectEntry* still = figuresmode::SearchObject(s_.freezeObjects.front() + "_static");
        cAnimationControl* control = ice->GetMeshBone()->findOrCreateAnimationControl(figure.controlNameB);
        const bool grown = still != nullptr && control->isFinished() != 0 && control->getAnimationName() == "ice_in" &&
                           control->getTime() >= control->getLength();
        DrawObject(grown ? still : ice, w, draw);
      }
    }
    if (figure.visible != 0 && figure.fireFlashTimer > 0.0f && explosionsOn) {
      if (cObjectEntry* fire = figuresmode::SearchObject("fire")) {
        DrawObject(fire, HeadingOrientation(figure.firePoint, figure.heading, kFireTurn), draw);
      }
    }
  }
}

void cFiguresRenderPass::RenderTowers(const DrawCallback& draw, cDrawQueryList* queue, bool explosionsOn) {
  for (TowerRecord& tower : s_.towers) {
    cObjectEntry* model = cSoldierManager::FindModeObject(tower.objectName);
    if (model != nullptr && tower.visible && model->GetMeshBone() != nullptr) {
      const MATRIX4 a = tower.upperMatrix * s_.tableMatrix;
      const MATRIX4 b = tower.baseMatrix * s_.tableMatrix;
      SelectControl(model, tower.controlName);
      model->GetMeshBone()->attachRigidMeshesByName("");
      if (queue != nullptr) {
        for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
          queue->AddMesh(mesh, [a, b](cDrawQueryEntry* queued) {
            if (queued->mesh != nullptr && queued->state != nullptr)
              ApplyTowerMatrix(queued->mesh, queued->state.get(), a, b);
          });
        }
      } else {
        DrawObject(model, IdentityMatrix(), draw,
                   [&a, &b](cMesh* mesh, sMeshRenderState* block) { ApplyTowerMatrix(mesh, block, a, b); });
      }
    }
    if (tower.flashTime > 0.0f && explosionsOn) {
      if (cObjectEntry* fire = figuresmode::SearchObject("fire")) DrawObject(fire, tower.flashMatrix, draw);
    }
  }
}

}  // namespace zqv
