// The grid over children of 100 x 100 pixels in a 1024 x 768 view: the
// counts the cell search plans, the children it hides, and where the sort
// alignment puts them.
#include "ui/controls/dialog_grid.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/controls/dialog_image.h"
#include "ui/dialog_property.h"
#include "widget_fixture.h"

namespace zqv {
namespace {

class DialogGrid : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    MakeTexture("cell", 100, 100);
  }
  // A grid of width x height pixels at the top-left with the children.
  cDialogGrid* Make(float width, float height, int32_t children, bool resize) {
    auto* grid = AddTo<cDialogGrid>(m_root, "grid");
    grid->SetDimension(0.0f, 0.0f, width * kPx, height * kPy);
    grid->resize = resize;
    for (int32_t i = 0; i < children; ++i) {
      auto* cell = AddTo<cDialogImage>(grid, nullptr, false);
      cell->SetTexture("cell");
      cell->SetTextureDimension("cell", 1.0f);
      cell->SetAlign(0x30);
    }
    return grid;
  }
};

TEST_F(DialogGrid, TheCellSearchPlansRowsAndColumns) {
  struct sCase {
    const char* what;
    float width, height;
    int32_t children;
    bool resize;
    int32_t minSize;
    int32_t columns, rows, items;
    float scale;
  };
  const sCase cases[] = {
      {"ten in room for three, kept in size", 300, 100, 10, false, 0, 3, 1, 3, 1.0f},
      {"planned for minSize 12 with 5 children", 300, 100, 5, true, 12, 6, 2, 12, 0.5f},
      {"one row with fewer items than columns", 300, 100, 2, false, 0, 2, 1, 2, 1.0f},
      {"a scale below 0.01: one row at 0.01", 300, 100, 1, true, 100000, 100000, 1, 100000, 0.01f},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    cDialogGrid* grid = Make(c.width, c.height, c.children, c.resize);
    const float minSize = static_cast<float>(c.minSize);
    EXPECT_TRUE(grid->SetProperty("minSize", &minSize, DIALOG_PROPERTY_NUMBER));
    Frame();
    EXPECT_EQ(grid->columns, c.columns);
    EXPECT_EQ(grid->gridRows, c.rows);
    EXPECT_EQ(grid->itemCount, c.items);
    EXPECT_NEAR(grid->cellScale, c.scale, 1e-4f);
    if (!c.resize) {
      for (int32_t k = 0; k < c.children; ++k) EXPECT_EQ(grid->GetChild(k)->IsVisible(), k < c.items) << k;
    }
    ExpectRect(grid->GetOwnClip(), grid->GetBaseRect(), "clipped to its rectangle");
    m_root->RemoveChild(grid);
    delete grid;
  }
}

TEST_F(DialogGrid, CenterSpreadsAShortLastRow) {
  cDialogGrid* grid = Make(300, 200, 5, false);
  const float width = 300 * kPx;
  EXPECT_TRUE(grid->SetProperty("sortAlign", "HCENTER|VCENTER|CENTER", DIALOG_PROPERTY_TEXT));
  Frame();
  ASSERT_EQ(grid->columns, 3);
  ASSERT_EQ(grid->gridRows, 2);
  EXPECT_NEAR(grid->GetChild(1)->GetDimensionRect().left, width / 2.0f, 1e-5f) << "a full row keeps its steps";
  EXPECT_NEAR(grid->GetChild(3)->GetDimensionRect().left, width / 4.0f, 1e-5f);
  EXPECT_NEAR(grid->GetChild(4)->GetDimensionRect().left, width * 3.0f / 4.0f, 1e-5f);
  EXPECT_NEAR(grid->GetChild(4)->GetDimensionRect().top, 150 * kPy, 1e-5f);

  EXPECT_TRUE(grid->SetProperty("sortAlign", "HCENTER|VCENTER", DIALOG_PROPERTY_TEXT));
  Frame();
  EXPECT_NEAR(grid->GetChild(3)->GetDimensionRect().left, width / 6.0f, 1e-5f) << "the column step of full rows";
  EXPECT_NEAR(grid->GetChild(4)->GetDimensionRect().left, width / 2.0f, 1e-5f);

  EXPECT_TRUE(grid->SetProperty("sortAlign", "LEFT|TOP", DIALOG_PROPERTY_TEXT));
  Frame();
  EXPECT_NEAR(grid->GetChild(4)->GetDimensionRect().left, 150 * kPx, 1e-5f) << "cells of the child's size";
  EXPECT_NEAR(grid->GetChild(4)->GetDimensionRect().top, 150 * kPy, 1e-5f);
  EXPECT_FALSE(grid->SetProperty("columns", "2", DIALOG_PROPERTY_TEXT));
}

TEST_F(DialogGrid, WithoutVisibleChildrenTheCountsStay) {
  cDialogGrid* grid = Make(300, 100, 2, true);
  Frame();
  ASSERT_EQ(grid->columns, 2);
  for (cDialogBase* child : grid->GetChildren()) child->SetVisible(false, false);
  grid->MarkDirty();
  Frame();
  EXPECT_EQ(grid->columns, 2);
  EXPECT_EQ(grid->itemCount, 2);
}

}  // namespace
}  // namespace zqv
