// The XML plumbing both editors' data files share: the text of a writer's
// document, the save container around it, and the polygon entries, whose
// elements and attributes the two polygon files have in common.
#pragma once

#include <tinyxml2.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "editor/editor_ids.h"
#include "editor/editor_numbers.h"
#include "fs/xml_helpers.h"

namespace zqv::editorxml {

using tinyxml2::XMLElement;

inline double ReadDouble(const XMLElement* element, const char* name, double fallback) {
  const char* text = element->Attribute(name);
  return text != nullptr ? std::strtod(text, nullptr) : fallback;
}

inline int32_t ReadInt(const XMLElement* element, const char* name, int32_t fallback) {
  const char* text = element->Attribute(name);
  return text != nullptr ? ReadWrapped(text) : fallback;
}

// The document printed without its terminating zero.
std::string PrintDocument(const cXMLWriter& writer);

// Saves the text through the save container named so (only encodes it
// with encodeOnly); the container's result.
bool SaveText(const char* name, const std::string& text, bool encodeOnly);

// Parses the text; the first element, or null (a parse error is printed).
const XMLElement* ParseRoot(tinyxml2::XMLDocument& document, const char* text, size_t length);

// Decodes the save container and hands its text to read.
bool LoadText(const char* name, bool (*read)(void* context, const char* text, size_t length), void* context);

template <class Read>
bool LoadText(const char* name, Read&& read) {
  using Function = std::remove_reference_t<Read>;
  return LoadText(
      name,
      [](void* context, const char* text, size_t length) { return (*static_cast<Function*>(context))(text, length); },
      &read);
}

// One polygon entry: the same attributes in the same order in both files;
// kind is the value of "isArtwork".
template <class Poly>
void WritePolyEntry(cXMLWriter& writer, const Poly& poly, int32_t kind) {
  writer.AddElement("entry");
  writer.SetAttributeInt("name", poly.name);
  writer.SetAttributeFloat("posx", poly.position.x);
  writer.SetAttributeFloat("posy", poly.position.y);
  writer.SetAttributeFloat("posz", poly.position.z);
  writer.SetAttributeFloat("rotate", poly.rotate);
  writer.SetAttributeFloat("scale", poly.scale);
  writer.SetAttributeInt("color", static_cast<int32_t>(poly.color));
  writer.SetAttributeInt("layer", poly.layer);
  writer.SetAttributeInt("hasBorder", poly.hasBorder);
  writer.SetAttributeInt("mirroredX", poly.mirroredX);
  writer.SetAttributeInt("mirroredY", poly.mirroredY);
  writer.SetAttributeInt("isArtwork", kind);
  writer.SetAttributeInt("polyID", poly.polyID);
  writer.SetAttributeInt("linkGroup", poly.linkGroup);
}

// Reads the attributes present over the record's defaults (numbers through
// a clamped floating-point conversion); a given "polyID" replaces the
// record's and is registered; a picture (kind 1) is white. kind is the
// record's "isArtwork" field.
template <class Poly>
void ReadPolyEntry(const XMLElement* element, Poly& poly, int32_t& kind) {
  poly.name = TruncToInt(ReadDouble(element, "name", poly.name));
  poly.position.x = ClampToFloat(ReadDouble(element, "posx", poly.position.x));
  poly.position.y = ClampToFloat(ReadDouble(element, "posy", poly.position.y));
  poly.position.z = ClampToFloat(ReadDouble(element, "posz", poly.position.z));
  poly.rotate = ClampToFloat(ReadDouble(element, "rotate", poly.rotate));
  poly.scale = ClampToFloat(ReadDouble(element, "scale", poly.scale));
  poly.color = TruncToColor(ReadDouble(element, "color", static_cast<int32_t>(poly.color)));
  poly.layer = TruncToInt(ReadDouble(element, "layer", poly.layer));
  poly.hasBorder = TruncToInt(ReadDouble(element, "hasBorder", poly.hasBorder));
  poly.mirroredX = TruncToInt(ReadDouble(element, "mirroredX", poly.mirroredX));
  poly.mirroredY = TruncToInt(ReadDouble(element, "mirroredY", poly.mirroredY));
  kind = TruncToInt(ReadDouble(element, "isArtwork", kind));
  poly.linkGroup = TruncToInt(ReadDouble(element, "linkGroup", poly.linkGroup));
  if (element->Attribute("polyID") != nullptr) {
    poly.polyID = TruncToInt(ReadDouble(element, "polyID", poly.polyID));
    RegisterPolyId(poly.polyID);
  }
  if (kind == 1) poly.color = 0xFFFFFFFFu;
}

}  // namespace zqv::editorxml
