#include "shaderc/shader_xml.h"

#include <vector>

#include "fs/file_interface.h"
#include "fs/file_man.h"
#include "kernel/debug.h"

std::unique_ptr<tinyxml2::XMLDocument> LoadShaderXML(const std::string& name, const std::string& extension) {
  std::string path = name + extension;
  std::vector<char> bytes;
  {
    cFileMan file(path, FILEMAN_READ | FILEMAN_BINARY);
    if (!file.IsOpen()) return nullptr;
    int32_t size = file.GetInterface()->GetSize();
    if (size <= 0) return nullptr;
    bytes.resize(static_cast<size_t>(size));
    int32_t read = file.Read(bytes.data(), static_cast<uint32_t>(size));
    if (read <= 0) return nullptr;
    bytes.resize(static_cast<size_t>(read));
  }
  auto document = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
  if (document->Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) {
    XLog(LOG_ERROR, "openXMLDoc", "Parse failed [%s] %s", path.c_str(), document->ErrorStr());
    return nullptr;
  }
  return document;
}
