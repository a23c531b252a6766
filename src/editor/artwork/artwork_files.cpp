// The three catalogues (table covers, item textures, lamp sizes) and the
// slot and owned-items files.
#include <tinyxml2.h>

#include <cstdio>
#include <memory>

#include "editor/artwork/artwork_editor.h"
#include "editor/artwork/internal/catalogues.h"
#include "editor/artwork/internal/lamp_marks.h"
#include "editor/artwork/internal/poly_files.h"
#include "editor/editor_print.h"
#include "editor/editor_xml.h"
#include "fs/file_man.h"
#include "fs/xml_helpers.h"
#include "kernel/debug.h"

namespace zqv {

namespace {

using editorxml::ParseRoot;
using editorxml::PrintDocument;
using tinyxml2::XMLElement;

const XMLElement* RootOf(const tinyxml2::XMLDocument* document) {
  return document != nullptr ? document->FirstChildElement() : nullptr;
}

float ReadFloat(const XMLElement* element, const char* name) {
  return ClampToFloat(editorxml::ReadDouble(element, name, 0.0));
}

void ReadEntries(const XMLElement* element, sPaintSet& paint, bool reportOthers) {
  for (const XMLElement* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    if (std::string(child->Name()) != "entry") {
      if (reportOthers) XLog(LOG_FATAL, "cEditor2", "unknown editor entry [texture::%s]", child->Name());
      continue;
    }
    if (const char* file = child->Attribute("file")) paint.files.push_back(file);
  }
}

}  // namespace

// ---- catalogues ---------------------------------------------------------------

bool cArtworkCatalogues::loadTableInfo(cEditor2& ed, const std::string& path) {
  std::unique_ptr<tinyxml2::XMLDocument> document(loadXMLDoc(path, ".xml", false));
  const XMLElement* root = RootOf(document.get());
  if (root == nullptr) return true;
  for (const XMLElement* table = root->FirstChildElement("table"); table != nullptr;
       table = table->NextSiblingElement("table")) {
    const char* name = table->Attribute("name");
    if (name == nullptr) continue;
    std::vector<std::string>& covers = ed.tableCovers[name];
    covers.clear();
    for (const XMLElement* cover = table->FirstChildElement("cover"); cover != nullptr;
         cover = cover->NextSiblingElement("cover")) {
      if (const char* coverName = cover->Attribute("name")) covers.emplace_back(coverName);
    }
  }
  return true;
}

void cArtworkCatalogues::loadTextureLibrary(cEditor2& ed, const std::string& path) {
  std::unique_ptr<tinyxml2::XMLDocument> document(loadXMLDoc(path, ".xml", false));
  const XMLElement* root = RootOf(document.get());
  if (root == nullptr) return;
  for (const XMLElement* element = root->FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    const std::string name = element->Name();
    if (name == "texture") {
      if (element->Attribute("id") == nullptr) continue;
      const char* artworkID = element->Attribute("artworkID");
      if (artworkID == nullptr) continue;
      sPaintSet& paint = ed.paints[artworkID];
      const char* texturePath = element->Attribute("path");
      paint.path = texturePath != nullptr ? texturePath : "";
      ReadEntries(element, paint, true);
    } else if (name == "paint") {
      const char* id = element->Attribute("id");
      if (id == nullptr) continue;
      sPaintSet& paint = ed.paints[id];
      if (const char* paintPath = element->Attribute("path")) paint.path = paintPath;
      ReadEntries(element, paint, false);
    } else {
      XLog(LOG_FATAL, "cEditor2", "unknown editor entry [%s]", element->Name());
    }
  }
}

std::string cArtworkCatalogues::lampFileName(const cEditor2& ed) { return ed.tableId + "_editorlamp"; }

bool cArtworkCatalogues::loadLampSizes(cEditor2& ed) {
  ed.lampMarks().lampSizes.clear();
  std::unique_ptr<tinyxml2::XMLDocument> document(
      loadXMLDoc("script/editorcommon/" + cArtworkCatalogues::lampFileName(ed), ".xml", false));
  if (document == nullptr) return false;
  if (const XMLElement* root = RootOf(document.get())) {
    for (const XMLElement* lamp = root->FirstChildElement("lampsize"); lamp != nullptr;
         lamp = lamp->NextSiblingElement("lampsize")) {
      ed.lampMarks().lampSizes.push_back(
          {ReadFloat(lamp, "x"), ReadFloat(lamp, "y"), ReadFloat(lamp, "z"), ReadFloat(lamp, "w")});
    }
  }
  return true;
}

bool cArtworkCatalogues::saveLampSizes(cEditor2& ed) {
  EditorPrint("NEWLAMP!\n");
  cXMLWriter writer;
  for (size_t i = 0; i < ed.lampMarks().lampSizes.size(); ++i) {
    const sLampSize& size = ed.lampMarks().lampSizes.at(i);
    writer.AddElement("lampsize");
    writer.SetAttributeInt("indx", static_cast<int32_t>(i));
    writer.SetAttributeFloat("x", size.x);
    writer.SetAttributeFloat("y", size.y);
    writer.SetAttributeFloat("z", size.z);
    writer.SetAttributeFloat("w", size.w);
  }
  // Plain text, replaced whole through a temporary file.
  ReplaceDiskFile("@" + cArtworkCatalogues::lampFileName(ed) + ".xml", PrintDocument(writer), "cEditor2");
  return true;
}

std::string cArtworkCatalogues::coverName(cEditor2& ed, const std::string& index) {
  const long long i = std::strtoll(index.c_str(), nullptr, 10);
  const std::vector<std::string>& covers = ed.tableCovers[ed.tableId];
  if (i < 0 || static_cast<unsigned long long>(i) >= covers.size()) return "...";
  return covers[static_cast<size_t>(i)];
}

void cArtworkCatalogues::setTable(cEditor2& ed, const std::string& id) {
  if (id == ed.tableId) return;
  ed.tableId = id;
  const std::vector<std::string>& covers = ed.tableCovers[id];
  for (size_t k = 0; k < covers.size(); ++k) ed.polyGroups[std::to_string(k)].polys.clear();
  ed.setCurrentGroup("0");
  ed.setControlEnabled("playfield", ed.polyGroups.count("0") != 0);
  ed.setControlEnabled("cover1", ed.polyGroups.count("1") != 0);
  loadLampSizes(ed);
  ed.linkCoverLayers();
}

// ---- slot and owned-items files ---------------------------------------------------

std::string cArtworkPolyFiles::polyText(const cEditor2& ed) {
  cXMLWriter writer;
  writer.AddElement("editedTx");
  writer.Push();
  for (const auto& [key, group] : ed.polyGroups) {
    writer.AddElement("polyList");
    writer.SetAttribute("name", key);
    writer.Push();
    for (const sArtworkPoly& poly : group.polys) editorxml::WritePolyEntry(writer, poly, poly.kind);
    writer.Pop();
  }
  writer.Pop();
  writer.AddElement("lampBorder");
  writer.SetAttributeInt("lampBorderColor", static_cast<int32_t>(ed.lampMarks().lampBorderColor));
  writer.SetAttributeInt("lampBorderEna", ed.lampMarks().lampBorderEna);
  return PrintDocument(writer);
}

std::string cArtworkPolyFiles::ownedText(const cEditor2& ed) {
  cXMLWriter writer;
  for (const auto& [name, value] : ed.ownedItems) {
    writer.AddElement("itemOwned");
    writer.SetAttribute("name", name);
    writer.SetAttributeInt("value", value);
    if (value != 0) EditorPrint("save   %s %d \n", name.c_str(), value);
  }
  return PrintDocument(writer);
}

bool cArtworkPolyFiles::savePolyFile(cEditor2& ed, bool dryRun) {
  return editorxml::SaveText(ed.polyFileName().c_str(), polyText(ed), dryRun);
}

bool cArtworkPolyFiles::saveOwnedItems(cEditor2& ed, bool dryRun) {
  return editorxml::SaveText(ed.ownedFileName().c_str(), ownedText(ed), dryRun);
}

bool cArtworkPolyFiles::loadPolyFile(cEditor2& ed, bool skip) {
  ed.ResetPolyGroups();
  if (skip) return false;
  return editorxml::LoadText(ed.polyFileName().c_str(),
                             [&ed](const char* text, size_t length) { return readPolyText(ed, text, length); });
}

bool cArtworkPolyFiles::loadOwnedItems(cEditor2& ed, bool skip) {
  if (skip) return false;
  return editorxml::LoadText(ed.ownedFileName().c_str(),
                             [&ed](const char* text, size_t length) { return readOwnedText(ed, text, length); });
}

bool cArtworkPolyFiles::readPolyText(cEditor2& ed, const char* text, size_t length) {
  tinyxml2::XMLDocument document;
  const XMLElement* root = ParseRoot(document, text, length);
  if (root == nullptr) return false;

  // The groups go; nothing may point into them any more.
  ed.currentGroup = nullptr;
  ed.polyGroups.clear();
  if (const XMLElement* lists = root->FirstChildElement("editedTx")) {
    for (const XMLElement* list = lists->FirstChildElement("polyList"); list != nullptr;
         list = list->NextSiblingElement()) {
      const char* name = list->Attribute("name");
      if (name == nullptr) continue;
      qvector<sArtworkPoly>& polys = ed.polyGroups[name].polys;
      polys.clear();
      for (const XMLElement* entry = list->FirstChildElement("entry"); entry != nullptr;
           entry = entry->NextSiblingElement()) {
        sArtworkPoly poly = NewArtworkPoly();
        editorxml::ReadPolyEntry(entry, poly, poly.kind);
        polys.push_back(poly);
      }
    }
  }
  if (const XMLElement* border = root->FirstChildElement("lampBorder")) {
    ed.lampMarks().lampBorderColor = TruncToColor(
        editorxml::ReadDouble(border, "lampBorderColor", static_cast<int32_t>(ed.lampMarks().lampBorderColor)));
    ed.lampMarks().lampBorderEna =
        TruncToInt(editorxml::ReadDouble(border, "lampBorderEna", ed.lampMarks().lampBorderEna));
  }
  auto current = ed.polyGroups.find(ed.currentGroupKey);
  if (current != ed.polyGroups.end()) ed.currentGroup = &current->second.polys;
  return true;
}

bool cArtworkPolyFiles::readOwnedText(cEditor2& ed, const char* text, size_t length) {
  tinyxml2::XMLDocument document;
  const XMLElement* root = ParseRoot(document, text, length);
  if (root == nullptr) return false;
  ed.ownedItems.clear();
  for (const XMLElement* item = root->FirstChildElement("itemOwned"); item != nullptr;
       item = item->NextSiblingElement()) {
    const char* name = item->Attribute("name");
    if (name == nullptr) continue;
    const int32_t value = TruncToInt(editorxml::ReadDouble(item, "value", 0.0));
    if (value != 0) EditorPrint("load   %s %d \n", name, value);
    ed.ownedItems[name] = value;
  }
  ed.GrantFreeItems();
  return true;
}

// ---- the editor's forwards

bool cEditor2::loadTableInfo(const std::string& path) { return cArtworkCatalogues::loadTableInfo(*this, path); }

void cEditor2::loadTextureLibrary(const std::string& path) { cArtworkCatalogues::loadTextureLibrary(*this, path); }

bool cEditor2::loadLampSizes() { return cArtworkCatalogues::loadLampSizes(*this); }

bool cEditor2::saveLampSizes() { return cArtworkCatalogues::saveLampSizes(*this); }

std::string cEditor2::coverName(const std::string& index) { return cArtworkCatalogues::coverName(*this, index); }

void cEditor2::setTable(const std::string& id) { cArtworkCatalogues::setTable(*this, id); }

bool cEditor2::savePolyFile(bool dryRun) { return cArtworkPolyFiles::savePolyFile(*this, dryRun); }

bool cEditor2::saveOwnedItems(bool dryRun) { return cArtworkPolyFiles::saveOwnedItems(*this, dryRun); }

bool cEditor2::loadPolyFile(bool skip) { return cArtworkPolyFiles::loadPolyFile(*this, skip); }

bool cEditor2::loadOwnedItems(bool skip) { return cArtworkPolyFiles::loadOwnedItems(*this, skip); }

}  // namespace zqv
