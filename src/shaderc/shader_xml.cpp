#include "shaderc/shader_xml.h"

#include "fs/xml_helpers.h"

namespace zqv {

std::unique_ptr<tinyxml2::XMLDocument> LoadShaderXML(const std::string& name, const std::string& extension) {
  return std::unique_ptr<tinyxml2::XMLDocument>(loadXMLDoc(name, extension.c_str(), false));
}

}  // namespace zqv
