// Loading a shader description's XML through the file layer.
#pragma once

#include <tinyxml2.h>

#include <memory>
#include <string>

// STAND-IN(fs xml): the file layer's loadXMLDoc takes this place once it is
// there. Opens name + extension for reading (binary, not scrambled), reads it
// whole and parses it with entities decoded and whitespace kept. Null when
// the file cannot be opened or is empty; a document that is not well-formed
// is logged ("openXMLDoc") and gives null too.
std::unique_ptr<tinyxml2::XMLDocument> LoadShaderXML(const std::string& name, const std::string& extension);
