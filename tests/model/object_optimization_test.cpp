// The batcher without a context: which meshes share a batch, what the merged
// buffers hold in each mode, the order inside blended batches, names and
// look-ups, the shader variants, the member arrays and the per-draw uniforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch_fixture.h"
#include "gfx/image/image_record.h"
#include "kernel/clock.h"
#include "math/vector.h"
#include "platform/platform.h"
#include "shaderc/shader_enums.h"
#include "support/log_capture.h"

using namespace zqv;
using namespace model_test;

namespace {

struct Batching : testing::Test {
  cXKernel* kernel = GetKernel();
  std::unique_ptr<cManShader> shaders;
  BatchWorld world;

  void SetUp() override {
    platform::ClearMessageBoxAnswer();
    kernel->m_clock = new cXClock();
    shaders = std::make_unique<cManShader>();
    kernel->m_manShader = shaders.get();
    world.Start();
  }
  void TearDown() override {
    world.Stop();
    kernel->m_manShader = nullptr;
    shaders.reset();
    delete kernel->m_clock;
    kernel->m_clock = nullptr;
  }

  cMesh* Quad(const std::string& name, const MATRIX4& placement = Identity()) { return world.Quad(name, placement); }
  cShader* Shader(const std::string& name, const char* text = kTwoSlotShader) { return world.Shader(name, text); }
  cTexture* Texture(const std::string& name) { return world.Texture(name); }
  // A quad drawn with shader over texture in slot 0 and "white" in slot 1.
  cMesh* Dressed(const std::string& name, cShader* shader, cTexture* texture, const MATRIX4& placement = Identity()) {
    cMesh* mesh = Quad(name, placement);
    mesh->SetShader(shader);
    mesh->SetTexture(0, texture);
    mesh->SetTexture(1, Texture("white"));
    return mesh;
  }
};

// --- grouping ------------------------------------------------------------------

TEST_F(Batching, WhichPairsShareABatch) {
  cShader* two = Shader("two");
  cShader* twin = Shader("twin");  // the same text, another shader
  cTexture* white = Texture("white");
  cTexture* other = Texture("other");

  struct Case {
    const char* name;
    std::function<void(cObjectOptimization&, cMesh*)> setup;
    size_t batches;
  };
  const Case cases[] = {
      {"identical", [](cObjectOptimization&, cMesh*) {}, 1},
      {"DepthFunc", [](cObjectOptimization&, cMesh* b) { b->RenderState->DepthFunc = 1; }, 2},
      {"ZWrite", [](cObjectOptimization&, cMesh* b) { b->RenderState->ZWrite = 0; }, 1},
      {"Alpha", [](cObjectOptimization&, cMesh* b) { b->RenderState->Alpha = 1; }, 2},
      {"Blend", [](cObjectOptimization&, cMesh* b) { b->RenderState->Blend = 2; }, 2},
      {"ZOrder", [](cObjectOptimization&, cMesh* b) { b->RenderState->ZOrder = 3; }, 2},
      {"DepthTest", [](cObjectOptimization&, cMesh* b) { b->RenderState->DepthTest = 0; }, 2},
      {"Culling", [](cObjectOptimization&, cMesh* b) { b->RenderState->Culling = 2; }, 2},
      {"Textured and MeshIndex",
       [](cObjectOptimization&, cMesh* b) {
         b->RenderState->Textured = 0;
         b->RenderState->MeshIndex = 9;
       },
       1},
      {"opacity", [](cObjectOptimization&, cMesh* b) { b->RenderState->Opacity = 100; }, 1},
      {"opacity with keep opacity",
       [](cObjectOptimization& o, cMesh* b) {
         o.keepOpacity = 1;
         b->RenderState->Opacity = 100;
       },
       2},
      {"a shader of the same text", [twin](cObjectOptimization&, cMesh* b) { b->SetShader(twin); }, 2},
      {"slot 1, sampled", [other](cObjectOptimization&, cMesh* b) { b->SetTexture(1, other); }, 2},
      {"slot 2, not sampled", [other](cObjectOptimization&, cMesh* b) { b->SetTexture(2, other); }, 1},
      {"slot 0", [other](cObjectOptimization&, cMesh* b) { b->SetTexture(0, other); }, 2},
      {"slot 0 in multimaterial mode",
       [other](cObjectOptimization& o, cMesh* b) {
         o.multimaterial = 1;
         b->SetTexture(0, other);
       },
       1},
      {"slot 1 in multimaterial mode",
       [other](cObjectOptimization& o, cMesh* b) {
         o.multimaterial = 1;
         b->SetTexture(1, other);
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cObjectOptimization batcher(-1);
    cMesh* a = Dressed("a", two, white);
    cMesh* b = Dressed("b", two, white);
    c.setup(batcher, b);
    EXPECT_EQ(batcher.differs(a, b), c.batches == 2);
    batcher.addMesh(a);
    batcher.addMesh(b);
    batcher.generate();
    EXPECT_EQ(batcher.groups.size(), c.batches);
  }
}

TEST_F(Batching, BatchNumberSelectsByTheOptimizedWord) {
  cObjectEntry entry;
  cMesh* three = NewQuadMesh(&entry, "three", 0);
  cMesh* zero = NewQuadMesh(&entry, "zero", 1);
  Chain(&entry, {three, zero});
  three->RenderState->Optimized = 3;

  cObjectOptimization numbered(3);
  numbered.addObject(&entry);
  numbered.addObject(nullptr);
  ASSERT_EQ(numbered.members.size(), 1u);
  EXPECT_EQ(numbered.members[0]->mesh, three);
  EXPECT_EQ(numbered.needsSort, 1);

  cObjectOptimization every(-1);
  every.addObject(&entry);
  EXPECT_EQ(every.members.size(), 2u);
  every.generate();
  EXPECT_EQ(every.needsSort, 0);
}

TEST_F(Batching, FullBatchesCloseAtMaxMembers) {
  struct Case {
    int32_t maxMembers;
    int32_t meshes;
    std::vector<size_t> sizes;
  };
  for (const Case& c : {Case{1024, 1025, {1024, 1}}, Case{64, 65, {64, 1}}, Case{64, 64, {64}}}) {
    SCOPED_TRACE(c.meshes);
    cObjectEntry entry;
    std::vector<cMesh*> meshes;
    for (int32_t i = 0; i < c.meshes; ++i) meshes.push_back(NewQuadMesh(&entry, "m" + std::to_string(i), 0));
    Chain(&entry, meshes);
    cObjectOptimization batcher(-1);
    batcher.maxMembers = c.maxMembers;
    batcher.addObject(&entry);
    batcher.generate();
    EXPECT_EQ(BatchSizes(batcher), c.sizes);
  }
}

TEST_F(Batching, AMemberJoiningThirtyTwoTexturesStartsABatch) {
  cShader* two = Shader("two");
  std::vector<cTexture*> textures;
  for (int i = 0; i < 33; ++i) textures.push_back(Texture("t" + std::to_string(i)));
  // Members sort by texture address: the repeated texture and the 33rd must
  // come last to meet a full table, so the highest address is the 33rd and
  // the next highest the repeated one (made in any order, the heap decides).
  std::sort(textures.begin(), textures.end(), std::less<cTexture*>());
  cTexture* highest = textures.back();
  textures.pop_back();
  cTexture* last = textures.back();

  for (bool repeated : {true, false}) {
    SCOPED_TRACE(repeated ? "a texture among the 32" : "a 33rd texture");
    cObjectOptimization batcher(-1);
    batcher.multimaterial = 1;
    for (int i = 0; i < 32; ++i) batcher.addMesh(Dressed("m" + std::to_string(i), two, textures[i]));
    cTexture* extra = repeated ? last : highest;
    batcher.addMesh(Dressed("extra", two, extra));
    batcher.generate();
    EXPECT_EQ(BatchSizes(batcher), (std::vector<size_t>{32, 1}));
    ASSERT_EQ(batcher.groups.size(), 2u);
    EXPECT_EQ(batcher.meshTextures[batcher.groups[0].mesh].size(), 32u);
    EXPECT_EQ(batcher.meshTextures[batcher.groups[1].mesh], (std::vector<cTexture*>{extra}));
  }
}

TEST_F(Batching, ExcludedMeshesByModeAndSkipHidden) {
  cTexture* white = Texture("white");
  struct Case {
    const char* name;
    std::function<void(cObjectOptimization&, cMesh*)> setup;
    bool excludedSkipping;  // with skip hidden on
    bool excludedShowing;   // with skip hidden off
  };
  const Case cases[] = {
      {"visible", [](cObjectOptimization&, cMesh*) {}, false, false},
      {"Visible 0", [](cObjectOptimization&, cMesh* m) { m->RenderState->Visible = 0; }, true, false},
      {"Opacity 0 and Alpha 1",
       [](cObjectOptimization&, cMesh* m) {
         m->RenderState->Opacity = 0;
         m->RenderState->Alpha = 1;
       },
       true, false},
      {"Opacity -3 and Blend 1",
       [](cObjectOptimization&, cMesh* m) {
         m->RenderState->Opacity = -3;
         m->RenderState->Blend = 1;
       },
       true, false},
      {"Opacity 0, opaque", [](cObjectOptimization&, cMesh* m) { m->RenderState->Opacity = 0; }, false, false},
      {"multimaterial without a slot-0 texture",
       [](cObjectOptimization& o, cMesh* m) {
         o.multimaterial = 1;
         m->SetTexture(0, nullptr);
       },
       true, true},
      {"multimaterial with one", [](cObjectOptimization& o, cMesh*) { o.multimaterial = 1; }, false, false},
      {"no indices", [](cObjectOptimization&, cMesh* m) { m->GetIndexBuffer()->SetUploadCount(0); }, true, true},
      {"no vertices", [](cObjectOptimization&, cMesh* m) { m->GetVertexBuffer()->SetUploadCount(0); }, true, true},
  };
  for (const Case& c : cases) {
    for (uint8_t skip : {1, 0}) {
      SCOPED_TRACE(std::string(c.name) + (skip ? ", skipping hidden" : ", keeping hidden"));
      cObjectOptimization batcher(-1);
      batcher.skipHidden = skip;
      cMesh* mesh = Quad("m");
      mesh->SetTexture(0, white);
      c.setup(batcher, mesh);
      const bool excluded = skip ? c.excludedSkipping : c.excludedShowing;
      EXPECT_EQ(batcher.isExcluded(mesh), excluded);
      batcher.addMesh(mesh);
      cMesh* plain = Quad("plain");
      plain->SetTexture(0, white);
      batcher.addMesh(plain);
      batcher.generate();
      size_t batched = 0;
      for (const auto& group : batcher.groups) batched += group.members.size();
      EXPECT_EQ(batched, excluded ? 1u : 2u);
    }
  }
}

TEST_F(Batching, MeshesWithoutAShaderShareABatchOnlyWithAllTheirTextures) {
  // Meshes still on the default shader: no shader says which slots it
  // samples, so any slot apart keeps them apart.
  cTexture* white = Texture("white");
  cTexture* other = Texture("other");
  for (uint32_t slot : {0u, 2u}) {
    SCOPED_TRACE(slot);
    cObjectOptimization batcher(-1);
    cMesh* a = Dressed("a", nullptr, white);
    cMesh* b = Dressed("b", nullptr, white);
    EXPECT_FALSE(batcher.differs(a, b));
    b->SetTexture(slot, other);
    EXPECT_TRUE(batcher.differs(a, b));
  }
}

// --- merged buffers ------------------------------------------------------------

TEST_F(Batching, VertexRulesByMode) {
  cTexture* first = Texture("first");
  cTexture* second = Texture("second");
  // (1, 1, 0) lands at (5, 6, 5); the normal (0, 0, 1) becomes (0, 0, 2).
  const MATRIX4 placement = Scaling(2, 2, 2) * Translation(3, 4, 5);

  struct Case {
    const char* name;
    uint8_t dynamics, multimaterial, storeOrigin;
    int32_t opacity;
    bool baked;
    float colour;
    // The tangent of the second member; i and t are its member and texture
    // index (NAN: the source's value).
    float tx, ty, tz;
  };
  constexpr float kIndex = -1.0f;    // stands for i / 255
  constexpr float kTexture = -2.0f;  // stands for t / 255
  const Case cases[] = {
      {"baked, opacity 300", 0, 0, 0, 300, true, 1.0f, NAN, NAN, NAN},
      {"baked, opacity -5", 0, 0, 0, -5, true, 0.0f, NAN, NAN, NAN},
      {"store origin, opacity 128", 0, 0, 1, 128, true, 128.0f / 255.0f, 3, 4, 5},
      {"multimaterial", 0, 1, 0, 255, true, 1.0f, 1, kTexture, 1},
      {"multimaterial before store origin", 0, 1, 1, 255, true, 1.0f, 1, kTexture, 1},
      {"dynamics", 1, 0, 0, 100, false, 0.5f, kIndex, 1, 1},
      {"dynamics and multimaterial", 1, 1, 0, 100, false, 0.5f, kIndex, kTexture, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cObjectOptimization batcher(-1);
    batcher.dynamics = c.dynamics;
    batcher.multimaterial = c.multimaterial;
    batcher.storeOrigin = c.storeOrigin;
    cMesh* a = Quad("a", placement);
    cMesh* b = Quad("b", placement);
    a->SetTexture(0, first);
    // Only a multimaterial batch takes members of two slot-0 textures.
    b->SetTexture(0, c.multimaterial ? second : first);
    for (cMesh* m : {a, b}) {
      m->RenderState->Opacity = c.opacity;
      // Colour, second coordinates and tangent the rules may keep.
      GFXVertexBuffer* v = m->GetVertexBuffer()->LockElements(BUFFER_LOCK_WRITE);
      for (int k = 0; k < 6; ++k) {
        v[k].r = v[k].g = v[k].b = v[k].a = 0.5f;
        v[k].u2 = 0.125f;
        v[k].v2 = 0.375f;
        v[k].tx = 0.25f;
        v[k].ty = 0.5f;
        v[k].tz = 0.75f;
      }
      m->GetVertexBuffer()->Unlock();
    }
    batcher.addMesh(a);
    batcher.addMesh(b);
    batcher.generate();
    ASSERT_EQ(batcher.groups.size(), 1u);
    const sOptimizationGroupEntry& group = batcher.groups[0];
    const int32_t i = group.members[0]->mesh == b ? 0 : 1;
    const sOptimizationMember* member = group.members[static_cast<size_t>(i)];
    if (c.multimaterial) {
      EXPECT_EQ(batcher.meshTextures[group.mesh][static_cast<size_t>(member->textureIndex)], second);
    }
    const std::vector<GFXVertexBuffer> out = Vertices(*group.mesh);
    ASSERT_EQ(out.size(), 12u) << "sized exactly to the members";
    const GFXVertexBuffer& v = out[static_cast<size_t>(6 * i + 2)];  // the source's (1, 1, 0)
    if (c.baked) {
      ExpectVectorNear({v.x, v.y, v.z}, {5, 6, 5}, 1e-5f, "position");
      ExpectVectorNear({v.nx, v.ny, v.nz}, {0, 0, 2}, 1e-5f, "normal, not renormalised");
    } else {
      ExpectVectorNear({v.x, v.y, v.z}, {1, 1, 0}, 0, "position in the member's space");
      ExpectVectorNear({v.nx, v.ny, v.nz}, {0, 0, 1}, 0, "normal");
    }
    for (float channel : {v.r, v.g, v.b, v.a}) EXPECT_FLOAT_EQ(channel, c.colour) << "colour";
    EXPECT_EQ(v.u, 1.0f);
    EXPECT_EQ(v.v, 1.0f);
    EXPECT_EQ(v.u2, 0.125f);
    EXPECT_EQ(v.v2, 0.375f);
    const float source[3] = {0.25f, 0.5f, 0.75f};
    const float expected[3] = {c.tx, c.ty, c.tz};
    const float actual[3] = {v.tx, v.ty, v.tz};
    for (int k = 0; k < 3; ++k) {
      float want = expected[k];
      if (std::isnan(want)) want = source[k];
      if (want == kIndex) want = static_cast<float>(i) / 255.0f;
      if (want == kTexture) want = static_cast<float>(member->textureIndex) / 255.0f;
      EXPECT_FLOAT_EQ(actual[k], want) << "tangent " << k;
    }
    // The second member's indices follow its vertices.
    const std::vector<unsigned int> indices = Indices(*group.mesh);
    ASSERT_EQ(indices.size(), 12u);
    EXPECT_EQ(std::vector<unsigned int>(indices.begin() + 6, indices.end()),
              (std::vector<unsigned int>{6, 7, 8, 9, 10, 11}));
  }
}

TEST_F(Batching, BlendedBatchesRunUpY) {
  struct Case {
    std::vector<std::pair<std::string, float>> members;  // name and Y, in insertion order
    std::string name;
  };
  const Case cases[] = {
      {{{"y5", 5}, {"y1", 1}, {"y3", 3}}, "y1,y3,y5"},
      {{{"first", 2}, {"second", 2}, {"low", 0}}, "low,first,second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cObjectOptimization batcher(-1);
    for (const auto& [name, y] : c.members) {
      cMesh* mesh = Quad(name, Translation(0, y, 0));
      mesh->RenderState->Alpha = 1;
      batcher.addMesh(mesh);
    }
    batcher.generate();
    ASSERT_EQ(batcher.groups.size(), 1u);
    EXPECT_EQ(batcher.groups[0].mesh->Name, c.name);
  }
  // Opaque batches keep the member order.
  cObjectOptimization opaque(-1);
  for (const auto& [name, y] : {std::pair{"y5", 5.0f}, {"y1", 1.0f}}) opaque.addMesh(Quad(name, Translation(0, y, 0)));
  opaque.generate();
  EXPECT_EQ(opaque.groups[0].mesh->Name, "y5,y1");
}

TEST_F(Batching, NamesLookUpsAndTheTrailingMesh) {
  cObjectOptimization batcher(-1);
  EXPECT_EQ(batcher.getGroupCount(), 0);
  EXPECT_EQ(batcher.render(), 0);
  EXPECT_EQ(batcher.setMatrix(Identity()), 0);
  EXPECT_EQ(batcher.getMatrix(), nullptr);
  EXPECT_EQ(batcher.findMeshByName("a"), nullptr);

  cMesh* a = Quad("a", Translation(-5, 0, 0));
  cMesh* b = Quad("b");
  cMesh* c = Quad("c", Translation(5, 0, 0));
  cMesh* lone = Quad("lone");
  lone->RenderState->ZOrder = 1;
  for (cMesh* m : {a, b, c, lone}) batcher.addMesh(m);
  batcher.generate();

  ASSERT_EQ(batcher.groups.size(), 2u);
  EXPECT_EQ(batcher.getGroupCount(), 3) << "two batches and the empty last mesh";
  cMesh* batch = batcher.groups[0].mesh;
  EXPECT_EQ(batch->Name, "a,b,c");
  EXPECT_EQ(batch->GetParent(), batcher.getGeneratedObject());
  EXPECT_EQ(batcher.getGeneratedObject()->GetOptimization(), &batcher);
  EXPECT_EQ(batcher.findMesh(b), batch);
  EXPECT_EQ(batcher.findMeshByName("c"), batch);
  EXPECT_EQ(batcher.findMeshByName("lone"), batcher.groups[1].mesh);
  EXPECT_EQ(batcher.findMeshByName("d"), nullptr);
  EXPECT_EQ(batcher.findMeshByName("a,b"), nullptr) << "parts match whole";

  // The merged box holds the members in the world; theirs stay local.
  VECTOR3 low, high;
  batch->GetLocalMinMax(&low, &high);
  ExpectVectorNear(low, {-5, 0, 0}, 1e-5f, "merged box minimum");
  ExpectVectorNear(high, {6, 1, 0}, 1e-5f, "merged box maximum");
  a->GetLocalMinMax(&low, &high);
  ExpectVectorNear(low, {0, 0, 0}, 0, "member box");

  cMesh* last = batcher.groups[1].mesh->Next;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Next, nullptr);
  EXPECT_EQ(last->GetBuffers(), nullptr);
  EXPECT_EQ(batch->VertexCount, 18);
  EXPECT_EQ(batch->IndexCount, 18);
  EXPECT_EQ(batch->GetVertexBuffer()->GetElementCount(), 18);

  MATRIX4 moved = Translation(1, 2, 3);
  EXPECT_EQ(batcher.setMatrix(moved), 1);
  ExpectMatrixNear(*batcher.getMatrix(), moved, 0, "the generated object's matrix");
  EXPECT_EQ(batcher.render(), 1);
}

TEST_F(Batching, GenerateReplacesReleaseAndClearForget) {
  cObjectOptimization batcher(-1);
  batcher.generate();
  EXPECT_EQ(batcher.getGeneratedObject(), nullptr) << "nothing to batch";

  batcher.addMesh(Quad("a"));
  batcher.generate();
  cXTimer* sort = kernel->m_clock->GetTimer("cObjectOptimization[sort]");
  EXPECT_EQ(sort->GetStarts(), 1);
  EXPECT_FALSE(sort->IsRunning());
  cObjectEntry* first = batcher.getGeneratedObject();
  ASSERT_NE(first, nullptr);
  batcher.update(false);
  EXPECT_EQ(batcher.meshInstances.size(), 1u);

  batcher.clear();
  EXPECT_TRUE(batcher.members.empty());
  EXPECT_TRUE(batcher.groups.empty());
  EXPECT_TRUE(batcher.meshInstances.empty());
  batcher.generate();
  EXPECT_EQ(batcher.getGeneratedObject(), first) << "no members: the earlier object stays";

  batcher.addMesh(Quad("b"));
  batcher.addMesh(Quad("c"));
  batcher.generate();
  ASSERT_NE(batcher.getGeneratedObject(), nullptr);
  EXPECT_EQ(batcher.getGeneratedObject()->GetFirstMesh()->Name, "b,c");
  EXPECT_EQ(sort->GetStarts(), 2);

  batcher.release();
  EXPECT_EQ(batcher.getGeneratedObject(), nullptr);
  EXPECT_TRUE(batcher.groups.empty());
  EXPECT_EQ(batcher.members.size(), 2u) << "members stay for the next generate";
}

TEST_F(Batching, LogDifferenceNamesEachDifferingProperty) {
  cShader* two = Shader("two");
  cTexture* white = Texture("white");
  cTexture* other = Texture("other");
  cMesh* a = Dressed("a", two, white);
  cMesh* b = Dressed("b", two, white);
  b->RenderState->Alpha = 1;
  b->RenderState->Culling = 0;
  b->SetTexture(1, other);
  b->SetTexture(3, other);  // not sampled
  cObjectOptimization batcher(-1);
  std::string text;
  {
    LogCapture log(LOG_INFO);
    batcher.logDifference(a, b);
    text = log.Take();
  }
  EXPECT_NE(text.find("--------------------- next: b"), std::string::npos) << text;
  for (const char* line : {"MESH_ALPHA", "MESH_CULLING", "GetTexture 1"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }
  for (const char* line : {"MESH_BLEND", "MESH_ZORDER", "GetShader", "GetTexture 3", "GetTexture 0"}) {
    EXPECT_EQ(text.find(line), std::string::npos) << line << " in\n" << text;
  }
}

// --- shader variants -------------------------------------------------------------

TEST_F(Batching, VariantsByKind) {
  cShader* base = Shader("base");
  std::vector<cTexture*> textures = {Texture("t0"), Texture("t1"), Texture("t2")};

  struct Case {
    const char* name;
    uint8_t dynamics, multimaterial;
    size_t textures;
    std::string variant;  // empty: the base shader stays
    int32_t flags;
  };
  const Case cases[] = {
      {"no mode", 0, 0, 1, "", 0},
      {"multimaterial, one texture", 0, 1, 1, "", 0},
      {"multimaterial, two textures", 0, 1, 2, "multimaterial_base", 0x21},
      {"dynamics", 1, 0, 1, "dynamicsstruct_base", 0x9},
      {"dynamics, multimaterial, one texture", 1, 1, 1, "dynamicsstruct_base", 0x9},
      {"both modes, three textures", 1, 1, 3, "dynamicsstruct_multimaterial_base", 0x29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cObjectOptimization batcher(-1);
    batcher.dynamics = c.dynamics;
    batcher.multimaterial = c.multimaterial;
    for (size_t i = 0; i < 3; ++i) {
      batcher.addMesh(Dressed("m" + std::to_string(i), base, textures[std::min(i, c.textures - 1)]));
    }
    std::string text;
    {
      LogCapture log(LOG_INFO);
      batcher.generate();
      text = log.Take();
    }
    ASSERT_EQ(batcher.groups.size(), 1u);
    cShader* shader = batcher.groups[0].mesh->GetShader();
    if (c.variant.empty()) {
      EXPECT_EQ(shader, base);
      EXPECT_EQ(text.find("Search failed"), std::string::npos) << "no variant looked up:\n" << text;
      continue;
    }
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader, shaders->Search(c.variant));
    EXPECT_EQ(shader->getBaseName(), "base") << "compiled from the base description";
    EXPECT_EQ(shader->getOptions(), c.flags);
    const bool placed = (c.flags & 0x8) != 0;
    EXPECT_EQ(shader->findVariable("QuaterionVector") != nullptr, placed) << "the dynamic-matrix code reads it";
  }
}

TEST_F(Batching, NewVariantsTakeTheBaseValuesAndCallbackAndAreShared) {
  struct Callback : iXShaderCallback {
    void setShaderUniforms(cShader*) override {}
  } callback;
  cShader* base = Shader("base");
  base->setCallback(&callback);
  const float tint = 0.75f;
  ASSERT_TRUE(base->findVariable("Tint")->setFloat(&tint, 1));

  cObjectOptimization first(-1);
  first.dynamics = 1;
  first.addMesh(Dressed("a", base, Texture("white")));
  first.generate();
  cShader* variant = first.groups[0].mesh->GetShader();
  ASSERT_NE(variant, nullptr);
  ASSERT_NE(variant, base);
  EXPECT_EQ(variant->getCallback(), &callback);
  float copied = 0;
  ASSERT_TRUE(variant->findVariable("Tint")->getFloat(&copied, 0));
  EXPECT_EQ(copied, 0.75f);

  // A later batcher reuses it as it is.
  const float later = 0.25f;
  base->findVariable("Tint")->setFloat(&later, 1);
  cObjectOptimization second(-1);
  second.dynamics = 1;
  second.addMesh(Dressed("b", base, Texture("white")));
  second.generate();
  EXPECT_EQ(second.groups[0].mesh->GetShader(), variant);
  variant->findVariable("Tint")->getFloat(&copied, 0);
  EXPECT_EQ(copied, 0.75f);
}

TEST_F(Batching, AVariantThatCannotBeMadeLeavesTheBatchWithoutAShader) {
  cShader* base = Shader("gone");
  // The description is gone by the time the variant is compiled from it.
  cFileMan_MemData::Unregister("batch/gone.cxsh");
  cObjectOptimization batcher(-1);
  batcher.dynamics = 1;
  batcher.addMesh(Dressed("a", base, Texture("white")));
  testing::internal::CaptureStderr();
  batcher.generate();
  const std::string boxes = testing::internal::GetCapturedStderr();
  EXPECT_NE(boxes.find("Assertion '(false)' failed"), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("object_optimization_shader.cpp"), std::string::npos) << boxes;
  ASSERT_EQ(batcher.groups.size(), 1u);
  EXPECT_EQ(batcher.groups[0].mesh->GetShader(), nullptr);
}

// --- member arrays -----------------------------------------------------------------

TEST_F(Batching, UpdateFillsTheMemberArrays) {
  struct Case {
    const char* name;
    uint8_t skipHidden;
    bool hide;
    bool movedAway;
  };
  const Case cases[] = {
      {"skip hidden off, hiding", 0, true, true},
      {"skip hidden off, not hiding", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cObjectOptimization batcher(-1);
    batcher.dynamics = 1;
    batcher.skipHidden = c.skipHidden;
    cMesh* shown = Quad("shown", Translation(1, 2, 3));
    cMesh* hidden = Quad("hidden", Translation(4, 5, 6));
    shown->RenderState->Opacity = 128;
    hidden->RenderState->Visible = 0;
    batcher.addMesh(shown);
    batcher.addMesh(hidden);
    batcher.generate();
    ASSERT_EQ(batcher.groups.size(), 1u);
    EXPECT_TRUE(batcher.meshInstances.empty()) << "none before the first update";

    // The members move with their entries.
    shown->GetParent()->SetMatrix(Translation(7, 8, 9));
    batcher.update(c.hide);
    const sOptimizationGroupEntry& group = batcher.groups[0];
    const sOptimizationInstances& arrays = batcher.meshInstances.at(group.mesh);
    ASSERT_EQ(arrays.instanceMatrices.size(), 2u);
    ASSERT_EQ(arrays.instanceOpacities.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      const cMesh* mesh = group.members[i]->mesh;
      const MATRIX4& m = arrays.instanceMatrices[i];
      if (mesh == shown) {
        ExpectVectorNear({m.m[12], m.m[13], m.m[14]}, {7, 8, 9}, 0, "the moved member");
        EXPECT_FLOAT_EQ(arrays.instanceOpacities[i], 0.5019608f);
      } else {
        const VECTOR3 expected = c.movedAway ? VECTOR3{-10000, -10000, -10000} : VECTOR3{4, 5, 6};
        ExpectVectorNear({m.m[12], m.m[13], m.m[14]}, expected, 0, "the hidden member");
        // Its own placement is kept for when it shows again.
        ExpectVectorNear(
            {group.members[i]->matrix.m[12], group.members[i]->matrix.m[13], group.members[i]->matrix.m[14]}, {4, 5, 6},
            0, "the member's own matrix");
      }
    }
  }
  // With skip hidden on a hidden mesh is in no batch at all.
  cObjectOptimization skipping(-1);
  cMesh* hidden = Quad("hidden");
  hidden->RenderState->Visible = 0;
  skipping.addMesh(hidden);
  skipping.addMesh(Quad("shown"));
  skipping.generate();
  skipping.update(true);
  EXPECT_EQ(BatchNames(skipping), (std::vector<std::vector<std::string>>{{"shown"}}));
}

TEST_F(Batching, UpdateMatricesFollowsTheEntries) {
  cObjectOptimization batcher(-1);
  cMesh* mesh = Quad("a", Translation(1, 0, 0));
  mesh->SetMatrix(Translation(0, 2, 0));
  batcher.addMesh(mesh);
  ExpectMatrixNear(batcher.members[0]->matrix, Translation(1, 2, 0), 0, "model, then entry");
  mesh->GetParent()->SetMatrix(Translation(0, 0, 3));
  batcher.updateMatrices();
  ExpectMatrixNear(batcher.members[0]->matrix, Translation(0, 2, 3), 0, "after the entry moved");
}

// --- the per-draw uniforms ----------------------------------------------------------

// A batch of three members drawn with its dynamics variant, the object
// manager's current mesh set as a draw sets it.
struct InstanceUniforms : Batching {
  std::unique_ptr<cObjectOptimization> batcher;
  cMesh* batch = nullptr;
  cShader* variant = nullptr;

  void Build(const char* text = kTwoSlotShader) {
    cShader* base = Shader("base", text);
    batcher = std::make_unique<cObjectOptimization>(-1);
    batcher->dynamics = 1;
    for (const char* name : {"a", "b", "c"}) batcher->addMesh(Dressed(name, base, Texture("white")));
    batcher->generate();
    ASSERT_EQ(batcher->groups.size(), 1u);
    batch = batcher->groups[0].mesh;
    variant = batch->GetShader();
    ASSERT_NE(variant, nullptr);
    world.objects->SetCurrentMesh(batch);
  }
  void TearDown() override {
    world.objects->SetCurrentMesh(nullptr);
    batcher.reset();
    Batching::TearDown();
  }
  std::vector<float> Element4(const char* name, int32_t index) {
    std::vector<float> out(4, -1.0f);
    variant->findVariable(name)->getFloat4(out.data(), index);
    return out;
  }
};

TEST_F(InstanceUniforms, OpacitiesMatchTheMatricesOrCountZero) {
  Build();
  // Turned a quarter about Z, scaled by 2, at (1, 2, 3).
  const MATRIX4 placed = Scaling(2, 2, 2) * RotationZ(1.5707964f) * Translation(1, 2, 3);
  struct Case {
    const char* name;
    std::vector<float> opacities;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {"as many as the matrices", {0.25f, 0.5f, 1.0f}, {0.25f, 0.5f, 1.0f}},
      {"none", {}, {0, 0, 0}},
      {"fewer than the matrices", {0.25f, 0.5f}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sOptimizationInstances& record = batcher->meshInstances[batch];
    record.instanceMatrices.assign(3, placed);
    record.instanceOpacities = c.opacities;
    EXPECT_TRUE(cObjectOptimization::applyInstanceUniforms(variant));
    for (int32_t i = 0; i < 3; ++i) {
      const std::vector<float> position = Element4("PositionOpacityVector", i);
      EXPECT_NEAR(position[0], 1, 1e-5f);
      EXPECT_NEAR(position[1], 2, 1e-5f);
      EXPECT_NEAR(position[2], 3, 1e-5f);
      EXPECT_EQ(position[3], c.expected[static_cast<size_t>(i)]) << "opacity of " << i;
      const std::vector<float> rotation = Element4("QuaterionVector", i);
      EXPECT_NEAR(std::fabs(rotation[2]), std::sqrt(0.5f), 1e-5f);
      EXPECT_NEAR(std::fabs(rotation[3]), std::sqrt(0.5f), 1e-5f);
      float scale[3] = {};
      variant->findVariable("ScaleVector")->getFloat3(scale, i);
      ExpectVectorNear({scale[0], scale[1], scale[2]}, {2, 2, 2}, 1e-5f, "scale");
    }
  }
}

TEST_F(InstanceUniforms, ShadersAndMeshesTheFunctionLeavesAlone) {
  Build();
  const MATRIX4 placed = Translation(1, 2, 3);
  batcher->meshInstances[batch].instanceMatrices.assign(3, placed);
  batcher->meshInstances[batch].instanceOpacities.assign(3, 1.0f);

  // A shader lacking one of the three arrays gets none of them.
  const char* partial = R"(<shader>
    <vertex>gl_Position = QuaterionVector[0] + vec4(ScaleVector[0], 0.0);</vertex>
    <pixel>gl_FragColor = vec4(1.0);</pixel>
  </shader>)";
  cShader* lacking = Shader("lacking", partial);
  ASSERT_NE(lacking->findVariable("QuaterionVector"), nullptr);
  ASSERT_NE(lacking->findVariable("ScaleVector"), nullptr);
  ASSERT_EQ(lacking->findVariable("PositionOpacityVector"), nullptr);
  EXPECT_TRUE(cObjectOptimization::applyInstanceUniforms(lacking));
  float rotation[4] = {};
  float scale[3] = {};
  ASSERT_TRUE(lacking->findVariable("QuaterionVector")->getFloat4(rotation, 0));
  ASSERT_TRUE(lacking->findVariable("ScaleVector")->getFloat3(scale, 0));
  EXPECT_EQ(rotation[3], 0.0f) << "the identity rotation (w 1) not written";
  EXPECT_EQ(scale[0], 0.0f) << "the unit scale not written";

  // A mesh no batcher made, and no mesh at all, change nothing.
  cMesh* outsider = Quad("outsider");
  for (cMesh* current : {outsider, static_cast<cMesh*>(nullptr)}) {
    world.objects->SetCurrentMesh(current);
    EXPECT_FALSE(cObjectOptimization::applyInstanceUniforms(variant));
    EXPECT_EQ(Element4("PositionOpacityVector", 0), (std::vector<float>{0, 0, 0, 0}));
  }

  // A batch without member arrays writes none.
  world.objects->SetCurrentMesh(batch);
  batcher->meshInstances.clear();
  EXPECT_TRUE(cObjectOptimization::applyInstanceUniforms(variant));
  EXPECT_EQ(Element4("PositionOpacityVector", 0), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(InstanceUniforms, TheSamplerTableOfAMultimaterialBatch) {
  cShader* base = Shader("base");
  batcher = std::make_unique<cObjectOptimization>(-1);
  batcher->multimaterial = 1;
  for (const char* name : {"a", "b"}) batcher->addMesh(Dressed(name, base, Texture(name)));
  batcher->generate();
  batch = batcher->groups[0].mesh;
  variant = batch->GetShader();
  ASSERT_EQ(variant, shaders->Search("multimaterial_base"));
  // Without a device there is no bindless kind: ask for the table by hand.
  variant->getDescription()->SetOption(cComplexXMLShaderEnums::CXSH_OPTION_BINDLESS, 1);
  variant->rebuild(cShader::kBuildText);
  cShaderVariable* table = variant->findVariable("allTheSamplers");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->getCount(), 32);

  world.objects->SetCurrentMesh(batch);
  EXPECT_TRUE(cObjectOptimization::applyInstanceUniforms(variant));
  EXPECT_TRUE(table->isDirty()) << "the whole table written (handles 0 without bindless textures)";
  EXPECT_EQ(variant->findVariable("QuaterionVector"), nullptr);
}

}  // namespace
