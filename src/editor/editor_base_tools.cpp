#include "editor/editor_base_tools.h"

#include <cstdio>

#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "editor/editor_print.h"
#include "editor/mesh_walk.h"
#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "ui/dialog_base.h"
#include "ui/dialog_registry.h"

namespace zqv {

namespace {

// Creation flag of the editors' vertex and index buffers.
constexpr int32_t kEditorBufferFlags = 2;

}  // namespace

editorBaseTools::editorBaseTools() {
  atlasRects.max_load_factor(1.0f);
  atlasRects.rehash(8);
  cacheComponents();
}

editorBaseTools::~editorBaseTools() = default;

void editorBaseTools::cacheComponents() {
  cXKernel* kernel = GetKernel();
  m_d3d = kernel->m_d3d;
  m_manShader = kernel->m_manShader;
  m_manCamera = kernel->m_manCamera;
  m_manTexture = kernel->m_manTexture;
  m_manObject = kernel->m_manObject;
  m_manRenderTarget = kernel->m_manRenderTarget;
  m_manSprite = kernel->m_manSprite;
  m_variableTable = kernel->m_variableTable;
  m_clock = kernel->m_clock;
}

cObjectEntry* editorBaseTools::findObject(const std::string& name) {
  return m_manObject != nullptr ? m_manObject->Lookup(name) : nullptr;
}

cMesh* editorBaseTools::firstMeshOf(const std::string& name) {
  cObjectEntry* object = findObject(name);
  return object != nullptr ? object->GetFirstMesh() : nullptr;
}

void editorBaseTools::setMeshCulling(const char* name, int32_t culling) {
  cObjectEntry* object = m_manObject != nullptr ? m_manObject->Search(name) : nullptr;
  if (object == nullptr) {
    EditorPrint("ERrOR %s meshSettingsCull\n", name);
    return;
  }
  ForEachMesh(object, [&](cMesh* mesh) { sMeshRenderState::Write(mesh->RenderState->Culling, culling); });
}

void editorBaseTools::setMeshTextured(const char* name, uint8_t textured) {
  cObjectEntry* object = m_manObject != nullptr ? m_manObject->Search(name) : nullptr;
  if (object == nullptr) {
    EditorPrint("ERrOR %s meshSettingsCull\n", name);
    return;
  }
  ForEachMesh(object, [&](cMesh* mesh) { sMeshRenderState::Write(mesh->RenderState->Textured, textured); });
}

void editorBaseTools::setMeshTexture(const char* name, int32_t textured, const char* texture, int32_t slot) {
  cObjectEntry* object = m_manObject != nullptr ? m_manObject->Search(name) : nullptr;
  if (object == nullptr) {
    EditorPrint("ERrOR %s meshSettingsTexture\n", name);
    return;
  }
  cTexture* found = nullptr;
  if (texture != nullptr && m_manTexture != nullptr) found = m_manTexture->Search(texture);
  ForEachMesh(object, [&](cMesh* mesh) {
    sMeshRenderState::Write(mesh->RenderState->Textured, textured);
    if (found != nullptr && slot >= 0) mesh->SetTexture(static_cast<uint32_t>(slot), found);
  });
}

void editorBaseTools::createLineMesh(uint32_t vertexCount, uint32_t indexCount, const std::string& name) {
  if (m_manObject == nullptr) return;
  // The buffers count in int32; larger requests cannot be made.
  if (vertexCount > 0x7FFFFFFFu || indexCount > 0x7FFFFFFFu) return;
  cObjectEntry* entry = m_manObject->Create(name, 0);
  // A reused entry's old meshes are replaced, not leaked behind the new head.
  if (entry->GetFirstMesh() != nullptr) entry->DiscardContent();
  meshObjectNames.push_back(name);

  auto* mesh = new cMesh(entry, 0);
  mesh->Name = name + "_msh";
  cXKernel* kernel = GetKernel();
  auto* vertices = new cVertexBuffer(kernel, static_cast<int32_t>(vertexCount), kEditorBufferFlags);
  auto* indices = new cIndexBuffer(kernel, static_cast<int32_t>(indexCount), kEditorBufferFlags);
  mesh->SetBuffers(new cDrawBuffer(kernel, vertices, indices));

  sMeshRenderState& state = *mesh->RenderState;
  sMeshRenderState::Write(state.Alpha, 0);
  sMeshRenderState::Write(state.Blend, 0);
  sMeshRenderState::Write(state.Textured, 0);
  sMeshRenderState::Write(state.Visible, 1);
  sMeshRenderState::Write(state.ZWrite, 1);
  sMeshRenderState::Write(state.DepthTest, 0);
  // Found, not loaded: the editor screen loads its shaders first.
  if (m_manShader != nullptr) mesh->SetShader(m_manShader->Search("linecol"));

  entry->SetFirstMesh(mesh);
  entry->RebuildMeshIndex();
}

void editorBaseTools::ensureSimpleQuad(int32_t width, int32_t height) {
  char name[92];
  std::snprintf(name, sizeof(name), "simpleQuad%dx%d", width, height);
  if (findObject(name) != nullptr) return;
  createLineMesh(4, 6, name);
  cMesh* mesh = firstMeshOf(name);
  if (mesh == nullptr) return;
  sMeshRenderState::Write(mesh->RenderState->Textured, 1);
  sMeshRenderState::Write(mesh->RenderState->Alpha, 1);
  if (m_manShader != nullptr) mesh->SetShader(m_manShader->Search("linetx"));

  const float hw = static_cast<float>(width) * 0.00390625f * 4.0f;
  const float hh = static_cast<float>(height) * 0.00390625f * 4.0f;
  const float corners[4][4] = {{-hw, -hh, 0, 1}, {-hw, hh, 0, 0}, {hw, hh, 1, 0}, {hw, -hh, 1, 1}};
  static constexpr uint32_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
  cLockedElements<GFXVertexBuffer> v(mesh->GetVertexBuffer(), BUFFER_LOCK_WRITE);
  cLockedElements<uint32_t> i(mesh->GetIndexBuffer(), BUFFER_LOCK_WRITE);
  if (!v || !i) return;
  for (int k = 0; k < 4; ++k) {
    GFXVertexBuffer& out = v[static_cast<size_t>(k)];
    out = GFXVertexBuffer{};
    out.x = corners[k][0];
    out.z = corners[k][1];
    out.u = corners[k][2];
    out.v = corners[k][3];
    out.r = out.g = out.b = out.a = 1.0f;
  }
  for (int k = 0; k < 6; ++k) i[static_cast<size_t>(k)] = kQuadIndices[k];
}

int32_t editorBaseTools::releaseNumberedTargets() {
  if (itemCounter > 10000 || itemCounter < 0) itemCounter = 1;
  for (int32_t i = 1; i < itemCounter; ++i) {
    const std::string name = "rtg_icon" + std::to_string(i);
    if (m_manRenderTarget != nullptr) {
      cRenderTarget* target = m_manRenderTarget->Lookup(name);
      m_manRenderTarget->ClearUp(target);
    }
    if (m_manTexture != nullptr) {
      cTexture* texture = m_manTexture->Lookup(name + "_tx");
      m_manTexture->ClearUp(texture);
    }
  }
  return itemCounter < 2 ? 1 : itemCounter;
}

bool editorBaseTools::setControlEnabled(const std::string& name, bool enabled) {
  cDialogBase* control = FindDialog(name);
  if (control == nullptr) return false;
  control->SetEnable(enabled);
  const float level = enabled ? 255.0f : 127.0f;
  control->SetColor(sDialogColor{level, level, level, level});
  return true;
}

void editorBaseTools::getPlayfieldBounds(const cObjectEntry* object, float box[6]) {
  box[0] = box[1] = box[2] = 1e16f;
  box[3] = box[4] = box[5] = -1e16f;
  if (object == nullptr) return;
  for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    if (mesh->Name.find("playfield") == std::string::npos && mesh->Name.find("matcover") == std::string::npos) {
      continue;
    }
    const sBoundingBox bounds = mesh->GetBoundingBox(false);
    box[0] = bounds.Min.x;
    box[1] = bounds.Min.y;
    box[2] = bounds.Min.z;
    box[3] = bounds.Max.x;
    box[4] = bounds.Max.y;
    box[5] = bounds.Max.z;
    return;
  }
}

// ---- the baker's render helpers ------------------------------------------------------

void editorBaseTools::createRenderTarget(const char* name, int32_t width, int32_t height, int32_t kind) {
  if (m_manTexture == nullptr || m_manRenderTarget == nullptr || name == nullptr) return;
  char colourName[92];
  char depthName[92];
  std::snprintf(colourName, sizeof(colourName), "%s_tx", name);
  std::snprintf(depthName, sizeof(depthName), "%s_dp", name);
  cTexture* colour = nullptr;
  if (kind == 0) colour = m_manTexture->Create(colourName, 1, width, height, 1);
  if (kind == 1) colour = m_manTexture->Create(colourName, 2, width, height, 1);
  cTexture* depth = m_manTexture->Create(depthName, 7, width, height, 1);
  m_manRenderTarget->Create(name, colour, depth, nullptr, nullptr);
}

// Marking for clean-up alone would leave the names registered: the next
// Create of the same name would hand the doomed target back (and keep its
// old textures when the size changed). Taking them out of the registry lets
// the name be made anew while the old ones live until unreferenced.
void editorBaseTools::releaseRenderTarget(const std::string& name) {
  if (m_manRenderTarget != nullptr) m_manRenderTarget->ReCreate(m_manRenderTarget->Lookup(name));
  if (m_manTexture != nullptr) {
    m_manTexture->ReCreate(m_manTexture->Lookup(name + "_tx"));
    m_manTexture->ReCreate(m_manTexture->Lookup(name + "_dp"));
  }
}

void editorBaseTools::drawFullscreenQuad(const char* texture0, const char* texture1, const char* texture2,
                                         const char* shader, int32_t blendMode, int32_t flip) {
  if (m_manSprite == nullptr || m_manTexture == nullptr) return;
  const auto texture = [&](const char* name) -> cTexture* {
    return name != nullptr ? m_manTexture->Search(name) : nullptr;
  };
  cShader* program = m_manShader != nullptr && shader != nullptr ? m_manShader->Search(shader) : nullptr;
  if (cSprite* quad = m_manSprite->AddQuad(0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu, texture(texture0), 0, program)) {
    quad->SetShader(program);
    quad->SetBlendMode(blendMode);
    quad->SetTexture(1, texture(texture1));
    quad->SetTexture(2, texture(texture2));
    if (flip != 0) quad->FlipLastQuadV();
  }
  m_manSprite->Render(true, false);
}

void editorBaseTools::setShaderFloat(const char* shader, const char* variable, float value) {
  cShader* found = m_manShader != nullptr ? m_manShader->Search(shader) : nullptr;
  if (found == nullptr) return;
  if (cShaderVariable* uniform = found->findVariable(variable)) uniform->setFloat(value);
}

void editorBaseTools::setShaderFloat3(const char* shader, const char* variable, const VECTOR3& value) {
  cShader* found = m_manShader != nullptr ? m_manShader->Search(shader) : nullptr;
  if (found == nullptr) return;
  if (cShaderVariable* uniform = found->findVariable(variable)) uniform->setFloat3(value);
}

void editorBaseTools::setMeshVisible(const char* object, std::vector<const char*> fragments, int32_t value) {
  cObjectEntry* entry = m_manObject != nullptr ? m_manObject->Search(object) : nullptr;
  if (entry == nullptr) {
    EditorPrint("ERrOR %s setMeshVisible\n", object);
    return;
  }
  ForEachMesh(entry, [&](cMesh* mesh) {
    for (const char* fragment : fragments) {
      if (mesh->Name.find(fragment) != std::string::npos) sMeshRenderState::Write(mesh->RenderState->Visible, value);
    }
  });
}

void editorBaseTools::meshVisible(const char* object, const char* fragment, int32_t value) {
  cObjectEntry* entry = m_manObject != nullptr ? m_manObject->Search(object) : nullptr;
  if (entry == nullptr) {
    EditorPrint("ERrOR %s meshVisible\n", object);
    return;
  }
  ForEachMesh(entry, [&](cMesh* mesh) {
    if (mesh->Name.find(fragment) != std::string::npos) sMeshRenderState::Write(mesh->RenderState->Visible, value);
  });
}

}  // namespace zqv
