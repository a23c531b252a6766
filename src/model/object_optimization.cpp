#include "model/object_optimization.h"

#include <algorithm>
#include <utility>

#include "gfx/draw_buffer.h"
#include "gfx/index_buffer.h"
#include "gfx/shader.h"
#include "gfx/vertex_buffer.h"
#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/engine_assert.h"
#include "kernel/kernel.h"
#include "model/bounding_box.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/mesh_geometry_internal.h"
#include "model/object_entry.h"
#include "model/render_state_order.h"
#include "shaderc/uniform_names.h"

namespace zqv {

namespace {

using mesh_detail::ActiveCount;

constexpr int32_t kBatchUniformTexture0 = 10;  // GetUniformNameByType: "Texture0" to "Texture7"

int32_t BatchWord(const RenderWord& word) { return sMeshRenderState::Read(word); }

// A group while generate forms it.
struct sOptimizationGroup {
  std::vector<sOptimizationMember*> members;
  std::vector<cTexture*> textures;
  int32_t vbsize = 0;
  int32_t ibsize = 0;
};

// The render words the batch tests compare, in the order differs reports
// them.
struct sComparedWord {
  RenderWord sMeshRenderState::*word;
  const char* name;
};
constexpr sComparedWord kComparedWords[] = {
    {&sMeshRenderState::Alpha, "MESH_ALPHA"},          {&sMeshRenderState::Blend, "MESH_BLEND"},
    {&sMeshRenderState::ZOrder, "MESH_ZORDER"},        {&sMeshRenderState::DepthFunc, "MESH_DEPTH_FUNC"},
    {&sMeshRenderState::DepthTest, "MESH_DEPTH_TEST"}, {&sMeshRenderState::Culling, "MESH_CULLING"},
};

// Calls report(what, slot) for every difference that keeps a and b apart
// (slot -1 for the non-texture ones), stopping when report returns false.
template <typename Report>
void ForEachDifference(cMesh* a, cMesh* b, bool keepOpacity, bool multimaterial, Report report) {
  const sMeshRenderState& sa = *a->RenderState;
  const sMeshRenderState& sb = *b->RenderState;
  for (const sComparedWord& compared : kComparedWords) {
    if (BatchWord(sa.*compared.word) != BatchWord(sb.*compared.word) && !report(compared.name, -1)) return;
  }
  // The log has no line for opacity: reported without a name.
  if (keepOpacity && BatchWord(sa.Opacity) != BatchWord(sb.Opacity) && !report(nullptr, -1)) return;
  if (a->GetShader() != b->GetShader()) {
    report("GetShader", -1);
    return;  // no common shader to ask about its textures
  }
  // Slot 0 of a multimaterial batch is picked per member by the shader. A
  // slot the shader does not sample may differ; without a shader (the
  // default one is given at draw time) nothing says which slots are
  // sampled, so every slot must match.
  cShader* shader = a->GetShader();
  for (uint32_t slot = multimaterial ? 1 : 0; slot < sMeshRenderState::kTextureSlots; ++slot) {
    if (shader != nullptr &&
        shader->findVariable(GetUniformNameByType(kBatchUniformTexture0 + static_cast<int32_t>(slot))) == nullptr) {
      continue;
    }
    if (a->GetTexture(slot) != b->GetTexture(slot) && !report("GetTexture", static_cast<int32_t>(slot))) return;
  }
}

// The vertex rules of a batch, one per mode.
struct sVertexRule {
  bool dynamics;
  bool multimaterial;
  bool storeOrigin;
};

float OpacityColour(int32_t opacity) {
  if (opacity < 0) return 0.0f;
  if (opacity > 255) return 1.0f;
  return static_cast<float>(opacity) / 255.0f;
}

void WriteVertex(const GFXVertexBuffer& in, GFXVertexBuffer& out, const sVertexRule& rule, const MATRIX4& m,
                 float opacity, int32_t memberIndex, int32_t textureIndex) {
  out = in;
  const float index = static_cast<float>(memberIndex) / 255.0f;
  const float texture = static_cast<float>(textureIndex) / 255.0f;
  if (rule.dynamics) {
    // Left in the member's own space: the variant places it by its index.
    out.tx = index;
    out.ty = rule.multimaterial ? texture : 1.0f;
    out.tz = 1.0f;
    return;
  }
  out.x = in.x * m.m[0] + in.y * m.m[4] + in.z * m.m[8] + m.m[12];
  out.y = in.x * m.m[1] + in.y * m.m[5] + in.z * m.m[9] + m.m[13];
  out.z = in.x * m.m[2] + in.y * m.m[6] + in.z * m.m[10] + m.m[14];
  // Not renormalised: a scaled member keeps its scaled normals.
  out.nx = in.nx * m.m[0] + in.ny * m.m[4] + in.nz * m.m[8];
  out.ny = in.nx * m.m[1] + in.ny * m.m[5] + in.nz * m.m[9];
  out.nz = in.nx * m.m[2] + in.ny * m.m[6] + in.nz * m.m[10];
  out.r = out.g = out.b = out.a = opacity;
  if (rule.multimaterial) {
    out.tx = 1.0f;
    out.ty = texture;
    out.tz = 1.0f;
  } else if (rule.storeOrigin) {
    out.tx = m.m[12];
    out.ty = m.m[13];
    out.tz = m.m[14];
  }
}

}  // namespace

cObjectOptimization::cObjectOptimization(int32_t number) : batchNumber(number) {
  meshTextures.reserve(8);
  meshInstances.reserve(8);
}

cObjectOptimization::~cObjectOptimization() { release(); }

// --- members -------------------------------------------------------------------

MATRIX4 cObjectOptimization::MemberMatrix(cMesh* mesh) {
  MATRIX4 model;
  mesh->GetMatrix(&model);
  MATRIX4 parent;
  MatrixIdentity(&parent);
  if (cObjectEntry* entry = mesh->GetParent()) entry->GetMatrix(&parent);
  MATRIX4 out;
  mesh->ComposeMatrix(BatchWord(mesh->RenderState->TransformMode), &out, &parent, &model);
  return out;
}

void cObjectOptimization::addObject(cObjectEntry* entry) {
  if (entry == nullptr) return;
  for (cMesh* mesh = entry->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) addMesh(mesh);
}

void cObjectOptimization::addMesh(cMesh* mesh) {
  if (mesh == nullptr) return;
  if (batchNumber != -1 && batchNumber != BatchWord(mesh->RenderState->Optimized)) return;
  auto member = std::make_unique<sOptimizationMember>();
  member->mesh = mesh;
  member->matrix = MemberMatrix(mesh);
  members.push_back(std::move(member));
  needsSort = 1;
}

void cObjectOptimization::updateMatrices() {
  for (auto& member : members) {
    if (member->mesh->GetParent() != nullptr) member->matrix = MemberMatrix(member->mesh);
  }
}

void cObjectOptimization::clear() {
  members.clear();
  groups.clear();
  meshInstances.clear();
}

// --- tests -----------------------------------------------------------------------

bool cObjectOptimization::isExcluded(cMesh* mesh) const {
  if (ActiveCount(mesh->GetIndexBuffer()) == 0 || ActiveCount(mesh->GetVertexBuffer()) == 0) return true;
  const sMeshRenderState& state = *mesh->RenderState;
  if (skipHidden != 0) {
    if (BatchWord(state.Visible) == 0) return true;
    // Faded out completely: blended meshes at opacity 0 show nothing.
    if (BatchWord(state.Opacity) <= 0 && (BatchWord(state.Alpha) > 0 || BatchWord(state.Blend) > 0)) return true;
  }
  return multimaterial != 0 && mesh->GetTexture(0) == nullptr;
}

bool cObjectOptimization::differs(cMesh* a, cMesh* b) const {
  bool found = false;
  ForEachDifference(a, b, keepOpacity != 0, multimaterial != 0, [&found](const char*, int32_t) {
    found = true;
    return false;
  });
  return found;
}

void cObjectOptimization::logDifference(cMesh* a, cMesh* b) const {
  XLog(LOG_INFO, "cObjectOptimization", "--------------------- next: %s", b->Name.c_str());
  ForEachDifference(a, b, keepOpacity != 0, multimaterial != 0, [](const char* what, int32_t slot) {
    if (what == nullptr) return true;
    if (slot < 0) {
      XLog(LOG_INFO, "cObjectOptimization", "%s", what);
    } else {
      XLog(LOG_INFO, "cObjectOptimization", "%s %d", what, static_cast<int>(slot));
    }
    return true;
  });
}

namespace {

// The members in one order for the whole sort, chosen by the opacity switch.
void SortMembers(cObjectOptimization& batcher, cXKernel* kernel) {
  cXTimer* timer = kernel->m_clock != nullptr ? kernel->m_clock->GetTimer("cObjectOptimization[sort]") : nullptr;
  if (timer != nullptr) timer->Start();
  bool (*const less)(const cMesh*, const cMesh*) =
      batcher.keepOpacity != 0 ? &meshRenderStateOpacityLess : &meshRenderStateLess;
  std::stable_sort(batcher.members.begin(), batcher.members.end(),
                   [less](const auto& a, const auto& b) { return less(a->mesh, b->mesh); });
  if (timer != nullptr) timer->Stop();
  batcher.needsSort = 0;
}

// Blended groups draw back to front along Y.
void CloseGroup(sOptimizationGroup& group) {
  cMesh* first = group.members.front()->mesh;
  if (BatchWord(first->RenderState->Alpha) + BatchWord(first->RenderState->Blend) == 0) return;
  std::vector<std::pair<float, sOptimizationMember*>> keyed;
  keyed.reserve(group.members.size());
  for (sOptimizationMember* member : group.members) {
    sBoundingBox box = member->mesh->GetBoundingBox(true);
    keyed.emplace_back(box.GetCenter().y, member);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) group.members[i] = keyed[i].second;
}

// The sorted members cut into groups that may share a batch.
std::vector<sOptimizationGroup> FormGroups(const cObjectOptimization& batcher) {
  std::vector<sOptimizationGroup> formed;
  for (const auto& owned : batcher.members) {
    sOptimizationMember* member = owned.get();
    if (batcher.isExcluded(member->mesh)) continue;
    sOptimizationGroup* current = formed.empty() ? nullptr : &formed.back();
    const bool joins = current != nullptr && static_cast<int32_t>(current->members.size()) < batcher.maxMembers &&
                       current->textures.size() < static_cast<size_t>(cObjectOptimization::kMaxTextures) &&
                       !batcher.differs(member->mesh, current->members.front()->mesh);
    if (!joins) {
      if (current != nullptr) CloseGroup(*current);
      current = &formed.emplace_back();
    }
    current->members.push_back(member);
    current->vbsize += ActiveCount(member->mesh->GetVertexBuffer());
    current->ibsize += ActiveCount(member->mesh->GetIndexBuffer());
    if (batcher.multimaterial != 0) {
      cTexture* texture = member->mesh->GetTexture(0);
      auto at = std::find(current->textures.begin(), current->textures.end(), texture);
      member->textureIndex = static_cast<int32_t>(at - current->textures.begin());
      if (at == current->textures.end()) current->textures.push_back(texture);
    }
  }
  if (!formed.empty()) CloseGroup(formed.back());
  return formed;
}

struct sBatchBuffers {
  cVertexBuffer* vertices;
  cIndexBuffer* indices;
};

// The batch mesh emptied, given its first member's textures and render
// words, and new buffers of the group's size.
sBatchBuffers SetUpBatchMesh(cXKernel* kernel, cMesh* output, const sOptimizationGroup& group, bool keepOpacity) {
  cMesh* first = group.members.front()->mesh;
  const sMeshRenderState& from = *first->RenderState;
  sMeshRenderState& state = *output->RenderState;
  output->Name.clear();
  output->FirstVertex = output->VertexCount = output->IndexCount = 0;
  for (uint32_t slot = 0; slot < sMeshRenderState::kTextureSlots; ++slot) {
    output->SetTexture(slot, first->GetTexture(slot));
  }
  output->ResetPlacement();
  output->ResetLocalBounds();
  sMeshRenderState::Write(state.Visible, 1);
  for (auto word : {&sMeshRenderState::Textured, &sMeshRenderState::Alpha, &sMeshRenderState::Blend,
                    &sMeshRenderState::Culling, &sMeshRenderState::ZWrite, &sMeshRenderState::ZOrder,
                    &sMeshRenderState::MeshIndex, &sMeshRenderState::DepthFunc, &sMeshRenderState::DepthTest}) {
    sMeshRenderState::Write(state.*word, BatchWord(from.*word));
  }
  sMeshRenderState::Write(state.Opacity, keepOpacity ? BatchWord(from.Opacity) : 255);
  output->SetShader(first->GetShader());

  auto* vertices = new cVertexBuffer(kernel, group.vbsize, 4);
  auto* indices = new cIndexBuffer(kernel, group.ibsize, 4);
  output->SetBuffers(new cDrawBuffer(kernel, vertices, indices));
  output->ShaderName = first->ShaderName;
  return {vertices, indices};
}

// The member's indices at c, moved to its vertices' place v in the batch.
void CopyMemberIndices(cIndexBuffer* indices, const cMesh* mesh, cIndexBuffer* sourceIndices, int32_t indexCount,
                       int32_t v, int32_t c) {
  cLockedElements<unsigned int> to(indices, BUFFER_LOCK_WRITE);
  cLockedElements<unsigned int> in(sourceIndices, BUFFER_LOCK_READ);
  if (to && in) {
    const unsigned int offset = static_cast<unsigned int>(v - mesh->FirstVertex);
    for (int32_t k = 0; k < indexCount; ++k) to[c + k] = in[k] + offset;
  }
}

// The member's vertices at v, written by the batch's vertex rule.
void CopyMemberVertices(cVertexBuffer* vertices, const sOptimizationMember& member, cVertexBuffer* sourceVertices,
                        int32_t vertexSpan, const sVertexRule& rule, int32_t v, int32_t i) {
  const cMesh* mesh = member.mesh;
  cLockedElements<GFXVertexBuffer> to(vertices, BUFFER_LOCK_WRITE);
  cLockedElements<GFXVertexBuffer> in(sourceVertices, BUFFER_LOCK_READ);
  if (to && in) {
    // Never past the member's buffer, nor past its share of the batch.
    const int32_t count = std::max(0, std::min(mesh->VertexCount, vertexSpan - std::max(0, mesh->FirstVertex)));
    const float opacity = OpacityColour(BatchWord(mesh->RenderState->Opacity));
    for (int32_t k = 0; k < count; ++k) {
      WriteVertex(in[mesh->FirstVertex + k], to[v + k], rule, member.matrix, opacity, i, member.textureIndex);
    }
  }
}

// Every member's geometry into the batch's buffers, its name into the
// batch's name and its box into the batch's bounds.
void FillBatch(cMesh* output, const sOptimizationGroup& group, const sBatchBuffers& buffers, const sVertexRule& rule) {
  int32_t v = 0;
  int32_t c = 0;
  int32_t i = 0;
  for (sOptimizationMember* member : group.members) {
    cMesh* mesh = member->mesh;
    output->Name = output->Name.empty() ? mesh->Name : output->Name + "," + mesh->Name;

    cIndexBuffer* sourceIndices = mesh->GetIndexBuffer();
    const int32_t indexCount = ActiveCount(sourceIndices);
    CopyMemberIndices(buffers.indices, mesh, sourceIndices, indexCount, v, c);
    c += indexCount;

    cVertexBuffer* sourceVertices = mesh->GetVertexBuffer();
    const int32_t vertexSpan = ActiveCount(sourceVertices);
    CopyMemberVertices(buffers.vertices, *member, sourceVertices, vertexSpan, rule, v, i);
    v += vertexSpan;

    // A copy: the member's own box stays in its own space.
    sBoundingBox box;
    box.Copy(mesh->LocalBounds);
    box.Transform(member->matrix);
    output->GrowLocalBounds(box);
    ++i;
  }

  output->VertexCount = v;
  output->IndexCount = c;
  buffers.vertices->SetUploadCount(v);
  buffers.indices->SetUploadCount(c);
}

}  // namespace

void cObjectOptimization::generate(bool) {
  if (members.empty()) return;
  if (generatedObject != nullptr) release();

  cXKernel* kernel = GetKernel();
  generatedObject = new cObjectEntry();
  generatedObject->SetOptimization(this);
  cMesh* output = new cMesh(generatedObject, 0);
  generatedObject->SetFirstMesh(output);

  SortMembers(*this, kernel);
  groups.clear();
  meshTextures.clear();
  meshInstances.clear();
  const std::vector<sOptimizationGroup> formed = FormGroups(*this);

  const sVertexRule rule{dynamics != 0, multimaterial != 0, storeOrigin != 0};
  for (const sOptimizationGroup& group : formed) {
    // Only a mesh that lost its elements after the exclusion test gets here.
    const bool hasVertices = EngineAssert((group.vbsize > 0));
    const bool hasIndices = EngineAssert((group.ibsize > 0));
    if (!hasVertices || !hasIndices) continue;

    groups.push_back({group.members, output});
    meshTextures[output] = group.textures;
    const sBatchBuffers buffers = SetUpBatchMesh(kernel, output, group, keepOpacity != 0);
    FillBatch(output, group, buffers, rule);

    if (output->Next == nullptr) output->Next = new cMesh(generatedObject, 0);
    output = output->Next;
  }

  generatedObject->RebuildMeshIndex();
  generateShader();
}

void cObjectOptimization::release() {
  groups.clear();
  meshInstances.clear();
  // The meshes own their draw buffers and both buffers.
  delete generatedObject;
  generatedObject = nullptr;
}

// --- the generated object ---------------------------------------------------------

int32_t cObjectOptimization::render() {
  if (generatedObject == nullptr) return 0;
  generatedObject->Render();
  return 1;
}

int32_t cObjectOptimization::setMatrix(const MATRIX4& matrix) {
  if (generatedObject == nullptr) return 0;
  generatedObject->SetMatrix(matrix);
  return 1;
}

const MATRIX4* cObjectOptimization::getMatrix() const {
  return generatedObject != nullptr ? generatedObject->GetMatrixPtr() : nullptr;
}

int32_t cObjectOptimization::getGroupCount() const {
  if (generatedObject == nullptr) return 0;
  int32_t count = 0;
  for (cMesh* mesh = generatedObject->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) ++count;
  return count;
}

cMesh* cObjectOptimization::findMesh(cMesh* member) const {
  return member != nullptr ? findMeshByName(member->Name) : nullptr;
}

cMesh* cObjectOptimization::findMeshByName(const std::string& name) const {
  if (generatedObject == nullptr) return nullptr;
  if (cMesh* whole = generatedObject->GetMesh(name)) return whole;
  for (cMesh* mesh = generatedObject->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    const std::string& names = mesh->Name;
    size_t start = 0;
    for (;;) {
      const size_t comma = names.find(',', start);
      const size_t end = comma == std::string::npos ? names.size() : comma;
      if (names.compare(start, end - start, name) == 0) return mesh;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return nullptr;
}

}  // namespace zqv
