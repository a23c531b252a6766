// What the widget tests share: the dialog fixture with an input component
// fed by hand, a sprite manager whose queued quads are read back without
// drawing, pictures made in memory, and a log of the script events and
// control messages the controls produce.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "draw2d/atlas_map.h"
#include "draw2d/draw2d_test_support.h"
#include "draw2d/font.h"
#include "draw2d/font_manager.h"
#include "draw2d/sprite.h"
#include "draw2d/sprite_manager.h"
#include "fs/mem_file.h"
#include "gfx/texture.h"
#include "kernel/controll.h"
#include "kernel/platform_helpers.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "support/held_keys.h"
#include "support/wav_bytes.h"
#include "ui/dialog_frame.h"
#include "ui/dialog_script.h"
#include "ui/input/dialog_navigation.h"
#include "ui/input/dialog_pointer.h"

namespace zqv {

// A window system with nothing in it but a mouse moved by hand: touches
// are fed with SetTouch, the mouse (pointer 0) through the fields.
using cQuietSource = cHeldKeys;
// Keys listed in *keys count as held.
inline std::unique_ptr<cQuietSource> MakeQuietSource(std::vector<int32_t>* keys = nullptr) {
  return std::make_unique<cHeldKeys>(keys, 1024, 768);
}

// A script that notes "control.event" in a shared list when it runs.
class cNoteScript : public cDialogScript {
 public:
  cNoteScript(std::string note, std::vector<std::string>* notes) : m_note(std::move(note)), m_notes(notes) {}
  ArithmeticExpressionNode& Execute(ArithmeticExpressionNode& result) override {
    m_notes->push_back(m_note);
    result.SetEmpty();
    return result;
  }

 private:
  std::string m_note;
  std::vector<std::string>* m_notes;
};

// One pixel of the fixture's 1024 x 768 view, across and down.
inline constexpr float kPx = 1.0f / 1024;
inline constexpr float kPy = 1.0f / 768;

// One queued quad in screen units, as the sprite manager holds it.
struct sQueuedQuad {
  sDialogRect rect;                                                // bounds
  uint32_t colour = 0;                                             // 0xAABBGGRR of the first corner
  float uLeft = 0.0f, vTop = 0.0f, uRight = 0.0f, vBottom = 0.0f;  // of the top-left and bottom-right corners
  const GFXSpriteVertexBuffer* corners = nullptr;
  cSprite* sprite = nullptr;
};

class WidgetFixture : public DialogFixture {
 protected:
  using Lines = std::vector<std::string>;

  void SetUp() override {
    DialogFixture::SetUp();
    m_kernel->m_controll = new cXControll(m_kernel);
    auto source = MakeQuietSource(&m_keys);
    m_mouse = source.get();
    m_kernel->m_controll->SetInputSource(std::move(source));
    m_kernel->m_manSprite = new cManSprite(m_kernel);
    ReleaseAllDialogPointers();
    m_root = MakeRoot();
    m_root->flushHook = [this] {
      auto& queue = DialogMessageQueue();
      while (!queue.empty()) {
        m_messages.push_back(queue.front());
        queue.pop_front();
      }
    };
  }

  void TearDown() override {
    DeleteTopLevelDialogs();
    ReleaseAllDialogPointers();
    PostUpdateCallbacks().clear();
    SelectableControls().clear();
    KeyFocusOwner() = nullptr;
    PressedControl() = nullptr;
    SliderEditMode() = false;
    NavigationRepeat() = sNavigationRepeat{};
    GlobalDialogScripts().clear();
    delete m_kernel->m_manSprite;
    m_kernel->m_manSprite = nullptr;
    if (m_sound != nullptr) {
      m_click = cHandle<cSFX>();
      m_kernel->m_manSound = nullptr;
      delete m_sound;
      m_sound = nullptr;
    }
    delete m_kernel->m_manFont;
    m_kernel->m_manFont = nullptr;
    delete m_kernel->m_manAtlasMap;
    m_kernel->m_manAtlasMap = nullptr;
    delete m_kernel->m_controll;
    m_kernel->m_controll = nullptr;
    for (const std::string& name : m_files) cFileMan_MemData::Unregister(name);
    DialogFixture::TearDown();
  }

  // A registered texture from a 32-bit TGA memory file; rgba holds the
  // pixels row by row from the top (white when short).
  cTexture* MakeTexture(const std::string& name, int32_t width, int32_t height, const std::vector<uint8_t>& rgba = {}) {
    AddFile("ui/" + name + ".tga", test2d::MakeTGA(width, height, rgba));
    return m_kernel->m_manTexture->Get("ui/", name, 0, MANAGER_STATIC, false);
  }

  // An atlas "ui/<name>.xml" over a texture of the given pixels, authored
  // for a reference screen; items are (name, x, y, w, h).
  struct sItem {
    std::string name;
    int32_t x, y, width, height;
  };
  cAtlasMap* MakeAtlas(const std::string& name, const std::string& textureName, int32_t texWidth, int32_t texHeight,
                       const std::vector<sItem>& items, const std::vector<uint8_t>& rgba = {},
                       const std::string& reference = "width=\"1024\" height=\"768\"") {
    MakeTexture(textureName, texWidth, texHeight, rgba);
    std::string xml =
        "<root version=\"4\" linearFilterFix=\"false\"><texture id=\"" + textureName + "\" " + reference + "/><items>";
    for (const sItem& item : items) {
      xml += "<item name=\"" + item.name + "\" x=\"" + std::to_string(item.x) + "\" y=\"" + std::to_string(item.y) +
             "\" width=\"" + std::to_string(item.width) + "\" height=\"" + std::to_string(item.height) + "\"/>";
    }
    xml += "</items></root>";
    AddFile("ui/" + name + ".xml", std::vector<uint8_t>(xml.begin(), xml.end()));
    if (m_kernel->m_manAtlasMap == nullptr) m_kernel->m_manAtlasMap = new cManAtlasMap();
    GetDialogFrameworkSettings().useAtlas = true;
    return m_kernel->m_manAtlasMap->Load("ui/", name, 0);
  }

  // A bitmap font "ui/<name>.fnt" of fixed glyph metrics whose page texels
  // are pixels of the 1024 x 768 view: at scale 1 every printable character
  // is 8 x 16 pixels and advances 10 (the blank 0 wide), lines are 20
  // pixels apart with no gap. It is registered with a font manager made on
  // first use.
  cFont* MakeFont(const std::string& name) {
    std::string xml =
        "<font><common lineHeight=\"20\" base=\"16\" scaleW=\"1024\" scaleH=\"768\"/><pages><page id=\"0\" "
        "file=\"" +
        name + "_page.tga\"/></pages><chars>";
    auto glyph = [&](int32_t code, int32_t width) {
      xml += "<char id=\"" + std::to_string(code) + "\" x=\"0\" y=\"0\" width=\"" + std::to_string(width) +
             "\" height=\"16\" xoffset=\"0\" yoffset=\"0\" xadvance=\"10\" page=\"0\"/>";
    };
    for (int32_t code = 32; code < 127; ++code) glyph(code, code == ' ' ? 0 : 8);
    glyph(0xFFFD, 8);
    xml += "</chars></font>";
    AddFile("ui/" + name + "_page.tga", test2d::MakeTGA(8, 8));
    AddFile("ui/" + name + ".fnt", std::vector<uint8_t>(xml.begin(), xml.end()));
    if (m_kernel->m_manFont == nullptr) m_kernel->m_manFont = new cManFont();
    return m_kernel->m_manFont->CreateFont("ui/", name);
  }

  // A silent "click" effect on a sound manager without output, so that the
  // controls' click can be seen.
  void EnableClickSound() {
    setenv("ALSOFT_DRIVERS", "null", 0);
    sSoundDevice device;
    device.kind = sSoundDevice::LOOPBACK;
    m_sound = new cManSound(device);
    m_kernel->m_manSound = m_sound;
    AddFile("sfx/click.wav", soundtest::SilenceWav(22050));
    m_click = m_sound->LoadSFX("click", "sfx/click");
  }
  // Whether the click played since the last call (it is stopped again).
  bool ClickPlayed() {
    cHandle<cSoundSource> playing = m_sound->FindSourcePlaying(m_click);
    if (playing.Get() == nullptr) return false;
    playing->Stop();
    return true;
  }

  void AddFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    cFileMan_MemData::RegisterCopy(name, bytes);
    m_files.push_back(name);
  }

  // Scripts that note each event as "control.event".
  void NoteEvents(cDialogBase* control, const std::vector<std::string>& events) {
    for (const std::string& event : events) {
      control->AddEvent(event, new cNoteScript(std::string(control->GetName()) + "." + event, &m_notes));
    }
  }

  // One frame: the input takes the fed touches, the queued quads of the
  // last frame go, then the dialogs update.
  void Frame(float frameTime = 1.0f / 60.0f) {
    m_kernel->m_controll->Update(frameTime);
    ClearQueued();
    m_root->UpdateFrame(frameTime);
  }
  // Keys by the window system's codes, held from the next frame on.
  void HoldKey(int32_t key) { m_keys.push_back(key); }
  void LetGoKey(int32_t key) { m_keys.erase(std::remove(m_keys.begin(), m_keys.end(), key), m_keys.end()); }
  // Pointer 0 is the mouse; the others are touches.
  void Touch(int32_t slot, float x, float y) {
    if (slot != 0) {
      m_kernel->m_controll->SetTouch(slot, x, y);
      return;
    }
    m_mouse->mouseDown = true;
    m_mouse->cursorX = x * 1024.0;
    m_mouse->cursorY = y * 768.0;
  }
  void Lift(int32_t slot) {
    if (slot != 0) {
      m_kernel->m_controll->ReleaseTouch(slot);
      return;
    }
    m_mouse->mouseDown = false;
  }
  // A press, a held frame and a release at one point.
  void Click(float x, float y, int32_t slot = 0) {
    Touch(slot, x, y);
    Frame();
    Frame();
    Lift(slot);
    Frame();
  }
  // The quads queued so far go (they hold references on their textures).
  void ClearQueued() {
    for (cSprite* sprite : m_kernel->m_manSprite->GetSprites()) sprite->Reset();
  }

  Lines TakeNotes() {
    Lines taken;
    taken.swap(m_notes);
    return taken;
  }
  Lines TakeMessages() {
    Lines taken;
    taken.swap(m_messages);
    return taken;
  }

  // Every quad queued so far, in sprite order, then queue order.
  std::vector<sQueuedQuad> Quads() const {
    std::vector<sQueuedQuad> quads;
    for (cSprite* sprite : m_kernel->m_manSprite->GetSprites()) {
      const GFXSpriteVertexBuffer* v = sprite->GetVertices();
      for (int32_t at = 0; at + 4 <= sprite->GetVertexCount(); at += 4) {
        sQueuedQuad quad;
        float minX = v[at].x, maxX = v[at].x, minY = v[at].y, maxY = v[at].y;
        for (int32_t i = 1; i < 4; ++i) {
          minX = std::min(minX, v[at + i].x);
          maxX = std::max(maxX, v[at + i].x);
          minY = std::min(minY, v[at + i].y);
          maxY = std::max(maxY, v[at + i].y);
        }
        quad.rect = sDialogRect{(minX + 1.0f) / 2.0f, (1.0f - maxY) / 2.0f, (maxX + 1.0f) / 2.0f, (1.0f - minY) / 2.0f};
        auto byte = [](float c) { return static_cast<uint32_t>(c * 255.0f + 0.5f); };
        quad.colour = byte(v[at].r) | byte(v[at].g) << 8 | byte(v[at].b) << 16 | byte(v[at].a) << 24;
        // Corners are stored top-left, bottom-left, top-right, bottom-right.
        quad.uLeft = v[at].u;
        quad.vTop = v[at].v;
        quad.uRight = v[at + 3].u;
        quad.vBottom = v[at + 3].v;
        quad.corners = v + at;
        quad.sprite = sprite;
        quads.push_back(quad);
      }
    }
    return quads;
  }

  cDialog* m_root = nullptr;
  cQuietSource* m_mouse = nullptr;
  std::vector<int32_t> m_keys;  // held keys
  cManSound* m_sound = nullptr;
  cHandle<cSFX> m_click;
  Lines m_notes;
  Lines m_messages;
  std::vector<std::string> m_files;
};

}  // namespace zqv
