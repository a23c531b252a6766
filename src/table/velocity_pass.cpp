// The motion-blur pass (internal/velocity_pass.h).
#include "table/internal/velocity_pass.h"

#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "kernel/kernel.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "table/setup_passes.h"
#include "table/table.h"
#include "table/table_draw_vars.h"

namespace zqv {

namespace {

// The "velocity" shader's previous-matrix uniform; null without either.
cShaderVariable* LastMatrixUniform() {
  cManShader* shaders = GetKernel()->m_manShader;
  cShader* velocity = shaders != nullptr ? shaders->Search("velocity") : nullptr;
  return velocity != nullptr ? velocity->findVariable("ModelLastMatrix") : nullptr;
}

// Hands the slot to the shader and, while physics runs, moves current into
// it. Without the uniform or past the last slot nothing happens and false
// comes back, so the caller keeps its slot.
template <size_t N>
bool FeedSlot(cShaderVariable* uniform, std::array<MATRIX4, N>& slots, size_t slot, const MATRIX4& current,
              int32_t physicsEnabled) {
  if (uniform == nullptr || slot >= N) return false;
  uniform->setMatrix(&slots[slot], 1);
  if (physicsEnabled == 1) slots[slot] = current;
  return true;
}

}  // namespace

void cVelocityPass::DrawMeshes(const cRivovidTable& table) {
  cObjectEntry* mainModel = table.content.mainModel;
  if (mainModel == nullptr) return;
  cShaderVariable* uniform = LastMatrixUniform();
  size_t slot = 0;
  for (cMesh* mesh = mainModel->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (tabledraw::Contains(mesh->GetName(), "shad")) continue;
    if (FeedSlot(uniform, meshMatrices, slot, *mesh->GetMatrixPtr(), table.settings.physicsEnabled)) ++slot;
    DrawUnbatched(mesh);
  }
}

void cVelocityPass::DrawBox(const cRivovidTable& table) {
  cObjectEntry* boxModel = table.content.boxModel;
  if (boxModel == nullptr) return;
  cShaderVariable* uniform = LastMatrixUniform();
  MATRIX4 object;
  boxModel->GetMatrix(&object);
  size_t slot = 0;
  for (cMesh* mesh = boxModel->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (tabledraw::Contains(mesh->GetName(), "shad")) continue;
    if (sMeshRenderState::Read(mesh->RenderState->Blend) != 0) continue;
    MATRIX4 composed;
    mesh->ComposeMatrix(sMeshRenderState::Read(mesh->RenderState->TransformMode), &composed, &object, nullptr);
    if (FeedSlot(uniform, boxMatrices, slot, composed, table.settings.physicsEnabled)) ++slot;
    DrawUnbatched(mesh);
  }
}

void cVelocityPass::DrawBalls(const cRivovidTable& table) {
  cObjectEntry* ballModel = table.content.ballModel;
  if (ballModel == nullptr) return;
  cShaderVariable* uniform = LastMatrixUniform();
  for (int32_t n = 0; n < static_cast<int32_t>(table.balls.size()); ++n) {
    if (tabledraw::ReadInt(tabledraw::SlotName("ball_usage", n), 0) != 0) continue;
    MATRIX4 m;
    table.getBallMatrix(&m, n);
    FeedSlot(uniform, ballMatrices, static_cast<size_t>(n), m, table.settings.physicsEnabled);
    ballModel->SetMatrix(m);
    ballModel->Render();
  }
}

}  // namespace zqv
