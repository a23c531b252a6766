// The editor's two data files, XML inside the save container, and the curve
// files of the polygon meshes.
#include <tinyxml2.h>

#include "editor/curve_file.h"
#include "editor/editor.h"
#include "editor/editor_ids.h"
#include "editor/editor_numbers.h"
#include "editor/editor_xml.h"
#include "editor/internal/files.h"
#include "fs/file_man.h"
#include "fs/save_container.h"
#include "fs/xml_helpers.h"
#include "kernel/debug.h"

namespace zqv {

using editorxml::LoadText;
using editorxml::ParseRoot;
using editorxml::PrintDocument;
using editorxml::ReadDouble;
using editorxml::ReadInt;
using editorxml::SaveText;
using tinyxml2::XMLElement;

// ---- editorplaced.dat ---------------------------------------------------------

std::string cEditorFiles::placedText(const cEditor& s) {
  cXMLWriter writer;
  writer.AddElement("placeds");
  writer.Push();
  for (const sPlacedObject& object : s.placed) {
    writer.AddElement("entry");
    writer.SetAttribute("placeID", object.placeID);
    writer.SetAttribute("groupID", object.groupID);
    writer.SetAttributeFloat("positionx", object.position.x);
    writer.SetAttributeFloat("positiony", object.position.y);
    writer.SetAttributeFloat("positionz", object.position.z);
    writer.SetAttributeFloat("rotationy", object.rotationy);
    writer.SetAttributeInt("mirroredX", object.mirroredX);
    writer.SetAttributeInt("mirroredZ", object.mirroredZ);
    writer.SetAttributeInt("colorBGRD", static_cast<int32_t>(object.colorBGRD));
    writer.SetAttributeInt("colorBorder", static_cast<int32_t>(object.colorBorder));
  }
  writer.Pop();

  writer.AddElement("groups");
  writer.Push();
  for (const auto& [name, group] : s.groups) {
    writer.AddElement("group");
    writer.SetAttribute("name", name);
    writer.Push();
    for (const auto& [placeId, option] : group.options) {
      writer.AddElement("option");
      writer.SetAttribute("placeID", placeId);
      writer.Push();
      writer.AddElement("objID");
      writer.SetAttributeInt("value", option.objID);
      for (const auto& [slot, index] : option.textureMap) {
        writer.AddElement("textureMap");
        writer.SetAttribute("txMapName", slot);
        writer.SetAttributeInt("txMapIndx", index);
      }
      writer.Pop();
    }
    writer.Pop();
  }
  writer.Pop();

  writer.AddElement("sideBoxColors");
  writer.Push();
  for (int32_t row = 0; row < 4; ++row) {
    for (int32_t column = 0; column < 4; ++column) {
      writer.AddElement("Color");
      writer.SetAttributeInt("id2", row);
      writer.SetAttributeInt("id", column);
      writer.SetAttributeInt("value", static_cast<int32_t>(s.sideBoxColors[row][column]));
    }
  }
  writer.Pop();

  writer.AddElement("sidelineColor");
  writer.SetAttributeInt("value", static_cast<int32_t>(s.sidelineColor));
  return PrintDocument(writer);
}

bool cEditorFiles::savePlaced(const cEditor& s, bool encodeOnly) {
  return SaveText(kPlacedFile, placedText(s), encodeOnly);
}

bool cEditorFiles::loadPlaced(cEditor& s, bool readNothing) {
  if (readNothing) return false;
  return LoadText(kPlacedFile, [&s](const char* text, size_t length) { return readPlaced(s, text, length); });
}

bool cEditorFiles::readPlaced(cEditor& s, const char* text, size_t length) {
  tinyxml2::XMLDocument document;
  const XMLElement* root = ParseRoot(document, text, length);
  if (root == nullptr) return false;

  if (const XMLElement* list = root->FirstChildElement("placeds")) {
    s.clearPlaced();
    for (const XMLElement* element = list->FirstChildElement("entry"); element != nullptr;
         element = element->NextSiblingElement()) {
      const char* placeID = element->Attribute("placeID");
      const char* groupID = element->Attribute("groupID");
      if (groupID == nullptr || placeID == nullptr) continue;
      sPlacedObject object;
      object.placeID = placeID;
      object.groupID = groupID;
      object.position.x = ClampToFloat(ReadDouble(element, "positionx", 0.0));
      object.position.y = ClampToFloat(ReadDouble(element, "positiony", 0.0));
      object.position.z = ClampToFloat(ReadDouble(element, "positionz", 0.0));
      object.rotationy = ClampToFloat(ReadDouble(element, "rotationy", 0.0));
      object.mirroredX = ReadInt(element, "mirroredX", 0);
      object.mirroredZ = ReadInt(element, "mirroredZ", 0);
      object.colorBGRD = static_cast<uint32_t>(ReadInt(element, "colorBGRD", -1));
      object.colorBorder = static_cast<uint32_t>(ReadInt(element, "colorBorder", static_cast<int32_t>(0xFF000000u)));
      s.placed.push_back(std::move(object));
      UsedPlaceIds().insert(s.placed.back().placeID);
    }
  }

  for (auto& [name, group] : s.groups) ResetEditorMap(group.options);

  if (const XMLElement* list = root->FirstChildElement("groups")) {
    for (const XMLElement* element = list->FirstChildElement("group"); element != nullptr;
         element = element->NextSiblingElement()) {
      const char* name = element->Attribute("name");
      if (name == nullptr) continue;
      sLibraryGroup& group = s.groups[name];
      for (const XMLElement* optionElement = element->FirstChildElement("option"); optionElement != nullptr;
           optionElement = optionElement->NextSiblingElement()) {
        const char* placeID = optionElement->Attribute("placeID");
        if (placeID == nullptr) continue;
        sGroupOption read = sLibraryGroup::MakeBaseOption();
        for (const XMLElement* child = optionElement->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement()) {
          const std::string childName = child->Name();
          if (childName == "textureMap") {
            const char* slot = child->Attribute("txMapName");
            if (slot != nullptr) read.textureMap[slot] = child->IntAttribute("txMapIndx", 0);
          } else if (childName == "objID") {
            int32_t value = 0;
            if (child->QueryIntAttribute("value", &value) == tinyxml2::XML_SUCCESS) read.objID = value;
          }
        }
        group.options[placeID] = std::move(read);
      }
    }
  }

  if (const XMLElement* list = root->FirstChildElement("sideBoxColors")) {
    for (const XMLElement* element = list->FirstChildElement("Color"); element != nullptr;
         element = element->NextSiblingElement()) {
      const int32_t row = element->IntAttribute("id2", -1);
      const int32_t column = element->IntAttribute("id", -1);
      const int32_t value = element->IntAttribute("value", 0);
      // Cells outside the 4 x 4 table are ignored.
      if (row < 0 || row > 3 || column < 0 || column > 3) continue;
      s.sideBoxColors[row][column] = static_cast<uint32_t>(value);
    }
  }

  if (const XMLElement* line = root->FirstChildElement("sidelineColor")) {
    s.sidelineColor = static_cast<uint32_t>(line->IntAttribute("value", 0x00FFFFFF));
  }
  return true;
}

// ---- editorpoly.dat -----------------------------------------------------------

std::string cEditorFiles::polyText(const cEditor& s) {
  cXMLWriter writer;
  writer.AddElement("editedTx");
  writer.Push();
  for (const auto& [placeId, list] : s.editedTx) {
    writer.AddElement("polyList");
    writer.SetAttribute("name", placeId);
    writer.Push();
    for (const sPolyEntry& poly : list) {
      editorxml::WritePolyEntry(writer, poly, poly.isArtwork);
    }
    writer.Pop();
  }
  writer.Pop();
  return PrintDocument(writer);
}

bool cEditorFiles::savePoly(const cEditor& s, bool encodeOnly) { return SaveText(kPolyFile, polyText(s), encodeOnly); }

bool cEditorFiles::loadPoly(cEditor& s, bool readNothing) {
  if (readNothing) return false;
  return LoadText(kPolyFile, [&s](const char* text, size_t length) { return readPoly(s, text, length); });
}

bool cEditorFiles::readPoly(cEditor& s, const char* text, size_t length) {
  tinyxml2::XMLDocument document;
  const XMLElement* root = ParseRoot(document, text, length);
  if (root == nullptr) return false;

  // The lists go; nothing may point into them any more.
  s.currentPolys = nullptr;
  ResetEditorMap(s.editedTx);
  const XMLElement* lists = root->FirstChildElement("editedTx");
  if (lists == nullptr) return true;
  for (const XMLElement* listElement = lists->FirstChildElement("polyList"); listElement != nullptr;
       listElement = listElement->NextSiblingElement()) {
    const char* name = listElement->Attribute("name");
    if (name == nullptr) continue;
    qvector<sPolyEntry>& list = s.editedTx[name];
    list.clear();
    for (const XMLElement* element = listElement->FirstChildElement("entry"); element != nullptr;
         element = element->NextSiblingElement()) {
      sPolyEntry poly = NewPolyEntry();
      editorxml::ReadPolyEntry(element, poly, poly.isArtwork);
      list.push_back(poly);
    }
  }
  return true;
}

// ---- curve files -----------------------------------------------------------------

bool LoadCurvePoints(qvector<std::string>& tokens, const std::string& fileName) {
  std::string text;
  {
    cFileMan file(fileName, FILEMAN_READ | FILEMAN_BINARY);
    if (file.IsOpen()) {
      const int32_t size = file.GetInterface()->GetSize();
      if (size > kMaxCurveFileSize) {
        XLog(LOG_ERROR, "cEditor", "curve file too large [%s] %d", fileName.c_str(), size);
        return false;
      }
      if (size > 0) {
        text.assign(static_cast<size_t>(size), '\0');
        const int32_t read = file.Read(text.data(), static_cast<uint32_t>(size));
        text.resize(read > 0 ? static_cast<size_t>(read) : 0);
      }
    }
  }
  return ReadCurvePoints(tokens, text.c_str(), text.size());
}

bool ReadCurvePoints(qvector<std::string>& tokens, const char* text, size_t length) {
  tinyxml2::XMLDocument document;
  const XMLElement* root = ParseRoot(document, text, length);
  if (root == nullptr) return false;
  tokens.clear();
  const XMLElement* curve = root->FirstChildElement("curve");
  if (curve == nullptr) return true;
  for (const XMLElement* point = curve->FirstChildElement("point"); point != nullptr;
       point = point->NextSiblingElement()) {
    if (const char* value = point->Attribute("value")) tokens.push_back(value);
  }
  return true;
}

}  // namespace zqv
