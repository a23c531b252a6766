// The balls: one shared ball model drawn once per ball under that ball's
// render matrix, its meshes chosen and re-textured by ball kind and skin.
#include "table/internal/ball_drawing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/fire_effect.h"
#include "gfx/camera_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "math/matrix_values.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "table/ball_fire_effect.h"
#include "table/internal/ball_skin_jobs.h"
#include "table/internal/velocity_pass.h"
#include "table/setup_passes.h"
#include "table/table.h"
#include "table/table_draw_vars.h"
#include "table/table_links.h"
#include "tablephy/xphysics_shapes.h"

namespace zqv {

namespace {

// How far a ball rests above the playfield, and the height over which its
// mirror image fades out.
constexpr float kBallRestHeight = 1.7f;
constexpr float kReflectionFadeHeight = 6.0f;
constexpr float kBasementDrop = 5.0f;

float Radians(float degrees) { return degrees * tabledraw::kPi / 180.0f; }

// The camera level of a ball draw: a copy of the current one with the ball
// model's matrix in front of its world matrix. Pops what it pushed.
class cBallPlacement {
 public:
  cBallPlacement(const cObjectEntry& ballModel, bool mirrored) : m_camera(GetKernel()->m_manCamera) {
    MATRIX4 model;
    ballModel.GetMatrix(&model);
    if (mirrored) {
      for (int row = 0; row < 3; ++row) model.m[4 * row + 1] = -model.m[4 * row + 1];
    }
    const MATRIX4 world = m_camera != nullptr ? m_camera->World() : IdentityMatrix();
    m_combined = model * world;
    if (m_camera != nullptr && m_camera->Push(cManCamera::PUSH_COPY, 1) != 0) {
      m_pushed = true;
      m_camera->SetMatrix(cManCamera::MATRIX_WORLD, m_combined.m);
      m_camera->UploadProjection();
    }
  }
  ~cBallPlacement() {
    if (m_pushed) m_camera->Pop();
  }
  cBallPlacement(const cBallPlacement&) = delete;
  cBallPlacement& operator=(const cBallPlacement&) = delete;

  const MATRIX4& Combined() const { return m_combined; }

 private:
  cManCamera* m_camera;
  MATRIX4 m_combined;
  bool m_pushed = false;
};

}  // namespace

void DrawUnbatched(cMesh* mesh) {
  if (mesh == nullptr) return;
  sMeshRenderState state(*mesh->RenderState);
  sMeshRenderState::Write(state.Optimized, 0);
  mesh->RenderWith(&state);
  state.Clear();
}

void cTableFireEffect::Draw(int32_t zOrder) {
  if (m_effect != nullptr) m_effect->Render(zOrder);
}

void cRivovidTable::getBallMatrix(MATRIX4* out, int32_t n) const { m_ballDrawing->getBallMatrix(out, n); }
void cRivovidTable::placeBallModels(const MATRIX4& ball) { m_ballDrawing->placeBallModels(ball); }
void cRivovidTable::drawBallModel(int32_t skin, bool mirrored) { m_ballDrawing->drawBallModel(skin, mirrored); }
void cRivovidTable::renderBalls(bool mirrored) { m_ballDrawing->renderBalls(mirrored); }

void cTableBallDrawing::getBallMatrix(MATRIX4* out, int32_t n) const {
  const std::vector<XPhysis_Ball*>& balls = table.balls;
  const cTableContent& content = table.content;
  MatrixIdentity(out);
  if (n < 0 || static_cast<size_t>(n) >= balls.size() || balls[static_cast<size_t>(n)] == nullptr) return;
  XPhysis_Ball* ball = balls[static_cast<size_t>(n)];
  MATRIX4 physics;
  ball->getMatrix(physics);

  // The ball mesh is normalised to a unit ball, whatever size it was made
  // at; a box that was never filled leaves the mesh as it is.
  VECTOR3 s{1, 1, 1};
  cMesh* first = content.ballModel != nullptr ? content.ballModel->GetFirstMesh() : nullptr;
  // A reset box (minimum above maximum) would look valid once moved through
  // the local matrix, so the untouched one is tested; an empty one would
  // blow the ball up a hundred thousand times.
  const sBoundingBox* local = first != nullptr ? &first->LocalBounds : nullptr;
  if (local != nullptr && local->Min.x < local->Max.x && local->Min.y < local->Max.y && local->Min.z < local->Max.z) {
    const sBoundingBox box = first->GetBoundingBox(false);
    s = {1.0f / (0.5f * (box.Max.x - box.Min.x) + 0.00001f), 1.0f / (0.5f * (box.Max.y - box.Min.y) + 0.00001f),
         1.0f / (0.5f * (box.Max.z - box.Min.z) + 0.00001f)};
  }
  s = s.Scale(ball->getSize());
  const float sizeLength = s.Length();
  s = s.Scale(ball->getDrawSize());
  const float drawLength = s.Length();

  MATRIX4 scale;
  MatrixScaling(&scale, s.x, s.y, s.z);
  MATRIX4 lift;
  MatrixTranslation(&lift, 0.0f, (drawLength - sizeLength) + 0.062f * sizeLength, 0.0f);
  *out = scale * physics * lift;
}

void cTableBallDrawing::placeBallModels(const MATRIX4& ball) {
  const cTableContent& content = table.content;
  const float playfieldHeight = table.measures.playfieldHeight;
  const float x = ball.m[12];
  const float y = ball.m[13];
  const float z = ball.m[14];
  if (content.ballModel != nullptr) content.ballModel->SetMatrix(ball);

  auto place = [](cObjectEntry* model, float px, float py, float pz, float opacity) {
    MATRIX4 matrix;
    MatrixTranslation(&matrix, px, py, pz);
    model->SetMatrix(matrix);
    if (cMesh* first = model->GetFirstMesh()) {
      sMeshRenderState::Write(first->RenderState->Opacity, static_cast<int32_t>(opacity * 255.0f));
    }
  };
  if (content.ballShadowModel != nullptr) {
    float opacity = 1.0f - std::clamp(0.1f * std::fabs(y - playfieldHeight), 0.0f, 1.0f);
    if (playfieldHeight > y) opacity = 0.0f;
    place(content.ballShadowModel, 1.01f * x + 0.1f, playfieldHeight, z, opacity);
  }
  if (content.ballGlowModel != nullptr) {
    const float g = 1.01f * x + 0.2f;
    place(content.ballGlowModel, g, y - 0.3f, z, (g / 30.0f + 0.5f) * 0.3f + 0.2f);
  }
}

void cTableBallDrawing::drawBallModel(int32_t skin, bool mirrored) {
  const cTableContent& content = table.content;
  const sTableSettings& settings = table.settings;
  if (content.ballModel == nullptr) return;
  if (settings.ballKind[1] == 1 || settings.ballKind[2] == 1 || settings.ballKind[3] == 1) skin = 0;
  std::string skinName;
  int32_t materialClass = -1;
  if (!cTableBallSkinJobs::getBallSkinName(skin, &skinName, &materialClass)) return;

  cBallPlacement placement(*content.ballModel, mirrored);
  cManTexture* textures = GetKernel()->m_manTexture;
  const char* kindPrefix = settings.ballKind[2] == 1   ? "crystal_"
                           : settings.ballKind[1] == 1 ? "disco_"
                           : settings.ballKind[3] == 1 ? "led_"
                                                       : "standard_";
  const bool standard = settings.ballKind[1] != 1 && settings.ballKind[2] != 1 && settings.ballKind[3] != 1;

  for (cMesh* mesh = content.ballModel->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (!tabledraw::Contains(mesh->GetName(), kindPrefix)) continue;
    sMeshRenderState state(*mesh->RenderState);
    cTexture* reflection = state.Textures[2];
    if (reflection != nullptr && reflection->GetName() == "ReflectionMap" && textures != nullptr) {
      // A skin that is not loaded keeps the shipped reflection map, so the
      // ball is still drawn.
      if (cTexture* skinTexture = textures->Search(skinName)) state.SetTexture(2, skinTexture);
    }
    if (standard) {
      sMeshRenderState::Write(state.Alpha, settings.ballKind[0] == 1 ? 1 : 0);
      sMeshRenderState::Write(state.Blend, 0);
    }
    sMeshRenderState::Write(state.Reserved16, materialClass + 1);
    if (state.Shader != nullptr) {
      if (cShaderVariable* spec = state.Shader->findVariable("MaterialSpec")) {
        const float values[3] = {tabledraw::ReadFloat("options_ball_ref", 0.0f),
                                 tabledraw::ReadFloat("options_ball_light", 0.0f),
                                 tabledraw::ReadFloat("options_ball_cont", 0.0f)};
        spec->setFloat3(values, 1);
      }
    }
    if (mirrored) {
      const float y = placement.Combined().m[13];
      const float d = std::fabs(table.measures.playfieldHeight + kBallRestHeight - y) + kBallRestHeight;
      const float fade = 1.0f - std::min(kReflectionFadeHeight, d) / kReflectionFadeHeight;
      sMeshRenderState::Write(state.Opacity, static_cast<int32_t>(fade * 255.0f * settings.reflectionOpacity));
    }
    mesh->RenderWith(&state);
    state.Clear();
  }
}

void cTableBallDrawing::renderBalls(bool mirrored) {
  const cTableContent& content = table.content;
  const sTableSettings& settings = table.settings;
  const std::vector<XPhysis_Ball*>& balls = table.balls;
  float& playfieldHeight = table.measures.playfieldHeight;
  if (settings.ingameOptionsPage != 0) {
    MATRIX4 at;
    if (settings.ingameOptionsPage == 1) {
      float x = 0.0f;
      cManObject* objects = tabledraw::Objects();
      if (cObjectEntry* flipper = objects != nullptr ? objects->Search("flipper") : nullptr) {
        cMesh* left = flipper->GetMesh("kar01");
        cMesh* right = flipper->GetMesh("kar02");
        x = 0.5f * ((left != nullptr ? left->GetBasePosition().x : 0.0f) +
                    (right != nullptr ? right->GetBasePosition().x : 0.0f));
      }
      MatrixTranslation(&at, x, playfieldHeight + kBallRestHeight, -35.0f);
    } else {
      // The play screen sends pages 0 to 2; any other page shows page 2's ball.
      MatrixTranslation(&at, settings.previewBallPosition.x, playfieldHeight + kBallRestHeight,
                        settings.previewBallPosition.z);
    }
    MATRIX4 preview;
    if (settings.ballKind[3] != 0) {
      preview = RotationMatrixZ(Radians(45.0f)) * RotationMatrixX(Radians(-45.0f)) * at;
    } else if (settings.ballSkinChoice != 6) {
      preview = RotationMatrixZ(Radians(-22.5f)) * RotationMatrixY(Radians(-90.0f)) * at;
    } else {
      preview = RotationMatrixY(Radians(-22.5f)) * at;
    }
    placeBallModels(preview);
    drawBallModel(settings.ballSkinChoice, mirrored);
    if (!mirrored) {
      if (content.ballGlowModel != nullptr && settings.glowSmallBalls == 0) content.ballGlowModel->Render();
      if (content.ballShadowModel != nullptr) content.ballShadowModel->Render();
    }
    return;
  }

  for (int32_t n = 0; n < static_cast<int32_t>(balls.size()); ++n) {
    if (tabledraw::ReadInt(tabledraw::SlotName("ball_usage", n), 0) != 0) continue;
    const bool basement = tabledraw::ReadString(tabledraw::SlotName("ball_usage", n, "_type")) == "basement";
    int32_t skin = tabledraw::ReadInt(tabledraw::SlotName("ball_skin", n), -1);
    if (skin == -1) skin = settings.ballSkinChoice;
    MATRIX4 m;
    getBallMatrix(&m, n);

    // The lower level's balls draw against a playfield five units down.
    if (basement) playfieldHeight -= kBasementDrop;
    placeBallModels(m);
    if (static_cast<size_t>(n) < table.ballFireEffects.size() &&
        table.ballFireEffects[static_cast<size_t>(n)] != nullptr) {
      table.ballFireEffects[static_cast<size_t>(n)]->Draw(-2);
    }
    drawBallModel(skin, mirrored);

    if (settings.debugViewA != 0 && content.ballModel != nullptr) {
      cManShader* shaders = GetKernel()->m_manShader;
      cShader* red = shaders != nullptr ? shaders->GetShader("shader/posteffect/", "red", 1) : nullptr;
      if (red != nullptr) {
        cBallPlacement placement(*content.ballModel, mirrored);
        for (cMesh* mesh = content.ballModel->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
          sMeshRenderState state(*mesh->RenderState);
          state.SetShader(red);
          mesh->RenderWith(&state);
          state.Clear();
        }
      }
    }
    if (!mirrored) {
      if (content.ballGlowModel != nullptr && settings.glowSmallBalls == 0) content.ballGlowModel->Render();
      if (content.ballShadowModel != nullptr) content.ballShadowModel->Render();
    }
    if (basement) playfieldHeight += kBasementDrop;
  }
}

void cRivovidTable::renderVelocity() { m_velocityPass->DrawMeshes(*this); }

void cRivovidTable::renderVelocityBox() { m_velocityPass->DrawBox(*this); }

void cRivovidTable::renderVelocityBalls() { m_velocityPass->DrawBalls(*this); }

}  // namespace zqv
