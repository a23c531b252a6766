// The sprite command against recording font, sprite and score layers: text
// with its colour and alignment words, high-score lines, textures in their
// three modes, and the commands that run when a touch lands on them.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gfx/render_device.h"
#include "gfx/texture_manager.h"
#include "kernel/controll.h"
#include "script_test_support.h"

using namespace zqv;
using namespace zqv::scripttest;

namespace {

class RecordingSprites : public iScriptSprites {
 public:
  struct Text {
    std::string font;
    float scale, x, y;
    std::string text;
    uint32_t flags, colour;
  };
  struct Quad {
    std::string mode;  // "full", "point" or "rect"
    float a, b, c, d;  // x, y (and right, bottom of a rectangle)
    uint32_t flags;
    float scale;
    cTexture* texture;
    bool alpha;
  };

  bool DrawText(const std::string& font, float scale, float x, float y, const std::string& text, uint32_t flags,
                uint32_t colour, sScriptRect* drawn) override {
    if (fonts.count(font) == 0) return false;
    texts.push_back({font, scale, x, y, text, flags, colour});
    *drawn = sScriptRect{x, y, x + 0.2f, y + 0.1f};
    return true;
  }
  bool AddFullscreenQuad(cTexture* texture, bool alpha, sScriptRect* bounds) override {
    quads.push_back({"full", 0, 0, 0, 0, 0, 0, texture, alpha});
    *bounds = sScriptRect{0, 0, 1, 1};
    return true;
  }
  bool AddTextureQuad(float x, float y, uint32_t flags, float scale, uint32_t, cTexture* texture, bool alpha,
                      sScriptRect* bounds) override {
    quads.push_back({"point", x, y, 0, 0, flags, scale, texture, alpha});
    *bounds = sScriptRect{x, y, x + 0.1f, y + 0.1f};
    return true;
  }
  bool AddQuad(float left, float top, float right, float bottom, uint32_t, cTexture* texture, bool alpha,
               sScriptRect* bounds) override {
    quads.push_back({"rect", left, top, right, bottom, 0, 0, texture, alpha});
    *bounds = sScriptRect{left, top, right, bottom};
    return true;
  }

  std::set<std::string> fonts{"big"};
  std::vector<Text> texts;
  std::vector<Quad> quads;
};

// A window system with nothing in it: touches come from the test alone.
class NoWindows : public iInputSource {
 public:
  bool FindFocusedWindow() override { return false; }
  bool IsJoystickPresent(int32_t) override { return false; }
  std::string GetJoystickName(int32_t) override { return {}; }
  const unsigned char* GetJoystickButtons(int32_t, int32_t* count) override {
    *count = 0;
    return nullptr;
  }
  const float* GetJoystickAxes(int32_t, int32_t* count) override {
    *count = 0;
    return nullptr;
  }
  bool IsKeyPressed(int32_t) override { return false; }
  bool IsMouseButtonPressed(int32_t) override { return false; }
  void GetWindowSize(int32_t* width, int32_t* height) override { *width = *height = 100; }
  void GetCursorPos(double* x, double* y) override { *x = *y = 0; }
  void SetCursorPos(double, double) override {}
  void ShowCursor(bool) override {}
};

class SpriteCommands : public ScriptFixture {
 protected:
  SpriteCommands() {
    kernel->m_d3d = new cXD3D(kernel);
    kernel->m_d3d->OnTargetBound(1920, 1080);
    kernel->m_manTexture = new cManTexture();
    kernel->m_controll = new cXControll(kernel);
    kernel->m_controll->SetInputSource(std::make_unique<NoWindows>());
    texture = kernel->m_manTexture->Create("tex", 1, 4, 4, MANAGER_STATIC);
    GetScriptServices().sprites = &sprites;
    GetScriptServices().scores = &scores;
    Load("");
  }
  ~SpriteCommands() override {
    script.reset();
    delete kernel->m_controll;
    kernel->m_controll = nullptr;
    delete kernel->m_manTexture;
    kernel->m_manTexture = nullptr;
    delete kernel->m_d3d;
    kernel->m_d3d = nullptr;
  }

  void Sprite(const std::string& body) { RunWithPair("<do type=\"sprite\">" + body + "</do>", nullptr, nullptr); }
  // A touch that begins now; frames later it is held.
  void Touch(float x, float y, int32_t frames = 1) {
    kernel->m_controll->QueueTouchBegan(x, y);
    for (int32_t i = 0; i < frames; ++i) kernel->m_controll->Update(0.016);
  }

  RecordingSprites sprites;
  RecordingScores scores;
  cTexture* texture = nullptr;
};

TEST_F(SpriteCommands, FontColourAndAlignment) {
  struct Case {
    const char* attributes;
    uint32_t colour;
    uint32_t flags;
  };
  const Case cases[] = {
      {"color=\"0xFF112233\"", 0xFF332211u, 0x5},
      {"color=\"FF112233\"", 0xFFFFFFFFu, 0x5},
      {"color=\"0x80FF0000\" align=\"HCENTER|VCENTER\"", 0x800000FFu, 0x30},
      {"align=\"middle\"", 0xFFFFFFFFu, 0x0},
      {"align=\"RIGHT BUTTON SAMEW FORCEBIG\"", 0xFFFFFFFFu, 0x14A},
      {"align=\"LEFT,TOP,FORCESMALL\"", 0xFFFFFFFFu, 0x5 | iScriptSprites::kTextLowerCase},
  };
  for (const Case& c : cases) {
    sprites.texts.clear();
    Sprite(std::string("<font name=\"big\" string=\"Hi\" x=\"0.5\" y=\"0.25\" scale=\"2\" ") + c.attributes + "/>");
    ASSERT_EQ(sprites.texts.size(), 1u) << c.attributes;
    EXPECT_EQ(sprites.texts[0].colour, c.colour) << c.attributes;
    EXPECT_EQ(sprites.texts[0].flags, c.flags) << c.attributes;
    EXPECT_FLOAT_EQ(sprites.texts[0].scale, 2.0f);
    EXPECT_EQ(sprites.texts[0].text, "Hi");
  }
  sprites.texts.clear();
  Sprite(
      "<font name=\"big\" string=\"a\" x=\"0.5\" y=\"0.25\"/>"
      "<font name=\"big\" string=\"b\" x=\"left\" y=\"0.25\" scale=\"1\"/>"
      "<font name=\"small\" string=\"c\" x=\"0\" y=\"0\" scale=\"1\"/>"
      "<font string=\"d\" x=\"0\" y=\"0\" scale=\"1\"/>"
      "<font name=\"big\" x=\"0\" y=\"0\" scale=\"1\"/>");
  EXPECT_TRUE(sprites.texts.empty()) << "no scale, a bad x, an unknown font, no font and no text draw nothing";
}

TEST_F(SpriteCommands, HighScoreLines) {
  scores.board = {{"", -1}, {"ZED", 1234567}};
  struct Case {
    const char* line;
    const char* text;  // null: nothing drawn
  };
  const Case cases[] = {{"score_0", "0"},     {"name_0", "ABC"},  {"name_1", "ZED"}, {"score_1", "1234567"},
                        {"score_5", nullptr}, {"name_", nullptr}, {"rank", nullptr}};
  for (const Case& c : cases) {
    sprites.texts.clear();
    Sprite(std::string("<font name=\"big\" highscore=\"") + c.line + "\" x=\"0\" y=\"0\" scale=\"1\"/>");
    if (c.text == nullptr) {
      EXPECT_TRUE(sprites.texts.empty()) << c.line;
    } else {
      ASSERT_EQ(sprites.texts.size(), 1u) << c.line;
      EXPECT_EQ(sprites.texts[0].text, c.text) << c.line;
    }
  }
}

TEST_F(SpriteCommands, TexturesInTheirThreeModes) {
  Sprite(
      "<draw name=\"tex\"/>"
      "<draw name=\"tex\" x=\"0.5\" y=\"0.5\" align=\"HCENTER|FORCEBIG\"/>"
      "<draw name=\"tex\" x=\"0.5\" y=\"0.5\" alpha=\"true\"/>"
      "<draw name=\"tex\" x=\"0.1\" y=\"0.2\" w=\"0.3\" h=\"0.4\"/>"
      "<draw name=\"tex\" x=\"0.1\" y=\"0.2\" w=\"0.3\"/>"
      "<draw name=\"tex\" x=\"0.1\" y=\"0.2\" w=\"wide\" h=\"0.4\"/>"
      "<draw name=\"tex\" x=\"a\" y=\"0.2\"/>"
      "<draw name=\"none\"/>");
  ASSERT_EQ(sprites.quads.size(), 5u) << "bad numbers and an unknown texture draw nothing";
  EXPECT_EQ(sprites.quads[0].mode, "full");
  EXPECT_EQ(sprites.quads[0].texture, texture);
  EXPECT_EQ(sprites.quads[1].mode, "point");
  EXPECT_FLOAT_EQ(sprites.quads[1].scale, 2.0f) << "1920 x 1080 is twice 960";
  EXPECT_EQ(sprites.quads[1].flags, 0x20u) << "drawing knows only the placement words";
  EXPECT_FALSE(sprites.quads[1].alpha);
  EXPECT_EQ(sprites.quads[2].flags, 0x5u);
  EXPECT_TRUE(sprites.quads[2].alpha);
  EXPECT_EQ(sprites.quads[3].mode, "rect");
  EXPECT_FLOAT_EQ(sprites.quads[3].c, 0.3f);
  EXPECT_FLOAT_EQ(sprites.quads[3].d, 0.4f);
  EXPECT_EQ(sprites.quads[4].mode, "point") << "w without h is the point mode";
}

TEST_F(SpriteCommands, TouchesRunTheChildren) {
  const std::string font = "<font name=\"big\" string=\"Play\" x=\"0.4\" y=\"0.4\" scale=\"1\"><on>" + Add("font") +
                           "</on>" + Add("never") + "</font>";
  const std::string draw = "<draw name=\"tex\" x=\"0.1\" y=\"0.2\" w=\"0.3\" h=\"0.4\">" + Add("draw") + "</draw>";
  Sprite(font + draw);
  EXPECT_EQ(Int("font") + Int("draw"), 0) << "no touch";

  Touch(0.5f, 0.45f);  // inside the text's rectangle
  Sprite(font + draw);
  EXPECT_EQ(Int("font"), 1) << "the first child's children run";
  EXPECT_EQ(Int("never"), 0);
  EXPECT_EQ(Int("draw"), 0);

  Touch(0.2f, 0.3f);  // inside the picture, just begun
  Sprite(draw);
  EXPECT_EQ(Int("draw"), 1);
  kernel->m_controll->Update(0.016);  // now both touches are held
  Sprite(font + draw);
  EXPECT_EQ(Int("draw"), 1) << "a held touch does not press a picture";
  EXPECT_EQ(Int("font"), 2) << "but text answers any touch";
}

}  // namespace
