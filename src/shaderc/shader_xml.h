// Loading a shader description's XML through the file layer.
#pragma once

#include <tinyxml2.h>

#include <memory>
#include <string>

namespace zqv {

// Opens name + extension through the file layer's loadXMLDoc (not
// scrambled, whitespace kept). Null when the file cannot be opened, is empty
// or is not well-formed (logged under "openXMLDoc").
std::unique_ptr<tinyxml2::XMLDocument> LoadShaderXML(const std::string& name, const std::string& extension);

}  // namespace zqv
