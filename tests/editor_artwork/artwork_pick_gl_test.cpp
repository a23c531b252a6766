// Picking on the "artwork" table (Mesa under Xvfb): a click reads the
// polygon id under the pointer from the pick target, a drag or Shift
// selects by box, and the lamps are picked on the playfield only.
#include <GL/glew.h>  // first: before anything brings in gl.h
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "artwork_gl_fixture.h"
#include "artwork_input_source.h"
#include "editor/artwork/internal/lamp_marks.h"
#include "gfx/camera_manager.h"
#include "gfx/render_device.h"
#include "gfx/texture_manager.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"

using namespace zqv;

namespace {

using artworktest::ArtworkTable;
using artworktest::ReadTexture;
using artworktest::ScriptedSource;
using artworktest::sScript;

struct ArtworkPick : ArtworkTable {
  sScript script;
  std::string last;  // what the last click printed (the picked id)

  bool Open() {
    if (!LoadWithEditor()) return false;
    kernel->m_controll->SetInputSource(std::make_unique<ScriptedSource>(&script));
    host->updateState = sArtworkUpdateState();
    host->active = true;
    editor->setCurrentGroup("0");
    editor->tool = "select_poly";
    // A straight look down on the playfield.
    camera->SetMode(cManCamera::MODE_FREE);
    camera->SetUp({0, 0, 1});
    camera->SetEyeInput({0, 400, 0});
    camera->SetTargetInput({0, 0, 0});
    camera->SetFov(30.0f);
    camera->Snap();
    camera->Update(0.01f);
    camera->UpdatePerspective();
    return true;
  }
  void AddSquare(int32_t id, VECTOR3 position, int32_t layer) {
    sArtworkPoly poly = NewArtworkPoly();
    poly.polyID = id;
    poly.position = position;
    poly.scale = 3.0f;
    poly.layer = layer;
    poly.color = 0xFFFF0000u;
    editor->currentGroup->push_back(poly);
  }
  // Screen fractions of a point of the placing plane (the look down maps
  // the screen onto it affinely).
  sInputPair ScreenOf(float x, float z) { return artworktest::ScreenOfPlanePoint(*editor, host->placeHeight, x, z); }
  void Keys(std::set<int32_t> held) {
    script.keys = std::move(held);
    kernel->m_controll->Update(1.0 / 60.0);
    kernel->m_controll->Update(1.0 / 60.0);
  }
  cArtworkEditorHost::sPointerEvents At(sInputPair s) {
    host->pointer[0] = s.x;
    host->pointer[1] = s.y;
    cArtworkEditorHost::sPointerEvents events;
    events.position[0] = s.x;
    events.position[1] = s.y;
    return events;
  }
  // A press at a, a release at b.
  void Click(sInputPair a, sInputPair b) {
    device->BeginScene(0);
    last = editortest::Printed([&] {
      cArtworkEditorHost::sPointerEvents press = At(a);
      press.pressed = press.held = 1;
      host->pressPointer(press);
      cArtworkEditorHost::sPointerEvents release = At(b);
      release.released = 1;
      host->releasePointer(release);
    });
    device->EndScene();
  }
  void ClickAt(float x, float z) { Click(ScreenOf(x, z), ScreenOf(x, z)); }
  std::vector<int32_t> Selection() { return {editor->selectedPolys.begin(), editor->selectedPolys.end()}; }
};

TEST_F(ArtworkPick, AClickReadsThePolygonUnderThePointerAndKeepsTheActiveOneOnNothing) {
  if (!Open()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  const float h = host->placeHeight;
  AddSquare(4321, {10, h, 30}, 5);
  AddSquare(77, {-10, h, -30}, 2);

  ClickAt(10, 30);
  EXPECT_EQ(Selection(), std::vector<int32_t>{4321});
  EXPECT_EQ(editor->selectedPoly, 4321);
  EXPECT_NE(last.find("selPoly  4321 \n"), std::string::npos) << last;
  Keys({341});
  ClickAt(-10, -30);
  EXPECT_EQ(Selection(), (std::vector<int32_t>{77, 4321})) << "Ctrl adds, sorted by layer";
  ClickAt(10, 30);
  EXPECT_EQ(Selection(), std::vector<int32_t>{77}) << "Ctrl takes a selected one away";
  Keys({});
  ClickAt(10, 30);
  EXPECT_EQ(Selection(), std::vector<int32_t>{4321}) << "without Ctrl a click replaces";

  // Outside the target or on white the selection goes and the active
  // polygon stays.
  Click({1.5f, 0.5f}, {1.5f, 0.5f});
  EXPECT_TRUE(Selection().empty());
  EXPECT_EQ(editor->selectedPoly, 4321);
  ClickAt(10, 30);
  ClickAt(0, 0);
  EXPECT_TRUE(Selection().empty()) << "white where no polygon lies, the gradient not drawn there";
  EXPECT_EQ(editor->selectedPoly, 4321);
}

TEST_F(ArtworkPick, AnIdThatNamesAGradientChangesNothing) {
  if (!Open()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  const float h = host->placeHeight;
  int32_t gradient = kNoPoly;
  for (const sArtworkPoly& poly : *editor->currentGroup) {
    if (poly.kind == sArtworkPoly::kRainbow) {
      gradient = poly.polyID;
      break;
    }
  }
  ASSERT_NE(gradient, kNoPoly) << "the playfield keeps its gradient";
  AddSquare(4321, {10, h, 30}, 5);
  // A slot file may give a shape the gradient's id; the gradient comes
  // first in the list, so the id read names the gradient.
  AddSquare(gradient, {-10, h, -30}, 2);

  ClickAt(10, 30);
  ASSERT_EQ(Selection(), std::vector<int32_t>{4321});
  editor->lampMarks().lampBorderMode = 1;
  ClickAt(-10, -30);
  EXPECT_EQ(Selection(), std::vector<int32_t>{4321}) << "not cleared as on white";
  EXPECT_EQ(editor->selectedPoly, 4321);
  EXPECT_EQ(editor->lampMarks().lampBorderMode, 1);
  EXPECT_EQ(last.find("selPoly"), std::string::npos) << last;
}

TEST_F(ArtworkPick, ADragOrShiftSelectsByBoxAndTheLampsOnThePlayfieldOnly) {
  if (!Open()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  const float h = host->placeHeight;
  AddSquare(4321, {10, h, 30}, 5);
  AddSquare(77, {14, h, 34}, 2);
  AddSquare(99, {-20, h, -50}, 1);

  // A drag of 2 is a click (on nothing but the gradient); of 2.2 a box.
  Click(ScreenOf(-5, 0), ScreenOf(-3, 0));
  EXPECT_TRUE(Selection().empty());
  Click(ScreenOf(-30, -52), ScreenOf(-20, -42));
  EXPECT_EQ(Selection(), std::vector<int32_t>{99});
  Click(ScreenOf(8, 28), ScreenOf(16, 36));
  int32_t first = kNoPoly;
  for (const sArtworkPoly& poly : *editor->currentGroup) {
    if (poly.polyID == 77 || poly.polyID == 4321) {
      first = poly.polyID;
      break;
    }
  }
  EXPECT_EQ(editor->selectedPoly, first) << "the first in the list, before the sort";
  EXPECT_EQ(Selection(), (std::vector<int32_t>{77, 4321})) << "sorted by layer; the box cleared the old one";

  // Shift: a box even without movement, added to what is selected.
  Keys({340});
  Click(ScreenOf(-20, -50), ScreenOf(-20, -50));
  EXPECT_EQ(Selection(), (std::vector<int32_t>{99, 77, 4321}));
  Keys({});

  // The lamps carry the id 99990: selected as one on the playfield. Their
  // own pictures are not kept once loaded: sizes of our own.
  editor->lampMarks().lampSizes.clear();
  for (int32_t k = 0; k < 8; ++k) editor->lampMarks().lampSizes.push_back({1.8f, 1.8f, 0.0f, 0.0f});
  device->BeginScene(0);
  editortest::Printed([&] { editor->renderPickPass(); });
  device->EndScene();
  cTexture* pick = kernel->m_manTexture->Lookup("rtg_indx_tx");
  ASSERT_NE(pick, nullptr);
  const uint8_t* pixels = pick->Lock(1);
  ASSERT_NE(pixels, nullptr);
  const int32_t width = pick->GetWidth(), height = pick->GetHeight();
  sInputPair lamp{-1, -1};
  for (int32_t y = 0; y < height && lamp.x < 0; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
      if (p[0] == 13 && p[1] == 27 && p[2] == 45) {
        lamp = {(x + 0.5f) / static_cast<float>(width), (y + 0.5f) / static_cast<float>(height)};
        break;
      }
    }
  }
  pick->Unlock();
  ASSERT_GE(lamp.x, 0.0f) << "a lamp mark in the pick target";
  editor->setCurrentGroup("1");
  Click(lamp, lamp);
  EXPECT_EQ(editor->lampMarks().lampBorderMode, 0) << "nothing on a cover";
  editor->setCurrentGroup("0");
  Click(lamp, lamp);
  EXPECT_EQ(editor->lampMarks().lampBorderMode, 1);
  EXPECT_TRUE(Selection().empty());
  EXPECT_EQ(editor->selectedPoly, kNoPoly);
}

TEST_F(ArtworkPick, AShapeChosenInThePanelLandsWhereThePointerLetsGoAndIsSaved) {
  if (!LoadWithEditor()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  kernel->m_controll->SetInputSource(std::make_unique<ScriptedSource>(&script));
  host->updateState = sArtworkUpdateState();
  cXControll* input = kernel->m_controll;
  auto frame = [&] {
    input->Update(1.0 / 60.0);
    device->BeginScene(0);
    editortest::Printed([&] { host->Update(1.0f / 60.0f); });
    device->EndScene();
  };
  editortest::Printed([&] {
    screen->OnMessage("main_button_artwork");
    screen->OnMessage("MSG_panel_PolySelect");
  });
  ASSERT_TRUE(host->active);
  for (int32_t k = 0; k < 60; ++k) frame();  // the editor camera settles

  // The first shape of the grid, owned, chosen.
  host->chosenItem = 0;
  editor->ownedItems[host->GetItemName()] = 1;
  kernel->m_variableTable->Get("polybase")->SetInt(0);
  kernel->m_variableTable->Get("thisDialog")->SetString("gridButton1");
  editortest::Printed([&] { screen->OnMessage("MSG_panel_PlaceMoveNow_pre"); });
  ASSERT_EQ(editor->tool, "moveplacenow_poly");
  const size_t before = editor->currentGroup->size();

  // Pressed on the playfield, dragged, let go.
  script.button = true;
  script.cursor[0] = 0.45f;
  script.cursor[1] = 0.5f;
  frame();
  EXPECT_EQ(editor->tool, "moveplace_poly");
  for (float x : {0.5f, 0.55f, 0.6f}) {
    script.cursor[0] = x;
    frame();
  }
  script.button = false;
  frame();
  EXPECT_EQ(editor->tool, "move_poly");
  const VECTOR3 released = editor->screenToPlane(host->placeHeight, 0.6f, 0.5f);
  const int32_t shape = editor->selectedPoly;
  ASSERT_NE(editor->findPoly(shape), kNoPoly);
  const sArtworkPoly& placed = (*editor->currentGroup)[editor->findPoly(shape)];
  EXPECT_NEAR(placed.position.x, released.x, 0.5f);
  EXPECT_NEAR(placed.position.z, released.z, 0.5f);
  EXPECT_EQ(editor->currentGroup->size(), before) << "the parked choice gone, its copy placed";

  // Closing the editor writes it to the slot; the next editor reads it.
  editortest::Printed([&] { screen->OnMessage("artwork_button_back"); });
  EXPECT_FALSE(host->active);
  editortest::Printed([&] {
    screen->OnMessage("destroy_artwork");
    screen->OnMessage("init_artwork");
  });
  host = dynamic_cast<cArtworkEditorHost*>(screen->artworkEditor);
  ASSERT_NE(host, nullptr);
  bool found = false;
  for (const sArtworkPoly& poly : host->editor()->polyGroups["0"].polys) {
    if (poly.kind == 0 && std::fabs(poly.position.x - released.x) < 0.5f &&
        std::fabs(poly.position.z - released.z) < 0.5f) {
      found = true;
    }
  }
  EXPECT_TRUE(found) << "the shape in the slot file";
}

}  // namespace
