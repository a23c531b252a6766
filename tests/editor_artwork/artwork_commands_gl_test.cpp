// The artwork editor's commands through the play screen on the "artwork"
// table (Mesa under Xvfb): a free rainbow chosen from the grid.
#include <GL/glew.h>  // first: before anything brings in gl.h
#include <gtest/gtest.h>

#include <filesystem>

#include "artwork_gl_fixture.h"
#include "gfx/texture_manager.h"
#include "model/mesh.h"
#include "model/object_entry.h"
#include "model/object_manager.h"

using namespace zqv;

namespace {

using artworktest::ArtworkTable;
using artworktest::ReadTexture;

TEST_F(ArtworkTable, AFreeRainbowFromTheGridRepaintsThePlayfieldAndIsSaved) {
  if (!LoadWithEditor()) GTEST_SKIP() << "no display for GLFW (run under xvfb-run)";
  cMesh* playfield = kernel->m_manObject->Lookup("artwork")->GetMesh("playfield");
  ASSERT_NE(playfield, nullptr);
  const std::vector<uint8_t> before = ReadTexture(playfield->GetTexture(0));

  editortest::Printed([&] {
    screen->OnMessage("main_button_artwork");
    screen->OnMessage("MSG_panel_Rainbow_poly");
    screen->OnMessage("DIALOG 2 select_menu gridButton2 0");
  });
  ASSERT_TRUE(host->active);
  EXPECT_EQ(editor->editMode, "editRainbow");
  const std::vector<uint8_t> after = ReadTexture(playfield->GetTexture(0));
  EXPECT_NE(before, after) << "the second rainbow on the playfield";

  editortest::Printed([&] { screen->OnMessage("artwork_button_back"); });
  EXPECT_TRUE(std::filesystem::exists(folder->root + "/artwork_userid_a_editorpoly.dat"));

  editortest::Printed([&] {
    screen->OnMessage("destroy_artwork");
    screen->OnMessage("init_artwork");
  });
  host = dynamic_cast<cArtworkEditorHost*>(screen->artworkEditor);
  ASSERT_NE(host, nullptr);
  editor = host->editor();
  int32_t rainbow = -1;
  for (const sArtworkPoly& poly : editor->polyGroups["0"].polys) {
    if (poly.kind == 4) rainbow = poly.name;
  }
  EXPECT_EQ(rainbow, 1) << "loaded again";
  EXPECT_EQ(ReadTexture(playfield->GetTexture(0)), after);
}

}  // namespace
