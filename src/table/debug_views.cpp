// The developer views drawn over a finished table frame: the playfield
// devices the ball can trigger, as coloured wireframes through everything
// with their axes, and the balls' numbers; mesh picking through an
// off-screen target of index colours, the chosen mesh's description in the
// debug overlay and its highlight; every mesh's name; a batch's members as
// screen rectangles. Everything here reaches the device at once: the scene
// list has been drawn and released.
#include "table/debug_views.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "draw2d/font.h"
#include "draw2d/font_manager.h"
#include "draw2d/line_batch.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/render_target.h"
#include "gfx/render_target_manager.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "model/animation_control.h"
#include "model/animation_library.h"
#include "model/bounding_box.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "model/object_optimization.h"
#include "model/render_state.h"
#include "table/internal/debug_views.h"
#include "table/table.h"
#include "table/table_draw_vars.h"
#include "tablephy/physics_object.h"

namespace zqv {

namespace {

constexpr int32_t kWireframeState = 25;
constexpr int32_t kPickPointer = 1;
constexpr int32_t kPressedThisFrame = 2;
constexpr uint32_t kLabelAlign = 0x30;  // HCENTER | VCENTER
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kAxisLength = 4.0f;

struct sDeviceColour {
  int32_t device;
  VECTOR4 colour;
};
// Holes, spot targets, drop targets and sensors.
constexpr sDeviceColour kDeviceColours[] = {
    {3, {1.0f, 0.0f, 0.0f, 1.0f}},
    {33, {1.0f, 0.82f, 0.7f, 1.0f}},
    {28, {0.83f, 0.92f, 0.76f, 1.0f}},
    {6, {0.44f, 0.07f, 0.5f, 1.0f}},
};

const VECTOR4* DeviceColour(int32_t device) {
  for (const sDeviceColour& entry : kDeviceColours) {
    if (entry.device == device) return &entry.colour;
  }
  return nullptr;
}

cXKernel* KernelOf(cXKernel* kernel) { return kernel != nullptr ? kernel : GetKernel(); }

cShader* SearchShader(cXKernel* k, const char* name) {
  return k->m_manShader != nullptr ? k->m_manShader->Search(name) : nullptr;
}

// Searched, else loaded from the folder and searched again.
cShader* FindOrLoadShader(cXKernel* k, const char* folder, const char* name) {
  if (k->m_manShader == nullptr) return nullptr;
  if (cShader* shader = k->m_manShader->Search(name)) return shader;
  k->m_manShader->GetShader(folder, name, MANAGER_STATIC);
  return k->m_manShader->Search(name);
}

void SetColour(cShader* shader, const VECTOR4& colour) {
  if (shader == nullptr) return;
  if (cShaderVariable* variable = shader->findVariable("color")) variable->setFloat4(&colour, 1);
}

void SetWireframe(cXKernel* k, bool on) {
  if (k->m_d3d == nullptr) return;
  if (on) {
    k->m_d3d->SetRenderState(kWireframeState, 1);
  } else {
    k->m_d3d->UnsetRenderState(kWireframeState, 0);
  }
}

void ViewMatrix(cXKernel* k, int32_t type, float* out) {
  MATRIX4 identity;
  MatrixIdentity(&identity);
  std::copy(identity.m, identity.m + 16, out);
  if (k->m_manCamera != nullptr) k->m_manCamera->GetMatrix(out, type);
}

cFont* LabelFont(cXKernel* k) {
  if (k->m_manFont == nullptr) return nullptr;
  if (cFont* font = k->m_manFont->Search("qx_font_stroke")) return font;
  return k->m_manFont->GetFirstFont();
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The label centred on its screen place at its size.
void DrawLabel(cFont* font, const tabledebug::sLabel& label) {
  font->scale = static_cast<float>(label.size) / static_cast<float>(cFont::kReferenceSize);
  const int32_t pixels = std::clamp(label.size, 1, 100);
  if (font->size != pixels) {
    font->size = pixels;
    font->UpdateSize();
  }
  font->DrawText(label.x * 0.5f + 0.5f, label.y * 0.5f + 0.5f, -2.0f, -2.0f, 2.0f, 2.0f, kLabelAlign, kWhite, nullptr,
                 Wide(label.text));
}

// A per-draw copy of a mesh's block in the flat-colour state of picking;
// highlight draws it over everything instead.
void PickState(sMeshRenderState& block, cShader* shader, bool highlight) {
  sMeshRenderState::Write(block.Visible, 1);
  sMeshRenderState::Write(block.Alpha, 0);
  sMeshRenderState::Write(block.Blend, 0);
  sMeshRenderState::Write(block.Optimized, 0);
  sMeshRenderState::Write(block.Culling, 0);
  sMeshRenderState::Write(block.DepthTest, highlight ? 0 : 1);
  sMeshRenderState::Write(block.DepthFunc, highlight ? 7 : 3);
  block.SetShader(shader);
}

void DrawCopy(cMesh* mesh, sMeshRenderState& block) {
  mesh->RenderWith(&block);
  block.Clear();
}

// Every mesh of the list in order; physicsOnly leaves out meshes without a
// physics object.
template <typename Visit>
void WalkMeshes(const std::vector<cObjectEntry*>& objects, bool physicsOnly, Visit visit) {
  for (cObjectEntry* object : objects) {
    if (object == nullptr) continue;
    for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
      if (physicsOnly && mesh->GetPhysics() == nullptr) continue;
      visit(mesh);
    }
  }
}

}  // namespace

namespace tabledebug {

bool Project(const float* m, const VECTOR3& p, sProjected* out) {
  const float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
  if (!(w > 0.0f)) return false;
  out->x = (p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12]) / w;
  out->y = (p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13]) / w;
  out->depth = (p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]) / w;
  return true;
}

int32_t LabelSize(float depth) {
  const float d = depth > 0.1f ? depth : 0.1f;
  const int32_t size = static_cast<int32_t>((1.0f - std::min(d, 1.0f)) * 30.0f);
  return std::clamp(size, 7, 30);
}

bool MakeLabel(const float* viewProjection, const VECTOR3& point, std::string text, sLabel* out) {
  sProjected place;
  if (!Project(viewProjection, point, &place)) return false;
  out->text = std::move(text);
  out->x = place.x;
  out->y = place.y;
  out->size = LabelSize(place.depth);
  return true;
}

std::vector<sLabel> BallLabels(const cRivovidTable& table, const float* viewProjection) {
  std::vector<sLabel> labels;
  for (int32_t slot = 0; slot < table.ballCount; ++slot) {
    if (tabledraw::ReadInt(tabledraw::SlotName("ball_usage", slot), 0) != 0) continue;
    MATRIX4 matrix;
    table.getBallMatrix(&matrix, slot);
    sLabel label;
    if (MakeLabel(viewProjection, {matrix.m[12], matrix.m[13], matrix.m[14]}, std::to_string(slot), &label)) {
      labels.push_back(std::move(label));
    }
  }
  return labels;
}

std::array<sAxisLine, 3> DeviceAxes(const cMesh& mesh) {
  static constexpr uint32_t kColours[3] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
  MATRIX4 rotation;
  mesh.GetBaseRotation(&rotation);
  const VECTOR3 origin = mesh.GetBasePosition();
  std::array<sAxisLine, 3> axes;
  for (int row = 0; row < 3; ++row) {
    VECTOR3 axis{rotation.m[row * 4], rotation.m[row * 4 + 1], rotation.m[row * 4 + 2]};
    const float squared = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
    if (squared > 1e-30f) {
      const float length = std::sqrt(squared);
      axis = {axis.x / length, axis.y / length, axis.z / length};
    }
    axes[row] = {origin,
                 {origin.x + kAxisLength * axis.x, origin.y + kAxisLength * axis.y, origin.z + kAxisLength * axis.z},
                 kColours[row]};
  }
  return axes;
}

VECTOR4 IndexColour(int32_t n) {
  return {static_cast<float>(n % 256) / 255.0f, static_cast<float>(n / 256) / 255.0f, 0.0f, 1.0f};
}

std::string PhysicsKindName(int32_t kind) {
  static constexpr const char* kKinds[] = {"PHY_OBJECT_STATIC = 0",        " PHY_OBJECT_KINEMATICS",
                                           " PHY_OBJECT_DYNAMICS",         " PHY_OBJECT_DYNAMICS_INVISIBLE",
                                           " PHY_OBJECT_DETECTOR_VISIBLE", " PHY_OBJECT_DETECTOR_INVISIBLE"};
  if (kind < 0 || kind >= static_cast<int32_t>(std::size(kKinds))) return std::string();
  return kKinds[kind];
}

std::vector<std::string> MeshInfoLines(cMesh* mesh) {
  std::vector<std::string> lines;
  const sMeshRenderState& block = *mesh->RenderState;
  char text[512];
  auto add = [&](const char* format, auto... values) {
    std::snprintf(text, sizeof(text), format, values...);
    lines.emplace_back(text);
  };
  add("MESH_NAME: %s", mesh->GetName().c_str());
  cObjectEntry* parent = mesh->GetParent();
  if (parent != nullptr) add("MESH_PARENT_NAME: %s", parent->GetName().c_str());
  add("MESH_SHADER: %s", block.Shader != nullptr ? block.Shader->GetName().c_str() : "");
  for (uint32_t slot = 0; slot < sMeshRenderState::kTextureSlots; ++slot) {
    if (block.Textures[slot] != nullptr) {
      add("MESH_TEXTURE_NAME[%d]: %s", static_cast<int32_t>(slot), block.Textures[slot]->GetName().c_str());
    }
  }
  add("MESH_OPTIMALIZATION: %d", sMeshRenderState::Read(block.Optimized));
  add("MESH_ALPHA: %d", sMeshRenderState::Read(block.Alpha));
  add("MESH_BLEND: %d", sMeshRenderState::Read(block.Blend));
  add("MESH_DEPTH_TEST: %d", sMeshRenderState::Read(block.DepthTest));
  add("MESH_DEPTH_FUNC: %d", sMeshRenderState::Read(block.DepthFunc));
  if (BPhysis_Object* physics = mesh->GetPhysics()) {
    add("MESH_PHY_MATERIAL: %s", physics->getMaterialName().c_str());
    add("MESH_PHY_SDTYPE: %s", PhysicsKindName(physics->getPhysicsType()).c_str());
  }
  if (cMeshBone* skeleton = parent != nullptr ? parent->GetMeshBone() : nullptr) {
    cAnimationControl* control = skeleton->getAnimationControl();
    add("MESH_CURRENT_ANIMATION_SET: '%s'", control != nullptr ? control->getAnimationName().c_str() : "");
    std::string names;
    if (cAnimationLibrary* library = skeleton->getAnimationLibrary()) {
      for (const std::string& name : library->getNames()) names += "[" + name + "],";
    }
    add("MESH_ANIMATION_SET: %s", names.c_str());
  }
  return lines;
}

std::array<float, 4> ScreenRect(const float* m, const VECTOR3& lo, const VECTOR3& hi) {
  float min[3] = {10.0f, 10.0f, 10.0f};
  float max[3] = {-10.0f, -10.0f, -10.0f};
  for (int corner = 0; corner < 8; ++corner) {
    const float x = (corner & 1) != 0 ? hi.x : lo.x;
    const float y = (corner & 2) != 0 ? hi.y : lo.y;
    const float z = (corner & 4) != 0 ? hi.z : lo.z;
    const float w = x * m[3] + y * m[7] + z * m[11] + m[15];
    float v[3] = {0.0f, 0.0f, 0.0f};
    if (w != 0.0f) {
      const float a = std::fabs(w);
      v[0] = (x * m[0] + y * m[4] + z * m[8] + m[12]) / a;
      v[1] = (x * m[1] + y * m[5] + z * m[9] + m[13]) / a;
      v[2] = (x * m[2] + y * m[6] + z * m[10] + m[14]) / a;
    }
    for (int axis = 0; axis < 3; ++axis) {
      min[axis] = std::min(min[axis], v[axis]);
      max[axis] = std::max(max[axis], v[axis]);
    }
  }
  // Screen y runs downwards.
  return {(min[0] + 1.0f) * 0.5f, 1.0f - (min[1] + 1.0f) * 0.5f, (max[0] + 1.0f) * 0.5f, 1.0f - (max[1] + 1.0f) * 0.5f};
}

}  // namespace tabledebug

void cRivovidTable::renderPhysicsDebug() { debugViews.renderPhysicsDebug(); }
void cRivovidTable::renderDebugView() { debugViews.renderDebugView(); }

cTableDebugViews::cTableDebugViews(cRivovidTable& table) : table(table) {}
cTableDebugViews::~cTableDebugViews() = default;

void cTableDebugViews::sLineBatchDelete::operator()(cLineBatch* batch) const { delete batch; }

void cTableDebugViews::renderPhysicsDebug() {
  cXKernel* k = KernelOf(table.kernel);
  const cTableContent& content = table.content;
  cLineBatch lines(k);
  lines.SetShader(FindOrLoadShader(k, "shader/posteffect/", "color"));
  SetWireframe(k, true);
  for (cMesh* mesh = content.tableModel != nullptr ? content.tableModel->GetFirstMesh() : nullptr; mesh != nullptr;
       mesh = mesh->Next) {
    const VECTOR4* colour = DeviceColour(mesh->l_pPhySettings.Device);
    if (colour == nullptr) continue;
    sMeshRenderState block(*mesh->RenderState);
    sMeshRenderState::Write(block.Visible, 1);
    sMeshRenderState::Write(block.Optimized, 0);
    sMeshRenderState::Write(block.ZWrite, 0);
    sMeshRenderState::Write(block.DepthTest, 0);
    sMeshRenderState::Write(block.ZOrder, 1000);
    cShader* flat = FindOrLoadShader(k, "shader/posteffect/", "color_uniform");
    if (flat != nullptr) {
      SetColour(flat, *colour);
      for (const tabledebug::sAxisLine& axis : tabledebug::DeviceAxes(*mesh)) {
        const float from[3] = {axis.from.x, axis.from.y, axis.from.z};
        const float to[3] = {axis.to.x, axis.to.y, axis.to.z};
        lines.AddLine(from, to, axis.colour);
      }
      block.SetShader(flat);
      mesh->RenderWith(&block);
    }
    block.Clear();
  }
  lines.Draw(false);
  SetWireframe(k, false);

  if (cFont* font = LabelFont(k)) {
    float viewProjection[16];
    ViewMatrix(k, 8, viewProjection);
    for (const tabledebug::sLabel& label : tabledebug::BallLabels(table, viewProjection)) DrawLabel(font, label);
  }
}

namespace {

// The picking target; made when missing, used from the next frame on.
cRenderTarget* PickTarget(cXKernel* k) {
  if (k->m_manRenderTarget == nullptr) return nullptr;
  cRenderTarget* target = k->m_manRenderTarget->Search("select_debug");
  if (target == nullptr && k->m_d3d != nullptr) {
    k->m_manRenderTarget->Add("select_debug", k->m_d3d->GetWidth(), k->m_d3d->GetHeight(),
                              TYPE_RT_COLOR_TEXTURE | TYPE_RT_DEPTH_TEXTURE);
  }
  return target;
}

// Every mesh's name at its box's centre.
void DrawMeshNames(cXKernel* k, const std::vector<cObjectEntry*>& objects) {
  cFont* font = LabelFont(k);
  if (font == nullptr) return;
  float viewProjection[16];
  ViewMatrix(k, 8, viewProjection);
  WalkMeshes(objects, false, [&](cMesh* mesh) {
    const sBoundingBox box = mesh->GetBoundingBox(true);
    tabledebug::sLabel label;
    if (tabledebug::MakeLabel(viewProjection, box.Center, mesh->GetName(), &label)) DrawLabel(font, label);
  });
}

// The physics meshes in red wire.
void DrawPhysicsWire(cXKernel* k, const std::vector<cObjectEntry*>& objects, cShader* select) {
  SetWireframe(k, true);
  WalkMeshes(objects, true, [&](cMesh* mesh) {
    sMeshRenderState block(*mesh->RenderState);
    PickState(block, select, false);
    SetColour(select, {1.0f, 0.0f, 0.0f, 1.0f});
    DrawCopy(mesh, block);
  });
  SetWireframe(k, false);
}

// Every mesh in its index colour into the target; a click reads the index
// under the pointer back as the selection and logs it (and the count).
void DrawPickColours(cXKernel* k, const std::vector<cObjectEntry*>& objects, int32_t mode, bool clicked,
                     cRenderTarget* target, cShader* select, int32_t& selection, cMesh*& chosen) {
  if (k->m_d3d != nullptr) {
    k->m_d3d->SetRenderTarget(target);
    k->m_d3d->Clear(3, 0.0f, 0.0f, 0.0f, 0.0f);
  }
  int32_t count = 0;
  WalkMeshes(objects, mode == 2, [&](cMesh* mesh) {
    sMeshRenderState block(*mesh->RenderState);
    PickState(block, select, false);
    SetColour(select, tabledebug::IndexColour(count));
    DrawCopy(mesh, block);
    if (count == selection) chosen = mesh;
    ++count;
  });
  if (clicked) {
    float x = 0.0f, y = 0.0f;
    k->m_controll->GetTouchPosition(kPickPointer, &x, &y);
    cTexture* colour = target->GetColorTexture();
    if (colour != nullptr) selection = tabledebug::IndexFromPixel(colour->GetPixel(x, y, true));
    if (cXDebug* debug = k->GetDebug()) {
      debug->Log(LOG_ERROR, "bTableInfo", std::to_string(selection).c_str());
      if (mode != 1) debug->Log(LOG_ERROR, "bTableInfo", std::to_string(count).c_str());
    }
  }
  if (k->m_d3d != nullptr) k->m_d3d->RestorePreviousRenderTarget();
}

// The selected mesh: drawn into the picking target when mode 1 shows the
// names or the pointer clicked, else only counted out.
cMesh* PickMesh(cXKernel* k, const std::vector<cObjectEntry*>& objects, int32_t mode, cRenderTarget* target,
                cShader* select, int32_t& selection) {
  const bool clicked =
      k->m_controll != nullptr && (k->m_controll->GetTouchState(kPickPointer) & kPressedThisFrame) != 0;
  cMesh* chosen = nullptr;
  if (mode == 1 || clicked) {
    DrawPickColours(k, objects, mode, clicked, target, select, selection, chosen);
    return chosen;
  }
  int32_t count = 0;
  WalkMeshes(objects, mode == 2, [&](cMesh* mesh) {
    if (count == selection) chosen = mesh;
    ++count;
  });
  return chosen;
}

// Mode 1's selection: its details as debug text, its front faces in green
// wire and its back faces in red.
void DrawChosenDetails(cXKernel* k, cMesh* chosen, cShader* select) {
  if (cXDebug* debug = k->GetDebug()) {
    for (const std::string& line : tabledebug::MeshInfoLines(chosen)) debug->AddDebugText("TableInfo", line.c_str());
  }
  SetWireframe(k, true);
  sMeshRenderState front(*chosen->RenderState);
  PickState(front, select, true);
  sMeshRenderState::Write(front.Culling, 1);
  SetColour(select, {0.0f, 1.0f, 0.0f, 1.0f});
  DrawCopy(chosen, front);
  sMeshRenderState back(*chosen->RenderState);
  PickState(back, select, true);
  sMeshRenderState::Write(back.Culling, 2);
  SetColour(select, {1.0f, 0.0f, 0.0f, 1.0f});
  DrawCopy(chosen, back);
  SetWireframe(k, false);
}

// Modes 2 and 3's selection: its name, then green wire (2) or its normals (3).
void DrawChosenMesh(cXKernel* k, int32_t mode, cMesh* chosen, cShader* select, cShader* normalView) {
  if (cXDebug* debug = k->GetDebug()) debug->AddDebugText("TableInfo", ("MESH_NAME: " + chosen->GetName()).c_str());
  if (mode == 2) {
    SetWireframe(k, true);
    sMeshRenderState block(*chosen->RenderState);
    PickState(block, select, true);
    SetColour(select, {0.0f, 1.0f, 0.0f, 1.0f});
    DrawCopy(chosen, block);
    SetWireframe(k, false);
  } else if (normalView != nullptr) {
    sMeshRenderState block(*chosen->RenderState);
    PickState(block, normalView, false);
    DrawCopy(chosen, block);
  }
}

}  // namespace

void cTableDebugViews::drawBatchRects() {
  cXKernel* k = KernelOf(table.kernel);
  if (!debugLineBatch) {
    debugLineBatch.reset(new cLineBatch(k));
    debugLineBatch->SetShader(FindOrLoadShader(k, "shader/", "line"));
  }
  float wvp[16];
  ViewMatrix(k, 4, wvp);
  if (cObjectOptimization* batch = table.content.batchers[2]) {
    for (const auto& member : batch->members) {
      if (member == nullptr || member->mesh == nullptr) continue;
      const sBoundingBox box = member->mesh->GetBoundingBox(true);
      const std::array<float, 4> r = tabledebug::ScreenRect(wvp, box.Min, box.Max);
      const float corners[4][3] = {{r[0] * 2 - 1, r[1] * 2 - 1, -1.0f},
                                   {r[2] * 2 - 1, r[1] * 2 - 1, -1.0f},
                                   {r[2] * 2 - 1, r[3] * 2 - 1, -1.0f},
                                   {r[0] * 2 - 1, r[3] * 2 - 1, -1.0f}};
      for (int edge = 0; edge < 4; ++edge) {
        debugLineBatch->AddLine(corners[edge], corners[(edge + 1) % 4], kWhite);
      }
    }
  }
  if (k->m_manCamera != nullptr) k->m_manCamera->Push(0, 1);
  debugLineBatch->Draw(true);
  if (k->m_manCamera != nullptr) k->m_manCamera->Pop();
  debugLineBatch->Clear();
}

void cTableDebugViews::renderDebugView() {
  cXKernel* k = KernelOf(table.kernel);
  const cTableContent& content = table.content;
  const int32_t mode = table.settings.debugViewMode;
  if (mode == 4) {
    drawBatchRects();
    return;
  }
  if (mode < 1 || mode > 3) return;

  int32_t& selection = selections[static_cast<size_t>(mode - 1)];
  cRenderTarget* target = PickTarget(k);
  cShader* select = SearchShader(k, "select");
  cShader* normalView = mode == 3 ? FindOrLoadShader(k, "shader/", "standard_normal") : nullptr;
  if (mode == 1) DrawMeshNames(k, content.objects);
  if (mode == 2 && select != nullptr) DrawPhysicsWire(k, content.batchObjects, select);
  if (target == nullptr || select == nullptr) return;

  cMesh* chosen = PickMesh(k, content.batchObjects, mode, target, select, selection);
  if (chosen == nullptr) return;
  if (mode == 1) {
    DrawChosenDetails(k, chosen, select);
  } else {
    DrawChosenMesh(k, mode, chosen, select, normalView);
  }
}

}  // namespace zqv
