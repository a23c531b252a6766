// Drawing one mesh with a render state block: device states from the block's
// words, the shader and the textures it samples, the drawing matrix on a
// level of its own, the atlas and opacity uniforms, then the draw buffer.
#include <algorithm>
#include <atomic>

#include "gfx/camera_manager.h"
#include "gfx/draw_buffer.h"
#include "gfx/render_device.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "model/atlas_item.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/model_links.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "shaderc/shader_enums.h"
#include "shaderc/uniform_names.h"

namespace zqv {

namespace {

// Built-in uniform numbers and device render states the draw uses.
constexpr int32_t kUniformTexture0 = 10;
constexpr int32_t kStateBlend = 10;
constexpr int32_t kStateCullNone = 11;
constexpr int32_t kStateCullLabelledCcw = 12;
constexpr int32_t kStateCullLabelledCw = 13;
constexpr int32_t kStateDepthWrite = 16;
constexpr int32_t kStateDepthTest = 24;
constexpr int32_t kStateDepthFunc = 26;

constexpr float kOpacityScale = 0.003921569f;  // 1 / 255
// The normals view shows this many vertices at most: a line batch holds
// 60000 line vertices.
constexpr int32_t kMaxNormals = 30000;
constexpr uint32_t kNormalColour = 0xFFFFFFFFu;

cShaderVariable* StageUniform(cShader* shader, int32_t stage) {
  return shader->findVariable(GetUniformNameByType(kUniformTexture0 + stage));
}

// A texture holding six faces: one loaded as a cube (kind 11) or a created
// cube, such as a render target's.
bool IsCubeTexture(const cTexture* texture) { return texture->GetKind() == 11 || texture->IsCube(); }

// Blend mode from the block: later rules override earlier ones, so Blend
// wins over Alpha.
int32_t BlendModeOf(const sMeshRenderState& block) {
  const int32_t alpha = sMeshRenderState::Read(block.Alpha);
  const int32_t blend = sMeshRenderState::Read(block.Blend);
  int32_t mode = 0;
  if (alpha == 1) mode = 1;
  if (alpha == 2) mode = 5;
  if (blend >= 1 && blend <= 3) mode = blend + 1;
  if (blend == 4) mode = 6;
  return mode;
}

void SetFloats(cShader* shader, const char* name, const float* values, int32_t width) {
  cShaderVariable* variable = shader->findVariable(name);
  if (variable == nullptr) return;
  switch (width) {
    case 1: variable->setFloat(values, 1); break;
    case 2: variable->setFloat2(values, 1); break;
    default: variable->setFloat4(values, 1); break;
  }
}

// The atlas uniforms from the first slot that has an atlas item.
void SetAtlasUniforms(cShader* shader, const sMeshRenderState& block) {
  for (uint32_t slot = 0; slot < sMeshRenderState::kTextureSlots; ++slot) {
    const sAtlasItem* item = block.AtlasItems[slot];
    if (item == nullptr) continue;
    const cTexture* texture = item->texture != nullptr ? item->texture : block.Textures[slot];
    const float w = texture != nullptr ? static_cast<float>(texture->GetWidth()) : 0.0f;
    const float h = texture != nullptr ? static_cast<float>(texture->GetHeight()) : 0.0f;
    // An atlas texture without pixels has no texel size to work with.
    if (w <= 0.0f || h <= 0.0f) return;
    const float dimension[4] = {item->uLeft - 2.0f / w, item->vTop - 2.0f / h, item->uRight + 2.0f / w,
                                item->vBottom + 2.0f / h};
    const float delta[2] = {item->uLeft - item->deltaX / w, item->vTop - item->deltaY / h};
    const float size[2] = {item->realWidth / w, item->realHeight / h};
    SetFloats(shader, "AtlasDimension", dimension, 4);
    SetFloats(shader, "AtlasDelta", delta, 2);
    SetFloats(shader, "AtlasSize", size, 2);
    return;
  }
}

enum class TextureResult { kBound, kRefused };

// Binds the textures the block asks for; kRefused when the shader samples a
// stage the block cannot feed (empty slot, or cube against 2D).
TextureResult BindTextures(cXKernel* kernel, cXD3D* device, cShader* shader, const sMeshRenderState& block) {
  cManObject* objects = kernel->m_manObject;
  const bool textureDebug = objects != nullptr && objects->GetTextureDebug();

  if (sMeshRenderState::Read(block.Textured) != 1) {
    for (int32_t stage = 0; stage < cXD3D::kStages; ++stage) {
      if (shader == nullptr || StageUniform(shader, stage) != nullptr) device->SetTexture(stage, nullptr);
    }
    return TextureResult::kBound;
  }

  if (textureDebug) {
    if (shader == nullptr) return TextureResult::kBound;
    cTexture* error = kernel->m_manTexture != nullptr ? kernel->m_manTexture->Search("xerror") : nullptr;
    for (int32_t stage = 0; stage < cXD3D::kStages; ++stage) {
      cShaderVariable* uniform = StageUniform(shader, stage);
      if (uniform == nullptr || uniform->getLocation() < 0) continue;
      cTexture* texture = block.Textures[stage];
      if (texture != nullptr) {
        device->SetTexture(stage, texture);
        continue;
      }
      device->SetTexture(stage, error);
      XLog(LOG_FATAL, "cMesh", "null texture at %d", stage);
      break;
    }
    return TextureResult::kBound;
  }

  if (shader == nullptr) {
    device->SetTexture(0, block.Textures[0]);
    for (int32_t stage = 1; stage < cXD3D::kStages; ++stage) device->SetTexture(stage, nullptr);
    return TextureResult::kBound;
  }
  for (int32_t stage = 0; stage < cXD3D::kStages; ++stage) {
    cShaderVariable* uniform = StageUniform(shader, stage);
    if (uniform == nullptr) continue;
    cTexture* texture = block.Textures[stage];
    if (texture == nullptr) return TextureResult::kRefused;
    const kVariableType sampler = uniform->getType();
    if (sampler == cComplexXMLShaderEnums::TYPE_SAMPLERCUBE && !IsCubeTexture(texture)) return TextureResult::kRefused;
    if (sampler == cComplexXMLShaderEnums::TYPE_SAMPLER2D && IsCubeTexture(texture)) return TextureResult::kRefused;
    device->SetTexture(stage, texture);
  }
  return TextureResult::kBound;
}

void SetBlockStates(cXD3D* device, const sMeshRenderState& block) {
  device->SetRenderState(kStateBlend, BlendModeOf(block));

  switch (sMeshRenderState::Read(block.Culling)) {
    case 0: device->SetRenderState(kStateCullNone, 1); break;
    case 1: device->SetRenderState(kStateCullLabelledCw, 1); break;
    case 2: device->SetRenderState(kStateCullLabelledCcw, 1); break;
    default: break;  // the culling in effect stays
  }

  if (sMeshRenderState::Read(block.ZWrite) != 0) {
    device->SetRenderState(kStateDepthWrite, 1);
  } else {
    device->UnsetRenderState(kStateDepthWrite, 0);
  }
  if (sMeshRenderState::Read(block.DepthTest) != 0) {
    device->SetRenderState(kStateDepthTest, 1);
  } else {
    device->UnsetRenderState(kStateDepthTest, 0);
  }
  device->SetRenderState(kStateDepthFunc, sMeshRenderState::Read(block.DepthFunc));
}

}  // namespace

MeshLineBatchMaker GetMeshLineBatchMaker() { return ModelLinks().lineBatchMaker.load(); }
void SetMeshLineBatchMaker(MeshLineBatchMaker maker) { ModelLinks().lineBatchMaker.store(maker); }

void cMesh::Render() { RenderWith(RenderState); }

void cMesh::RenderWith(sMeshRenderState* block) {
  if (block == nullptr || DrawBuffer == nullptr) return;
  if (sMeshRenderState::Read(block->Visible) == 0 || sMeshRenderState::Read(block->Optimized) != 0) return;

  ActiveRenderState = block;
  if (Parent != nullptr && Parent->GetMeshBone() != nullptr) {
    block->Name = Parent->GetMeshBone()->getDefaultControlName();
  }

  cXKernel* kernel = GetKernel();
  cManObject* objects = kernel->m_manObject;
  if (objects != nullptr && objects->GetDrawQueryList() != nullptr) {
    objects->GetDrawQueryList()->AddMesh(this);
    ActiveRenderState = nullptr;
    return;
  }
  cXD3D* device = kernel->m_d3d;
  if (device == nullptr) {
    ActiveRenderState = nullptr;
    return;
  }
  if (objects != nullptr) objects->SetCurrentMesh(this);
  // Nothing here is drawn any more once the draw is given up or done.
  auto endDraw = [this, objects] {
    ActiveRenderState = nullptr;
    if (objects != nullptr && objects->GetCurrentMesh() == this) objects->SetCurrentMesh(nullptr);
  };

  cManShader* shaders = kernel->m_manShader;
  cShader* shader = nullptr;
  if (device->UsesShaders() != 0) {
    shader = shaders != nullptr && shaders->GetOverride() != nullptr ? shaders->GetOverride() : block->Shader;
  }

  // States bound before a refusal stay bound.
  if (BindTextures(kernel, device, shader, *block) == TextureResult::kRefused) {
    endDraw();
    return;
  }
  SetBlockStates(device, *block);

  cManCamera* camera = kernel->m_manCamera;
  if (camera != nullptr) {
    camera->Push(2, 1);
    MATRIX4 world;
    if (sMeshRenderState::Read(block->TransformMode) == 0) {
      world = block->ModelMatrix;
    } else {
      ComposeMatrix(sMeshRenderState::Read(block->TransformMode), &world, nullptr, &block->ModelMatrix);
    }
    camera->SetMatrix(0, world.m);
    camera->UploadProjection();
  }

  if (shader != nullptr) {
    SetAtlasUniforms(shader, *block);
    const float opacity = static_cast<float>(sMeshRenderState::Read(block->Opacity)) * kOpacityScale;
    SetFloats(shader, "Opacity", &opacity, 1);
    if (shaders != nullptr) shaders->Bind(shader);
  }

  DrawBuffer->Draw(cDrawBuffer::PRIMITIVE_TRIANGLES);
  if (sMeshRenderState::Read(RenderState->Debug) != 0) DrawNormals();

  if (camera != nullptr) camera->Pop();
  endDraw();
}

void cMesh::DrawNormals() {
  if (DrawBuffer == nullptr) return;
  cManObject* objects = GetKernel()->m_manObject;
  iMeshLineBatch* batch = objects != nullptr ? objects->GetNormalsLineBatch() : nullptr;
  if (batch == nullptr) return;
  auto* vertices = dynamic_cast<cVertexBuffer*>(DrawBuffer->GetVertexBuffer());
  if (vertices == nullptr) return;
  {
    cLockedElements<const GFXVertexBuffer> data(vertices, BUFFER_LOCK_READ);
    if (!data) return;
    const int32_t count = std::min(vertices->GetActiveCount(), kMaxNormals);
    for (int32_t i = 0; i < count; ++i) {
      const GFXVertexBuffer& v = data[static_cast<size_t>(i)];
      const float from[3] = {v.x, v.y, v.z};
      const float to[3] = {v.x + v.nx, v.y + v.ny, v.z + v.nz};
      batch->AddLine(from, to, kNormalColour);
    }
  }
  batch->DrawQueued();
  batch->Clear();
}

}  // namespace zqv
