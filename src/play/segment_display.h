// One window of a segment score box: a text drawn with a font into a render
// target of its own, whose colour texture the box's meshes show. Redrawn
// only when the text (or the font) changes. Main thread only.
#pragma once

#include <string>

namespace zqv {

class cFont;
class cRenderTarget;
class cTexture;

class c7Segment {
 public:
  explicit c7Segment(const std::string& fontName);
  ~c7Segment();
  c7Segment(const c7Segment&) = delete;
  c7Segment& operator=(const c7Segment&) = delete;

  // The colour the target is cleared with; no redraw.
  void SetBackground(float r, float g, float b);
  // Another font forgets the stored text, so the next draw renders.
  void SetFont(const std::string& fontName);
  // Renders the text unless it is empty, there is no font, or it is the
  // stored text and force is false. The target is made again when the
  // length changes.
  void Draw(const std::string& text, bool force);
  // The target's colour texture; null before the first draw.
  cTexture* GetTexture() const;
  // Draws the stored text again.
  void Redraw();

  void SetAlpha(float value) {
    if (value != alpha) alpha = value;
  }
  float GetAlpha() const { return alpha; }
  const float* GetBackground() const { return background; }
  const std::string& GetText() const { return text; }
  cRenderTarget* GetTarget() const { return target; }
  cFont* GetFont() const { return font; }

 private:
  std::string text;
  cRenderTarget* target = nullptr;  // owned through the render-target manager
  cFont* font = nullptr;            // not owned
  float alpha = 1.0f;
  float background[3] = {0.0f, 0.0f, 0.0f};
};

}  // namespace zqv
