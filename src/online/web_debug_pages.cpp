// The debug server's XML pages. Each walks its manager under the manager's
// own lock, the lamps under the script's lock.
#include <cstdint>
#include <sstream>

#include "fs/xml_helpers.h"
#include "gfx/shader.h"
#include "gfx/shader_manager.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/clock.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/variable_table.h"
#include "model/mesh.h"
#include "model/object_manager.h"
#include "online/web_debug_server.h"
#include "script/event_base.h"
#include "script/lamps.h"
#include "sound/sound_manager.h"

namespace zqv {

namespace {

// A child element holding one text.
void AddValue(cXMLWriter& writer, const char* name, const std::string& text) {
  writer.AddElement(name);
  writer.AddText(text.c_str());
}

// The standard stream's default form: six significant digits.
template <class T>
std::string General(T value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string LampStatusName(int32_t status) {
  switch (status) {
    case LAMPS_OFF: return "LAMPS_OFF";
    case LAMPS_ON: return "LAMPS_ON";
    case LAMPS_FLASHING: return "LAMPS_FLASHING";
    case LAMPS_QUICK_FLASHING: return "LAMPS_QUICK_FLASHING";
    default: return StringFormat("%d", status);
  }
}

// The root holds the page element; its entries go below it.
void BeginPage(cXMLWriter& writer, const char* page) {
  writer.AddElement(page);
  writer.Push();
}

// One entry element whose children follow until EndEntry.
void BeginEntry(cXMLWriter& writer, const char* entry) {
  writer.AddElement(entry);
  writer.Push();
}
void EndEntry(cXMLWriter& writer) { writer.Pop(); }

}  // namespace

std::string cWebDebugServer::WriteVariablePage() {
  cXMLWriter writer;
  BeginPage(writer, "ManVariable");
  if (cVariableTable* variables = m_kernel != nullptr ? m_kernel->m_variableTable : nullptr) {
    variables->ForEach([&writer](const std::string& name, cVariable& variable) {
      BeginEntry(writer, "variable");
      AddValue(writer, "id", name);
      // The value as text (vectors have none); the writer escapes it.
      AddValue(writer, "var", variable.GetString());
      EndEntry(writer);
    });
  }
  return writer.ToString();
}

std::string cWebDebugServer::WriteObjectPage() {
  cXMLWriter writer;
  BeginPage(writer, "ManObject");
  if (cManObject* objects = m_kernel != nullptr ? m_kernel->m_manObject : nullptr) {
    objects->ForEach([&writer](cObjectEntry* object) {
      BeginEntry(writer, "entry");
      AddValue(writer, "name", object->GetName());
      for (cMesh* mesh = object->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
        AddValue(writer, "cmesh", mesh->GetName());
      }
      EndEntry(writer);
      return true;
    });
  }
  return writer.ToString();
}

std::string cWebDebugServer::WriteTexturePage() {
  cXMLWriter writer;
  BeginPage(writer, "ManTexture");
  cXDebug* debug = m_kernel != nullptr ? m_kernel->GetDebug() : nullptr;
  if (cManTexture* textures = m_kernel != nullptr ? m_kernel->m_manTexture : nullptr) {
    textures->ForEach([&writer, debug](cTexture* texture) {
      BeginEntry(writer, "entry");
      AddValue(writer, "name", texture->GetName());
      uint32_t bytes = debug != nullptr ? static_cast<uint32_t>(debug->GetMemory(texture->GetName())) : 0;
      AddValue(writer, "size", General(static_cast<float>(bytes) * 9.5367431640625e-07f) + " MB");
      EndEntry(writer);
      return true;
    });
  }
  return writer.ToString();
}

std::string cWebDebugServer::WriteShaderPage() {
  cXMLWriter writer;
  BeginPage(writer, "ManShader");
  if (cManShader* shaders = m_kernel != nullptr ? m_kernel->m_manShader : nullptr) {
    shaders->ForEach([&writer](cShader* shader) {
      BeginEntry(writer, "entry");
      AddValue(writer, "name", shader->GetName());
      EndEntry(writer);
      return true;
    });
  }
  return writer.ToString();
}

std::string cWebDebugServer::WriteSoundPage() {
  cXMLWriter writer;
  BeginPage(writer, "ManSound");
  if (cManSound* sound = m_kernel != nullptr ? m_kernel->m_manSound : nullptr) {
    for (const std::string& name : sound->GetEffectNames()) {
      BeginEntry(writer, "entry");
      AddValue(writer, "name", name);
      EndEntry(writer);
    }
  }
  return writer.ToString();
}

std::string cWebDebugServer::WritePerformancePage() {
  cXMLWriter writer;
  BeginPage(writer, "Performance");
  if (cXClock* clock = m_kernel != nullptr ? m_kernel->m_clock : nullptr) {
    cXScopedLock guard(clock->GetLock());
    for (const auto& [name, timer] : clock->GetTimers()) {
      BeginEntry(writer, "entry");
      AddValue(writer, "name", name);
      AddValue(writer, "min", General(timer.GetMin() * 1000.0));
      AddValue(writer, "max", General(timer.GetMax() * 1000.0));
      AddValue(writer, "avg", General(timer.GetAverage() * 1000.0));
      AddValue(writer, "delta", General(timer.GetTime() * 1000.0));
      EndEntry(writer);
    }
  }
  return writer.ToString();
}

std::string cWebDebugServer::WriteScriptPage() {
  std::lock_guard<std::mutex> scriptGuard(m_scriptLock);
  if (m_script == nullptr) return std::string();
  cXScopedLock guard(m_script->getLock());
  XMLEventLamps* lamps = m_script->getLamps();
  if (lamps == nullptr) return std::string();
  cXMLWriter writer;
  BeginPage(writer, "XMLLamps");
  for (int32_t index = 0; index < lamps->getCount(); ++index) {
    const sLampEntry* lamp = lamps->getLamp(index);
    if (lamp == nullptr) continue;
    BeginEntry(writer, "entry");
    AddValue(writer, "id", StringFormat("%d", index));
    AddValue(writer, "status", LampStatusName(lamp->status));
    AddValue(writer, "timer", StringFormat("%f", static_cast<double>(lamp->timer)));
    AddValue(writer, "afterTimer", StringFormat("%f", static_cast<double>(lamp->afterTimer)));
    AddValue(writer, "afterStatus", LampStatusName(lamp->afterStatus));
    AddValue(writer, "lampTimerEnable", StringFormat("%d", lamp->lampTimerEnable));
    AddValue(writer, "virtualLamp", StringFormat("%d", lamp->meshes.empty() ? 0 : 1));
    EndEntry(writer);
  }
  return writer.ToString();
}

}  // namespace zqv
