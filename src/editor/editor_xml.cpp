#include "editor/editor_xml.h"

#include <algorithm>

#include "fs/save_container.h"

namespace zqv::editorxml {

std::string PrintDocument(const cXMLWriter& writer) {
  tinyxml2::XMLPrinter printer;
  writer.Print(&printer);
  return printer.CStrSize() > 1 ? std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1))
                                : std::string();
}

bool SaveText(const char* name, const std::string& text, bool encodeOnly) {
  cSaveContainer container(name);
  const auto length = static_cast<uint32_t>(std::min<size_t>(text.size(), UINT32_MAX));
  if (encodeOnly) return container.Encode(text.data(), length);
  return container.Save(text.data(), length);
}

const XMLElement* ParseRoot(tinyxml2::XMLDocument& document, const char* text, size_t length) {
  if (text == nullptr || document.Parse(text, length) != tinyxml2::XML_SUCCESS) {
    if (text != nullptr) document.PrintError();
    return nullptr;
  }
  return document.FirstChildElement();
}

bool LoadText(const char* name, bool (*read)(void* context, const char* text, size_t length), void* context) {
  cSaveContainer container(name);
  char* buffer = nullptr;
  uint32_t size = 0;
  container.Load(&buffer, &size);
  const bool result = read(context, buffer, static_cast<size_t>(size));
  delete[] buffer;
  return result;
}

}  // namespace zqv::editorxml
