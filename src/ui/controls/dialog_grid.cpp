#include "ui/controls/dialog_grid.h"

#include <algorithm>
#include <cmath>

#include "ui/dialog_property.h"
#include "ui/dialog_values.h"

namespace zqv {

namespace {

constexpr float kMinScale = 0.01f;
// Bounds the cell counts, so that a zero-sized cell or a scale searched
// down to 0 gives a large count rather than an overflow.
constexpr double kMostCells = 1 << 20;

int32_t CellsAcross(float length, float cell) {
  const double n = cell > 0.0f ? std::floor(static_cast<double>(length) / cell) : kMostCells;
  if (!(n >= 1.0)) return 1;
  return static_cast<int32_t>(std::min(n, kMostCells));
}

}  // namespace

void cDialogGrid::ComputeGrid() {
  float s = 1.0f;
  if (!resize) {
    for (cDialogBase* child : children) child->SetVisible(true, true);
  }
  int32_t visibleCount = 0;
  float cw = 0.0f;
  float ch = 0.0f;
  for (cDialogBase* child : children) {
    if (!child->IsVisible()) continue;
    if (visibleCount++ == 0) {
      child->UpdateDimension(false);
      s = std::max(child->GetWorldScale(), kMinScale);
      const sDialogRect cell = child->GetBaseDimension();
      cw = cell.Width() / s / borderSize;
      ch = cell.Height() / s / borderSize;
    }
  }
  if (!resize) s = 1.0f;
  if (visibleCount == 0) return;

  const int64_t d = std::max(visibleCount, minSize);
  const float W = baseRect.Width();
  const float H = baseRect.Height();
  int64_t cols = CellsAcross(W, cw * s);
  int64_t rows = CellsAcross(H, ch * s);
  float w = 1.0f;
  if (resize) {
    float b = s * 0.25f;
    while (s >= 0.0f && (b > 0.001f || cols * rows < d)) {
      b = std::max(b, 5e-5f);
      cols = CellsAcross(W, cw * s);
      rows = CellsAcross(H, ch * s);
      if (cols * rows == d) break;
      s += cols * rows < d ? -b : b;
      b *= 0.99f;
    }
    // Rows that would stay empty are dropped.
    rows -= (cols * rows - d) / cols;
    w = std::min(H / static_cast<float>(rows) / ch, W / static_cast<float>(cols) / cw);
    if (!std::isfinite(w)) w = 1.0f;  // a child without size
  } else {
    itemCount = static_cast<int32_t>(std::min(d, cols * rows));
  }
  columns = static_cast<int32_t>(cols);
  gridRows = static_cast<int32_t>(rows);
  if (resize) itemCount = static_cast<int32_t>(d);
  if (rows == 1 && itemCount < columns) columns = itemCount;
  if (cols == 1 && itemCount < gridRows) gridRows = itemCount;
  if (w < kMinScale) {
    columns = itemCount;
    gridRows = 1;
    w = kMinScale;
  }
  cellScale = w;
}

void cDialogGrid::UpdateLayout() {
  ComputeGrid();
  if (columns < 1 || gridRows < 1) return;
  if (!resize) {
    for (int32_t k = 0; k < GetChildCount(); ++k) children[k]->SetVisible(k < itemCount, true);
  }
  int32_t n = 0;
  for (cDialogBase* child : children) n += child->IsVisible() ? 1 : 0;

  const float declaredWidth = dimension.right - dimension.left;
  const float declaredHeight = dimension.bottom - dimension.top;
  const float laidWidth = baseRect.Width();
  const float laidHeight = baseRect.Height();
  const float columnStep = declaredWidth / static_cast<float>(columns);
  const float rowStep = declaredHeight / static_cast<float>(gridRows);
  float cellWidth = 0.0f;  // in declared units
  float cellHeight = 0.0f;
  int32_t c = 0;
  int32_t r = 0;
  bool first = true;
  for (cDialogBase* child : children) {
    if (!child->IsVisible()) continue;
    if (first) {
      first = false;
      child->SetScale(cellScale);
      child->UpdateDimension(false);
      const sDialogRect cell = child->GetBaseDimension();
      cellWidth = laidWidth != 0.0f ? cell.Width() * declaredWidth / laidWidth / borderSize : 0.0f;
      cellHeight = laidHeight != 0.0f ? cell.Height() * declaredHeight / laidHeight / borderSize : 0.0f;
    }
    const int32_t inRow = std::min(n - r * columns, columns);
    const float fc = static_cast<float>(c) + 0.5f;
    const float fr = static_cast<float>(r) + 0.5f;
    float x = 0.0f;
    if ((sortAlign & DIALOG_ALIGN_HCENTER) != 0) {
      // "CENTER" spreads a short last row over the whole width.
      const float step =
          (sortAlign & DIALOG_ALIGN_CENTER) != 0 ? declaredWidth / static_cast<float>(inRow) : columnStep;
      x = fc * step;
    } else if ((sortAlign & DIALOG_ALIGN_LEFT) != 0) {
      x = fc * cellWidth;
    } else if ((sortAlign & DIALOG_ALIGN_RIGHT) != 0) {
      x = fc * cellWidth + declaredWidth - static_cast<float>(inRow) * cellWidth;
    }
    float y = 0.0f;
    if ((sortAlign & DIALOG_ALIGN_VCENTER) != 0) {
      y = fr * rowStep;
    } else if ((sortAlign & DIALOG_ALIGN_TOP) != 0) {
      y = fr * cellHeight;
    } else if ((sortAlign & DIALOG_ALIGN_BOTTOM) != 0) {
      y = (static_cast<float>(gridRows - r) - 0.5f) * cellHeight;
    }
    child->SetDimension(x, y, 0.0f, 0.0f);
    child->SetScale(cellScale);
    if (++c >= columns) {
      c = 0;
      ++r;
    }
  }
  SetClip(baseRect);
}

int32_t cDialogGrid::Update(float frameTime) {
  (void)frameTime;
  return 0;
}

bool cDialogGrid::SetProperty(const std::string& property, const void* value, int32_t kind) {
  if (property == "minSize" && kind == DIALOG_PROPERTY_NUMBER && value != nullptr) {
    minSize = static_cast<int32_t>(*static_cast<const float*>(value));
    MarkDirty();
    return true;
  }
  if (property == "sortAlign" && kind == DIALOG_PROPERTY_TEXT) {
    sortAlign = ParseAlignFlags(PropertyText(value));
    MarkDirty();
    return true;
  }
  return false;
}

}  // namespace zqv
