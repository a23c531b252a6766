// cXDebug's overlay steps and the console, defined here because they draw
// with fonts and sprites (the kernel links neither).
#include "draw2d/debug_overlay.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <string>

#include "draw2d/console.h"
#include "draw2d/font.h"
#include "draw2d/font_manager.h"
#include "draw2d/sprite_manager.h"
#include "fs/language.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/text_util.h"
#include "kernel/thread.h"
#include "kernel/variable.h"
#include "kernel/variable_table.h"
#include "kernel/window.h"

namespace zqv {

namespace {

enum : int32_t {
  KEY_ENTER = 257,
  KEY_BACKSPACE = 259,
  KEY_F1 = 290,
  KEY_F2 = 291,
  KEY_F3 = 292,
  KEY_F4 = 293,
  KEY_F5 = 294,
  KEY_F6 = 295,
  KEY_F7 = 296,
  KEY_F10 = 299,
  KEY_PAD7 = 327,
  KEY_PAD8 = 328,
  KEY_PAD9 = 329,
  KEY_LEFT_ALT = 342,
};
constexpr int32_t kPages = 6;
constexpr size_t kMemoryLines = 26;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kConsoleGreen = 0xFF00FF00u;
constexpr float kShadow = 0.001f;

bool WentDown(cXControll* input, int32_t key) { return (input->GetKeyState(key) & 0x2) != 0; }
bool Held(cXControll* input, int32_t key) { return (input->GetKeyState(key) & 0x1) != 0; }

cFont* OverlayFont(cXKernel* kernel) {
  cManFont* fonts = kernel->m_manFont;
  if (fonts == nullptr) return nullptr;
  cFont* font = fonts->Search("qx_font");
  return font != nullptr ? font : fonts->GetFirstFont();
}

// A black shadow one thousandth to the lower right, then the text.
void DrawWithShadow(cFont* font, float x, float y, uint32_t flags, uint32_t colour, const std::string& text) {
  const std::u16string wide = Utf8ToWideString(text);
  font->DrawText(x + kShadow, y + kShadow, -2.0f, -2.0f, 2.0f, 2.0f, flags, colour & 0xFF000000u, nullptr, wide);
  font->DrawText(x, y, -2.0f, -2.0f, 2.0f, 2.0f, flags, colour, nullptr, wide);
}

// The sprites of the current layer, drawn without the draw-call selection.
void Flush(cXDebug* debug, cManSprite* sprites) {
  const int32_t selected = debug->selectedDrawCall;
  debug->selectedDrawCall = -1;
  sprites->Render(true, false);
  debug->selectedDrawCall = selected;
}

void TimerLines(std::map<std::string, cXTimer>& timers, double frameTime, int32_t depth, std::string& out) {
  for (auto& [name, timer] : timers) {
    if (timer.Age(frameTime)) continue;  // stale, with its children
    out += std::string(static_cast<size_t>(depth) * 4, ' ');
    out += StringFormat("%s[%.3f]\n", name.c_str(), timer.GetAverage() * 1000.0);
    TimerLines(timer.Children(), frameTime, depth + 1, out);
  }
}

std::string VariableLine(const std::string& name, cVariable& variable) {
  cXScopedLock guard(*variable.GetLock());
  cVariableData data;
  const VAR_TYPE type = variable.GetType();
  variable.peek(data, type);
  const float* v = data.value.v;
  switch (type) {
    case VAR_INT: return StringFormat("[%d]%s\n", static_cast<int32_t>(data.value.i), name.c_str());
    case VAR_FLOAT: return StringFormat("[%.3f]%s\n", data.value.f, name.c_str());
    case VAR_STRING: return StringFormat("[%s]%s\n", data.text.c_str(), name.c_str());
    case VAR_VECTOR2: return StringFormat("[%.3f,%.3f]%s\n", v[0], v[1], name.c_str());
    case VAR_VECTOR3: return StringFormat("[%.3f,%.3f,%.3f]%s\n", v[0], v[1], v[2], name.c_str());
    case VAR_VECTOR4: return StringFormat("[%.3f,%.3f,%.3f,%.3f]%s\n", v[0], v[1], v[2], v[3], name.c_str());
    default: return StringFormat("%s\n", name.c_str());
  }
}

// The process's resident memory, from /proc/self/statm.
int64_t WorkingSetBytes() {
  FILE* file = std::fopen("/proc/self/statm", "r");
  if (file == nullptr) return 0;
  long size = 0;
  long resident = 0;
  const int read = std::fscanf(file, "%ld %ld", &size, &resident);
  std::fclose(file);
  return read == 2 ? static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE) : 0;
}

int64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<int64_t>(pages) * size : 0;
}

void ApplyProfile(cXKernel* kernel, const std::string& profile) {
  cXWindow* window = kernel->m_window;
  sWindowSettings* current = window != nullptr ? window->GetWindowSettings() : nullptr;
  if (current == nullptr) return;
  sWindowSettings settings = *current;
  settings.ApplyProfile(profile.c_str());
  window->ApplyWindowSettings(&settings);
}

}  // namespace

std::string OverlayPageText(cXDebug* debug, int32_t page, float frameTime) {
  cXKernel* kernel = debug->GetOwner();
  std::string text;
  if (page == 2 && kernel != nullptr && kernel->m_clock != nullptr) {
    TimerLines(kernel->m_clock->GetTimers(), frameTime, 0, text);
  } else if (page == 3) {
    size_t lines = 0;
    for (const auto& [name, size] : debug->GetMemoryByName()) {
      if (lines++ == kMemoryLines) break;
      text += StringFormat("%s[%.3f]\n", name.c_str(), static_cast<double>(size) / (1024.0 * 1024.0));
    }
  } else if (page == 4) {
    for (const std::string& line : debug->TakeDebugText()) text += line + "\n";
  } else if (page == 5 && kernel != nullptr && kernel->m_variableTable != nullptr) {
    kernel->m_variableTable->ForEach(
        [&text](const std::string& name, cVariable& variable) { text += VariableLine(name, variable); });
  }
  return text;
}

void cXDebug::HandleKeys() {
  cXControll* input = m_kernel != nullptr ? m_kernel->m_controll : nullptr;
  if (input == nullptr) return;
  if (WentDown(input, KEY_PAD7)) selectedDrawCall = -1;
  if (WentDown(input, KEY_PAD8)) --selectedDrawCall;
  if (WentDown(input, KEY_PAD9)) ++selectedDrawCall;
  selectedDrawCall = std::max(-1, std::min(selectedDrawCall, drawCalls - 1));
  if (WentDown(input, KEY_F10)) page = (page + 1) % kPages;
  if (Held(input, KEY_LEFT_ALT) && WentDown(input, KEY_ENTER) && m_kernel->m_window != nullptr) {
    m_kernel->m_window->ToggleFullscreen();
  }
  if (WentDown(input, KEY_F7)) GetCurrentLanguage()->Reload();
  if (WentDown(input, KEY_F6) && m_kernel->m_manTexture != nullptr) {
    m_kernel->m_manTexture->ForEach([](cTexture* texture) {
      texture->ReloadFromSource();
      return true;
    });
  }
  if (WentDown(input, KEY_F5) && m_kernel->m_manShader != nullptr) {
    m_kernel->m_manShader->Bind(nullptr);
    m_kernel->m_manShader->ForEach([](cShader* shader) {
      shader->reload();
      return true;
    });
  }
  if (WentDown(input, KEY_F4)) DrawPages();
  if (WentDown(input, KEY_F1) && m_kernel->m_window != nullptr) {
    if (sWindowSettings* current = m_kernel->m_window->GetWindowSettings()) {
      sWindowSettings settings = *current;
      settings.SetOrientation(settings.orientation % 2 + 1);
      m_kernel->m_window->ApplyWindowSettings(&settings);
    }
  }
  const int32_t count = static_cast<int32_t>(profiles.size());
  if (count > 0 && WentDown(input, KEY_F2)) {
    profileIndex -= 1;
    if (profileIndex < 0) profileIndex = count - 1;
    ApplyProfile(m_kernel, profiles[static_cast<size_t>(profileIndex)]);
  }
  if (count > 0 && WentDown(input, KEY_F3)) {
    profileIndex = (profileIndex + 1) % count;
    ApplyProfile(m_kernel, profiles[static_cast<size_t>(profileIndex)]);
  }
}

void cXDebug::DrawVariables() {
  cFont* font = m_kernel != nullptr ? OverlayFont(m_kernel) : nullptr;
  cManSprite* sprites = m_kernel != nullptr ? m_kernel->m_manSprite : nullptr;
  if (font == nullptr || sprites == nullptr) return;
  font->scale = 0.6f;
  font->size = 19;
  font->UpdateSize();
  cXClock* clock = m_kernel->m_clock;
  const float elapsed = clock != nullptr ? clock->GetElapsedTime() : 0.0f;

  cXDebug::sProfileDisplay& display = profileDisplay;
  if (profileIndex != display.lastSeen) {
    display.lastSeen = profileIndex;
    display.remaining = 2.0f;
    display.ended = INT_MIN;
  }
  if (profileIndex != display.ended && profileIndex >= 0 && profileIndex < static_cast<int32_t>(profiles.size())) {
    const float alpha = std::clamp(display.remaining * 0.5f * 255.0f, 0.0f, 255.0f);
    const uint32_t colour = (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
    DrawWithShadow(font, 1.0f, 1.0f, ALIGN_RIGHT | ALIGN_BOTTOM, colour, profiles[static_cast<size_t>(profileIndex)]);
    Flush(this, sprites);
    display.remaining -= elapsed;
    if (display.remaining < 0.0f) {
      display.ended = profileIndex;
      display.remaining = 2.0f;
    }
  }

  if (page == 0) return;
  sprites->RaiseLayer();
  std::string text = OverlayPageText(this, page, elapsed);
  const XThread* mainThread = GetMainThread();
  const char here = 0;
  const void* mark = mainThread != nullptr ? mainThread->GetStackMark() : nullptr;
  const long stack = mark != nullptr ? static_cast<long>(static_cast<const char*>(mark) - &here) : 0;
  text +=
      StringFormat("[F%d] [VI%.3fk] [VV%.3fk] [SC%d] [DC%d] [DSC%d] [V%dmb] [S%dmb] [TS%dmb] [S%ldb][PHY_S]",
                   elapsed > 0.0f ? static_cast<int32_t>(1.0f / elapsed) : 0, static_cast<double>(indexCount) / 3000.0,
                   static_cast<double>(vertexCount) / 1000.0, shaderChanges, drawCalls, selectedDrawCall,
                   static_cast<int32_t>(m_memoryTotal >> 20), static_cast<int32_t>(WorkingSetBytes() >> 20),
                   static_cast<int32_t>(PhysicalMemoryBytes() >> 20), stack);
  if (page == 2) {
    DrawWithShadow(font, 0.0f, 1.0f, ALIGN_LEFT | ALIGN_BOTTOM, kWhite, text);
  } else {
    DrawWithShadow(font, 1.0f, 1.0f, ALIGN_RIGHT | ALIGN_BOTTOM, kWhite, text);
  }
  Flush(this, sprites);
  sprites->LowerLayer();
}

void cXDebug::DrawPages() {
  const auto line = [this](const std::string& text) { Log(LOG_ERROR, "cXDebug", text.c_str()); };
  line(StringFormat("%s", "--- DEBUG ---"));
  line(StringFormat("%s", "--- MEM ---"));
  line(StringFormat("%s", "--- TEXTURE ---"));
  if (m_kernel != nullptr && m_kernel->m_manTexture != nullptr) {
    m_kernel->m_manTexture->ForEach([&line](cTexture* texture) {
      line(StringFormat("%s", "---"));
      line(StringFormat("Name : %s", texture->GetName().c_str()));
      line(StringFormat("Flag : %s", texture->IsStatic() ? "Static" : "Dynamics"));
      line(StringFormat("Ref  : %d", texture->GetRefCount()));
      return true;
    });
  }
  line(StringFormat("%s", "-------------"));
}

// --- console -------------------------------------------------------------------

cXConsole::cXConsole(cXKernel* kernel) : m_kernel(kernel) {}

void cXConsole::HandleInput() {
  cXControll* input = m_kernel != nullptr ? m_kernel->m_controll : nullptr;
  if (m_active == 0 || input == nullptr) return;
  for (int32_t key = 5; key <= 126; ++key) {
    if (WentDown(input, key)) m_input += static_cast<char>(key);
  }
  if (WentDown(input, KEY_ENTER)) {
    Execute(m_input);
    m_input.clear();
  }
  if (WentDown(input, KEY_BACKSPACE) && !m_input.empty()) m_input.pop_back();
}

void cXConsole::AddLine(const std::string& text) {
  std::lock_guard<std::mutex> guard(m_historyLock);
  m_history.push_back(text + "\n");
}

void cXConsole::Execute(const std::string& command) {
  std::lock_guard<std::mutex> guard(m_historyLock);
  m_history.push_back("UNKNOW COMMAND: " + command + "\n");
}

std::list<std::string> cXConsole::GetHistory() {
  std::lock_guard<std::mutex> guard(m_historyLock);
  return m_history;
}

void cXConsole::Draw() {
  HandleInput();
  cFont* font = m_kernel != nullptr && m_kernel->m_manFont != nullptr ? m_kernel->m_manFont->GetFirstFont() : nullptr;
  if (m_active == 0 || font == nullptr) return;
  const float scale = font->scale;
  font->scale = 0.5f;
  const sScreenRect input = font->DrawText(0.0f, 0.5f, -2.0f, -2.0f, 2.0f, 2.0f, ALIGN_LEFT | ALIGN_BOTTOM,
                                           kConsoleGreen, nullptr, Utf8ToWideString(">" + m_input + "<"));
  font->DrawText(1.0f, 0.5f, -2.0f, -2.0f, 2.0f, 2.0f, ALIGN_RIGHT | ALIGN_BOTTOM, kConsoleGreen, nullptr,
                 u">VERSION: 0.0<");
  const std::list<std::string> history = GetHistory();
  float y = input.top;
  for (auto line = history.rbegin(); line != history.rend() && y >= 0.0f; ++line) {
    y = font->DrawText(0.0f, y, -2.0f, -2.0f, 2.0f, 2.0f, ALIGN_LEFT | ALIGN_BOTTOM, kConsoleGreen, nullptr,
                       Utf8ToWideString(*line))
            .top;
  }
  font->scale = scale;
}

// --- registration -------------------------------------------------------------

void DrawDebugOverlay(cXDebug* debug) {
  cXKernel* kernel = debug != nullptr ? debug->GetOwner() : nullptr;
  if (kernel == nullptr || !kernel->HasSwitch("debug")) return;
  debug->HandleKeys();
  cManSprite* sprites = kernel->m_manSprite;
  if (debug->GetConsole() != nullptr && sprites != nullptr) {
    sprites->RaiseLayer();
    debug->GetConsole()->Draw();
    sprites->Render(true, false);
    sprites->LowerLayer();
  }
  debug->DrawVariables();
}

void RegisterDebugOverlay() {
  cXDebug::SetOverlayDrawer(&DrawDebugOverlay);
  cXDebug::SetConsoleHook([](cXConsole* console, const char* text) { console->AddLine(text != nullptr ? text : ""); });
}

}  // namespace zqv
