// One polygon group drawn into a recording draw list (no device): the order
// by layer, the z-orders and draw keys, the pick colour, the passes that
// draw rainbows, mirroring, link-group rebuilds and the outline records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "../editor/editor_fixture.h"
#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/artwork_host.h"
#include "editor/artwork/internal/cover_passes.h"
#include "editor/artwork/internal/draw_records.h"
#include "editor/artwork/internal/group_draw.h"
#include "fs/mem_file.h"
#include "gfx/vertex_buffer.h"
#include "kernel/kernel.h"
#include "math/matrix.h"
#include "model/buffer_lock.h"
#include "model/mesh.h"
#include "model/mesh_draw_seams.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/render_state.h"
#include "support/element_handle.h"

namespace zqv {
namespace {

const char* kDrawSquare = R"(<svg><curve>
  <point value="M"/><point value="0"/><point value="0"/><point value="L"/><point value="100"/><point value="0"/>
  <point value="L"/><point value="100"/><point value="100"/><point value="L"/><point value="0"/><point value="100"/>
  <point value="Z"/></curve></svg>)";

struct sRecorded {
  cMesh* mesh;
  std::string object;
  int32_t zOrder;
  int32_t culling;
  int32_t key;
  float m0;  // the object's matrix: x turned over when negative
};

class cRecordingList : public iMeshDrawList {
 public:
  void AddMesh(cMesh* mesh) override {
    const sMeshRenderState* state = mesh->ActiveRenderState != nullptr ? mesh->ActiveRenderState : mesh->RenderState;
    cObjectEntry* parent = mesh->GetParent();
    MATRIX4 m;
    MatrixIdentity(&m);
    if (parent != nullptr) parent->GetMatrix(&m);
    drawn.push_back({mesh, parent != nullptr ? parent->GetName() : std::string(), sMeshRenderState::Read(state->ZOrder),
                     sMeshRenderState::Read(state->Culling), sMeshRenderState::Read(state->MeshIndex), m.m[0]});
  }
  std::vector<sRecorded> drawn;
};

struct ArtworkDraw : testing::Test {
  std::unique_ptr<cManObject> objects = std::make_unique<cManObject>();
  std::unique_ptr<cEditor2> editor;
  cRecordingList list;

  void SetUp() override {
    GetKernel()->m_manObject = objects.get();
    cFileMan_MemData::RegisterCopy("object/artwork/txedit/shapes/square.sv", kDrawSquare);
    cFileMan_MemData::RegisterCopy("object/artwork/txedit/shapes/other.sv", kDrawSquare);
    editor = std::make_unique<cEditor2>("none", "none");
    editor->paints["shape"] = {"shapes", {"square", "other"}};
    editor->paints["gradient"] = {"rainbows", {"rainbow01"}};
    editor->ensureSimpleQuad(64, 64);
    objects->SetDrawQueryList(&list);
  }
  void TearDown() override {
    objects->SetDrawQueryList(nullptr);
    editor.reset();
    cFileMan_MemData::Unregister("object/artwork/txedit/shapes/square.sv");
    cFileMan_MemData::Unregister("object/artwork/txedit/shapes/other.sv");
    GetKernel()->m_manObject = nullptr;
  }
  testsupport::ElementHandle<qvector<sArtworkPoly>> Add(const std::string& group, int32_t name, int32_t layer,
                                                        int32_t kind = 0) {
    sArtworkPoly poly = NewArtworkPoly();
    poly.name = name;
    poly.layer = layer;
    poly.kind = kind;
    qvector<sArtworkPoly>& polys = editor->polyGroups[group].polys;
    polys.push_back(poly);
    return {&polys, polys.size() - 1};
  }
  void Draw(int32_t live, const char* plain, const char* textured, const std::string& group, int32_t texturePass,
            int32_t rainbowOnly) {
    list.drawn.clear();
    editortest::Printed([&] { editor->drawGroup(live, plain, textured, group, texturePass, rainbowOnly); });
  }
  std::vector<std::string> Objects() const {
    std::vector<std::string> names;
    for (const sRecorded& r : list.drawn) names.push_back(r.object);
    return names;
  }
};

TEST_F(ArtworkDraw, PolygonsGoByLayerWithBordersJustBelowTheirFillsAndOneKeyEach) {
  editor->polyGroups["0"].polys.clear();
  Add("0", 1, 3);
  Add("0", 0, 1);
  auto late = Add("0", 1, 1);
  late->hasBorder = 0;
  // A draw per border, and the live pass's one draw of each layer's
  // borders, queued after that layer's fills.
  const struct {
    uint8_t batched;
    std::vector<std::string> objects;
    int32_t zOrders[5];
  } cases[] = {
      {0, {"poly0", "poly0_stroke_1", "poly1", "poly1", "poly1_stroke_1"}, {3, 2, 3, 7, 6}},
      {1,
       {"poly0", "poly1", "poly1", "artworkBorders_0_1_linecol3d_0", "artworkBorders_0_3_linecol3d_0"},
       {3, 3, 7, 2, 6}},
  };
  for (const auto& c : cases) {
    editor->groupDraw().setBatchLiveBorders(c.batched);
    editor->drawOrder = 10;
    Draw(1, nullptr, nullptr, "0", 0, 0);
    ASSERT_EQ(list.drawn.size(), 5u);
    EXPECT_EQ(Objects(), c.objects) << "equal layers in group order";
    for (size_t k = 0; k < 5; ++k) {
      EXPECT_EQ(list.drawn[k].zOrder, c.zOrders[k]) << k;
      EXPECT_EQ(list.drawn[k].key, 10 + static_cast<int32_t>(k)) << k;
    }
    EXPECT_EQ(editor->drawOrder, 15);
  }
  // The batch of layer 1 is the one border there (the border-less
  // polygon adds none).
  cObjectEntry* layerOne = objects->Lookup("artworkBorders_0_1_linecol3d_0");
  cObjectEntry* stroke = objects->Lookup("poly0_stroke_1");
  ASSERT_NE(layerOne, nullptr);
  ASSERT_NE(stroke, nullptr);
  EXPECT_EQ(layerOne->GetFirstMesh()->GetIndexBuffer()->GetElementCount(),
            stroke->GetFirstMesh()->GetIndexBuffer()->GetElementCount());
}

// The batch draws each border's triangles in their order, each corner the
// border's own vertex moved to the polygon, but every distinct vertex once;
// a border whose data changes, or a polygon that moves, is taken again.
TEST_F(ArtworkDraw, BatchedBordersAreTheStrokesTrianglesOverItsDistinctVertices) {
  editor->polyGroups["0"].polys.clear();
  float xs[2] = {-4.0f, 5.0f};
  for (float x : xs) Add("0", 0, 1)->position = {x, 0, 2.0f};
  auto check = [&](const char* when) {
    Draw(1, nullptr, nullptr, "0", 0, 0);
    cMesh* batch = objects->Lookup("artworkBorders_0_1_linecol3d_0")->GetFirstMesh();
    cMesh* stroke = objects->Lookup("poly0_stroke_1")->GetFirstMesh();
    const int32_t strokeVertices = stroke->GetVertexBuffer()->GetElementCount();
    const int32_t strokeIndices = stroke->GetIndexBuffer()->GetElementCount();
    ASSERT_EQ(batch->GetIndexBuffer()->GetElementCount(), 2 * strokeIndices) << when;
    EXPECT_LT(batch->GetVertexBuffer()->GetElementCount(), strokeVertices) << when << ": shared corners once";
    cLockedElements<GFXVertexBuffer> from(stroke->GetVertexBuffer(), BUFFER_LOCK_READ);
    cLockedElements<uint32_t> fromIndices(stroke->GetIndexBuffer(), BUFFER_LOCK_READ);
    cLockedElements<GFXVertexBuffer> to(batch->GetVertexBuffer(), BUFFER_LOCK_READ);
    cLockedElements<uint32_t> toIndices(batch->GetIndexBuffer(), BUFFER_LOCK_READ);
    ASSERT_TRUE(from && fromIndices && to && toIndices);
    const float lift = to[toIndices[0]].y - from[fromIndices[0]].y;
    int32_t wrong = 0;
    for (int32_t p = 0; p < 2; ++p) {
      for (int32_t k = 0; k < strokeIndices; ++k) {
        GFXVertexBuffer want = from[fromIndices[static_cast<size_t>(k)]];
        want.x += xs[p];
        want.y += lift;
        want.z += 2.0f;
        GFXVertexBuffer got = to[toIndices[static_cast<size_t>(p * strokeIndices + k)]];
        const bool near =
            std::abs(got.x - want.x) < 1e-5f && std::abs(got.y - want.y) < 1e-5f && std::abs(got.z - want.z) < 1e-5f;
        got.x = want.x;
        got.y = want.y;
        got.z = want.z;
        wrong += !near || std::memcmp(&got, &want, sizeof(got)) != 0;
      }
    }
    EXPECT_EQ(wrong, 0) << when;
  };
  check("first draw");
  {
    cMesh* stroke = objects->Lookup("poly0_stroke_1")->GetFirstMesh();
    cLockedElements<GFXVertexBuffer> vertices(stroke->GetVertexBuffer(), BUFFER_LOCK_WRITE);
    ASSERT_TRUE(vertices);
    vertices[0].x += 0.25f;
    vertices[0].g = 0.5f;
  }
  check("after the border changed");
  check("unchanged");
  xs[1] = 7.0f;
  editor->polyGroups["0"].polys.at(1).position.x = xs[1];
  check("after a polygon moved");
}

TEST_F(ArtworkDraw, RainbowsOnlyInTexturePassesAndAloneWhenRainbowOnly) {
  editor->polyGroups["0"].polys.clear();
  auto rainbow = Add("0", 0, 1, 4);
  Add("0", 0, 2);
  Draw(1, nullptr, nullptr, "0", 0, 0);
  EXPECT_EQ(Objects(), (std::vector<std::string>{"poly0", "artworkBorders_0_2_linecol3d_0"})) << "live: no rainbow";
  Draw(0, "ed_color_indx", "ed_color_indx_tx", "0", 0, 0);
  EXPECT_EQ(Objects(), (std::vector<std::string>{"poly0", "poly0_stroke_1"})) << "pick pass: no rainbow";
  Draw(0, "ed_playfield", "ed_playfield_tx", "0", 1, 0);
  EXPECT_EQ(Objects(), (std::vector<std::string>{"simpleQuad64x64", "poly0", "poly0_stroke_1"}));
  Draw(0, "ed_playfield", "ed_playfield_tx", "0", 1, 1);
  EXPECT_EQ(Objects(), (std::vector<std::string>{"simpleQuad64x64"}));
  EXPECT_EQ(rainbow->hasBorder, 0);
}

TEST_F(ArtworkDraw, PicturesPatternsAndRainbowsLoseTheirBorder) {
  for (int32_t kind : {1, 3, 4}) Add("0", 0, 1, kind);
  auto text = Add("0", 0, 1, 2);
  Draw(0, "ed_playfield", "ed_playfield_tx", "0", 1, 0);
  for (const sArtworkPoly& poly : editor->polyGroups["0"].polys) {
    if (poly.kind == 1 || poly.kind == 3 || poly.kind == 4) {
      EXPECT_EQ(poly.hasBorder, 0) << poly.kind;
    }
  }
  EXPECT_EQ(text->hasBorder, 1);
}

TEST_F(ArtworkDraw, PickColoursAreThreeSevenBitSlices) {
  EXPECT_EQ(PolyPickColor(0), 0xff010101u);
  EXPECT_EQ(PolyPickColor(99990), 0xff0d1b2du);
  EXPECT_EQ(PolyPickColor(0x7F | (0x7F << 7) | (0x7F << 14)), 0xffffffffu);

  editor->polyGroups["0"].polys.clear();
  auto poly = Add("0", 0, 1);
  poly->polyID = 0;
  Draw(0, "ed_color_indx", "ed_color_indx_tx", "0", 0, 0);
  EXPECT_EQ(editor->currentPickId, 0xff010101u);
}

TEST_F(ArtworkDraw, MirroredPolygonsDrawTurnedOverWithoutCulling) {
  editor->polyGroups["0"].polys.clear();
  auto poly = Add("0", 0, 1);
  poly->mirroredX = 1;
  poly->scale = 2.0f;
  Draw(1, nullptr, nullptr, "0", 0, 0);
  ASSERT_FALSE(list.drawn.empty());
  EXPECT_EQ(list.drawn[0].culling, 0);
  EXPECT_FLOAT_EQ(list.drawn[0].m0, -2.0f);
  // The unit square scaled by 2 about its middle.
  EXPECT_NEAR(poly->bounds[0], -1.0f, 1e-4f);
  EXPECT_NEAR(poly->bounds[3], 1.0f, 1e-4f);
  poly->mirroredX = 2;  // only bit 0 counts
  Draw(1, nullptr, nullptr, "0", 0, 0);
  EXPECT_FLOAT_EQ(list.drawn[0].m0, 2.0f);
}

TEST_F(ArtworkDraw, LinkGroupsRebuildAtEachDrawUnlessKept) {
  editor->polyGroups["0"].polys.clear();
  for (int32_t name : {0, 1}) {
    auto poly = Add("0", name, 1);
    poly->linkGroup = 7;
  }
  const std::string fill = "polymulti2" + std::to_string(editor->polyGroups["0"].polys.at(0).polyID) + "notx";
  Draw(1, nullptr, nullptr, "0", 0, 0);
  EXPECT_EQ(Objects().front(), fill) << "the first member draws the group";
  EXPECT_EQ(list.drawn.size(), 2u) << "fill and border once";
  EXPECT_EQ(editor->meshStamps.count(fill), 1u);

  auto rebuilt = [&] {
    return editortest::Printed([&] { editor->drawGroup(1, nullptr, nullptr, "0", 0, 0); }).find(fill) !=
           std::string::npos;
  };
  editor->keepLinkMeshes = 1;
  EXPECT_FALSE(rebuilt());
  editor->keepLinkMeshes = 0;
  EXPECT_TRUE(rebuilt());
  EXPECT_TRUE(rebuilt());
}

TEST_F(ArtworkDraw, OnlyTheLivePassCollectsTheSelection) {
  editor->polyGroups["0"].polys.clear();
  auto picked = Add("0", 0, 1);
  auto boxed = Add("0", 1, 1);
  boxed->hasBorder = 0;
  Add("0", 0, 2);
  editor->selectedPoly = picked->polyID;
  editor->selectedPolys.push_back(boxed->polyID);

  Draw(0, "ed_playfield", "ed_playfield_tx", "0", 1, 0);
  Draw(0, "ed_color_indx", "ed_color_indx_tx", "0", 0, 0);
  EXPECT_TRUE(editor->coverPasses().contours().empty());
  Draw(1, nullptr, nullptr, "0", 0, 0);
  ASSERT_EQ(editor->coverPasses().contours().size(), 2u);
  EXPECT_NE(editor->coverPasses().contours()[0].border, nullptr);
  EXPECT_EQ(editor->coverPasses().contours()[1].border, nullptr) << "no border drawn, none outlined";
}

TEST_F(ArtworkDraw, PerDrawValuesWaitUnderTheirKeyAndShader) {
  editor->setDrawUniformFloat4(12, "ed_contour", "colorUniform", VECTOR4{1, 0, 0, 1});
  editor->setDrawUniformFloat(12, "ed_contour", "maskvalue", 0.5f);
  ASSERT_EQ(editor->drawRecords().overrides().count("12ed_contour"), 1u);
  const auto& records = editor->drawRecords().overrides().at("12ed_contour");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].type, 2);
  EXPECT_EQ(records[1].type, 1);
  editor->setDrawUniformFloat(-1, "ed_contour", "maskvalue", 0.5f);
  EXPECT_EQ(editor->drawRecords().overrides().size(), 1u) << "key -1 keeps nothing";
  editor->resetDrawRecords();
  for (const auto& [key, kept] : editor->drawRecords().overrides()) EXPECT_TRUE(kept.empty()) << key;
  EXPECT_EQ(editor->drawOrder, 1);
}

}  // namespace
}  // namespace zqv

namespace zqv {
namespace {

TEST_F(ArtworkDraw, TheLayerHookDrawsEveryGroupButTheHiddenOneInOrder) {
  cArtworkEditorHost host;
  editortest::Printed([&] { host.Init(); });
  cEditor2& own = *host.editor();
  own.paints["shape"] = {"shapes", {"square", "other"}};
  for (const char* key : {"000", "0", "1", "2"}) {
    own.polyGroups[key].polys.clear();
    sArtworkPoly poly = NewArtworkPoly();
    poly.name = std::string(key) == "1" ? 1 : 0;
    own.polyGroups[key].polys.push_back(poly);
  }
  own.pendingLayers = {"0", "1"};
  list.drawn.clear();
  editortest::Printed([&] { host.DrawLayers(); });
  EXPECT_TRUE(own.pendingLayers.empty());
  EXPECT_EQ(Objects(),
            (std::vector<std::string>{"poly0", "artworkBorders_0_0_linecol3d_0", "poly1",
                                      "artworkBorders_1_0_linecol_0", "poly0", "artworkBorders_2_0_linecol_0"}))
      << "\"0\", \"1\", \"2\"; never \"000\"";

  own.layerFlag = 0;
  list.drawn.clear();
  host.DrawLayers();
  EXPECT_TRUE(list.drawn.empty());
}

TEST_F(ArtworkDraw, LayerOrderingsCompareTheLayersOfTheFirstRecords) {
  editor->setCurrentGroup("0");
  qvector<sArtworkPoly>& polys = *editor->currentGroup;
  polys.clear();
  polys.fallback().layer = 7;
  auto add = [&](int32_t id, int32_t layer) {
    sArtworkPoly poly;
    poly.polyID = id;
    poly.layer = layer;
    polys.push_back(poly);
  };
  add(1, 2);
  add(2, 2);
  add(3, -4);
  add(4, 5);
  add(4, -9);  // a second record of id 4 is never read
  const cEditor2::SelectionLayerOrder selection{editor.get()};
  const cEditor2::LayerUpOrder up{editor.get()};
  const cEditor2::LayerDownOrder down{editor.get()};
  struct Case {
    int32_t a, b;
    bool selection, up, down;
  };
  const Case cases[] = {
      {1, 2, false, false, false}, {2, 1, false, false, false},  // equal layers
      {3, 1, true, true, false},   {1, 3, false, false, true},   // a negative layer
      {1, 4, true, true, false},   {4, 1, false, false, true},   // the first record of 4: layer 5
      {4, 99, true, true, false},                                // 99 reads the fallback's 7
  };
  for (const Case& c : cases) {
    EXPECT_EQ(selection(c.a, c.b), c.selection) << c.a << " " << c.b;
    EXPECT_EQ(up(c.a, c.b), c.up) << c.a << " " << c.b;
    EXPECT_EQ(down(c.a, c.b), c.down) << c.a << " " << c.b;
  }
  EXPECT_EQ(editortest::Printed([&] { selection(99, 98); }),
            "ERROR qvector::operator[] indx\nERROR qvector::operator[] indx\n");
  EXPECT_EQ(editortest::Printed([&] { selection(1, 2); }), "");

  std::vector<int32_t> ids = {4, 1, 3, 2, 1, 4};
  std::sort(ids.begin(), ids.end(), selection);
  EXPECT_EQ(ids.front(), 3) << "the lowest layer first";
  EXPECT_EQ(ids.back(), 4);
}

}  // namespace
}  // namespace zqv
