#include "ui/controls/dialog_highscore.h"

#include <algorithm>
#include <cstdio>

#include "kernel/kernel.h"
#include "kernel/number_util.h"

namespace zqv {

namespace {

constexpr int32_t kColouredCells = 3;  // rank, name, score

// Texts go only into cells that are labels.
void SetCellText(cDialogBase* cell, const std::string& text) {
  if (cell != nullptr && cell->GetType() == DIALOG_TYPE_TEXT) cell->SetTextUtf8(text);
}

}  // namespace

namespace {

struct sScoreSourcePart : iKernelApplicationPart {
  sDialogScoreSource source;
};

}  // namespace

sDialogScoreSource& DialogScoreSource() { return GetKernel()->GetApplicationPart<sScoreSourcePart>().source; }

std::string cDialogHighscore::FormatScore(int64_t value, int32_t minimumWidth) {
  return FormatNumberGrouped(value, std::clamp(minimumWidth, 0, 255), ",");
}

int32_t cDialogHighscore::Update(float frameTime) {
  const sDialogScoreSource& source = DialogScoreSource();
  const int32_t highlighted = source.lastAdded ? source.lastAdded() : -1;
  const int32_t rows = std::min(GetChildCount(), kMaxRows);
  for (int32_t i = 0; i < rows; ++i) {
    std::string name;
    int64_t score = 0;
    if (!source.entry || !source.entry(i, &name, &score)) {
      name.clear();
      score = 0;
    }
    cDialogBase* row = GetChild(i);
    row->SetVisible(true, true);
    char rank[16];
    std::snprintf(rank, sizeof(rank), "%d.", i + 1);
    SetCellText(row->GetChild(0), rank);
    SetCellText(row->GetChild(1), name);
    SetCellText(row->GetChild(2), FormatScore(score, 1));

    sDialogColor c;
    if (i == highlighted && row->GetChild(1) != nullptr) {
      c = row->GetChild(1)->GetColor();
      c.a = 255.0f;
      const float step = 255.0f * frameTime;
      if (blinkUp) {
        c.b += step;
        if (c.b >= 255.0f) {
          c.b = 255.0f;
          blinkUp = false;
        }
      } else {
        c.b -= step;
        if (c.b <= 0.0f) {
          c.b = 0.0f;
          blinkUp = true;
        }
      }
    } else {
      c = GetWorldColor();
    }
    for (int32_t cell = 0; cell < kColouredCells; ++cell) {
      if (cDialogBase* child = row->GetChild(cell)) child->SetColor(c);
    }
  }
  return 0;
}

}  // namespace zqv
