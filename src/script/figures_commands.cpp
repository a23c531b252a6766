// The figures command: each child one call on the table's figures mode.
#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include "fs/xml_helpers.h"
#include "kernel/debug.h"
#include "kernel/variable.h"
#include "script/event_base.h"
#include "script/script_values.h"

namespace zqv {

namespace {

// The leading decimal number of the attribute (0 when it has none); nothing
// when the attribute is missing.
std::optional<int32_t> FigureInt(const tinyxml2::XMLElement* element, const char* name) {
  const char* text = element->Attribute(name);
  if (text == nullptr) return std::nullopt;
  errno = 0;
  const long value = std::strtol(text, nullptr, 10);
  if (errno == ERANGE || value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

std::optional<std::string> FigureText(const tinyxml2::XMLElement* element, const char* name) {
  const char* text = element->Attribute(name);
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

}  // namespace

int32_t XMLEventBase::doSoldier(const Element* element) {
  iScriptFigures* figures = m_figures;
  if (element == nullptr || figures == nullptr) return XMLEVENT_DONE;
  for (const Element* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const std::string tag = child->Name();
    // A child without an attribute it needs is skipped.
    if (tag == "init") {
      figures->Reset();
    } else if (tag == "resetLamps") {
      figures->ClearTargets();
    } else if (tag == "resetSoldiers") {
      figures->KillAll();
    } else if (tag == "stop") {
      figures->Stop();
    } else if (tag == "start") {
      figures->Start();
    } else if (tag == "needSoldier") {
      const std::optional<int32_t> value = FigureInt(child, "value");
      cVariable* request = variable("requestSoldier");
      if (value && request != nullptr) request->SetInt(*value);
    } else if (tag == "target") {
      if (auto name = FigureText(child, "name")) figures->AddTarget(*name);
    } else if (tag == "generateAll") {
      figures->GenerateAll();
    } else if (tag == "generate") {
      const std::optional<std::string> name = FigureText(child, "name");
      const std::optional<int32_t> index = FigureInt(child, "idx");
      if (!name || !index) continue;
      figures->AddTarget(*name);
      figures->Generate(*index, *name);
    } else if (tag == "rocket") {
      if (auto name = FigureText(child, "name")) figures->LaunchRocket(*name);
    } else if (tag == "rocketClear") {
      figures->ClearIdleRockets();
    } else if (tag == "rocketIdle") {
      if (auto name = FigureText(child, "name")) figures->AddIdleRocket(*name);
    } else if (tag == "addBullet") {
      const std::optional<std::string> name = FigureText(child, "name");
      const std::optional<int32_t> number = FigureInt(child, "number");
      if (name && number) figures->AddBullets(*name, *number);
    } else if (tag == "halfLife") {
      figures->HalfLife();
    } else if (tag == "zombieFreeze") {
      figures->FreezeAll();
    } else if (tag == "lightningStrike") {
      figures->LightningStrike();
    } else if (tag == "fireballON") {
      figures->SetFireball(true);
    } else if (tag == "fireballOFF") {
      figures->SetFireball(false);
    } else if (tag == "tornadoON") {
      figures->TornadoOn();
    } else if (tag == "tornadoOFF") {
      figures->TornadoOff();
    } else if (tag == "infoTable") {
      const std::optional<std::string> name = FigureText(child, "name");
      const std::optional<int32_t> seconds = FigureInt(child, "time");
      const std::optional<std::string> pos = FigureText(child, "pos");
      if (!name || !seconds || !pos) continue;
      figures->ShowInfo(*name, static_cast<float>(*seconds), *pos, XMLReadFloat(child, "value"));
    } else if (tag == "log") {
      XLog(LOG_INFO, "XMLEventBase", "%s", XMLReadString(child, "msg").c_str());
    }
    // "zombieUnFreeze" and "send" do nothing.
  }
  return XMLEVENT_DONE;
}

}  // namespace zqv
