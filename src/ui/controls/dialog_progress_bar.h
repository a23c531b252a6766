// The progress bar: a foreground picture over a background picture, cut
// each frame to the part of the background that the value covers, in one
// of four directions. A first label can show the percentage, a second one
// a free text. The slider uses one as its line.
#pragma once

#include <cstdint>
#include <string>

#include "ui/dialog_proxy.h"

namespace zqv {

class cDialogImage;
class cDialogText;

// Which part of the bar the value shows.
enum PROGRESS_FILL : int32_t {
  PROGRESS_FILL_UP = 0,     // grows downwards from the top edge
  PROGRESS_FILL_DOWN = 1,   // the lower part, shrinking as the value grows
  PROGRESS_FILL_LEFT = 2,   // grows rightwards from the left edge
  PROGRESS_FILL_RIGHT = 3,  // the right part, shrinking as the value grows
};

class cDialogProgressBar : public cDialogProxy<cDialogProgressBar, DIALOG_TYPE_PROGRESSBAR> {
 public:
  cDialogProgressBar();
  explicit cDialogProgressBar(const char* controlName);

  // Takes the pointer, then clips the foreground to the value.
  int32_t Update(float frameTime) override;
  bool SetProperty(const std::string& property, const void* value, int32_t kind) override;

  // Stored as given; the percentage label follows.
  void SetValue(float value);
  float GetValue() const { return value; }
  // The percentage label keeps its text until the next SetValue.
  void SetMaxValue(float value) { maxValue = value; }
  float GetMaxValue() const { return maxValue; }
  void SetPercentVisible(bool value);
  bool IsPercentVisible() const { return percentVisible; }
  void SetFillType(int32_t value) { fillType = value; }
  int32_t GetFillType() const { return fillType; }
  // The free text of the second label.
  void SetLabel(const std::string& utf8);
  void SetImagesScale(float value);

  cDialogImage* GetBackground() const { return background; }
  cDialogImage* GetForeground() const { return foreground; }
  cDialogText* GetLabel() const { return label; }
  cDialogText* GetLabel2() const { return label2; }

  cDialogImage* background = nullptr;  // child "background"
  cDialogImage* foreground = nullptr;  // child "foreground"
  float maxValue = 1.0f;
  float value = 1.0f;
  cDialogText* label = nullptr;   // child "label": the percentage
  cDialogText* label2 = nullptr;  // child "label2": a free text
  bool percentVisible = true;
  int32_t fillType = PROGRESS_FILL_LEFT;

 private:
  void Construct();
  void ShowPercentage();
  // value / max, 0 without a max.
  float Fraction() const;
};

}  // namespace zqv
