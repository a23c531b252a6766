// The object library: one XML file read by the editor's constructor.
#include <tinyxml2.h>

#include <memory>

#include "editor/editor.h"
#include "fs/xml_helpers.h"
#include "kernel/debug.h"

namespace zqv {

namespace {

using tinyxml2::XMLElement;

void LogUnknown(const char* format, const char* name) { XLog(LOG_FATAL, "cEditor", format, name); }

// "top" 1 ... "left" 6; 0 when the text is none of them.
int32_t IconCameraOf(const char* text) {
  static constexpr const char* kViews[6] = {"top", "bottom", "front", "back", "right", "left"};
  for (int32_t i = 0; i < 6; ++i) {
    if (std::string(text) == kViews[i]) return i + 1;
  }
  return 0;
}

void ReadEntryChildren(const XMLElement* element, sLibraryEntry& entry) {
  for (const XMLElement* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const std::string name = child->Name();
    if (name == "reference") {
      const char* group = child->Attribute("group");
      const char* position = child->Attribute("position");
      if (group != nullptr && position != nullptr) entry.references.emplace_back(group, position);
    } else if (name == "projecting") {
      const char* object = child->Attribute("object");
      const char* texture = child->Attribute("texture");
      if (object != nullptr && texture != nullptr) entry.projectings.emplace_back(object, texture);
    } else if (name == "mesh") {
      const char* id = child->Attribute("id");
      if (id == nullptr) continue;
      sMeshOverride& mesh = entry.meshes[id];
      const char* texture = child->Attribute("texture");
      const char* shader = child->Attribute("shader");
      const char* phy = child->Attribute("phy");
      mesh.texture = texture != nullptr ? texture : "";
      mesh.shader = shader != nullptr ? shader : "";
      mesh.phy = phy != nullptr ? phy : "";
    } else {
      LogUnknown("unknown editor entry [group::entry/base::%s]", child->Name());
    }
  }
}

void ReadGroup(const XMLElement* element, std::unordered_map<std::string, sLibraryGroup>& groups) {
  const char* id = element->Attribute("id");
  if (id == nullptr) return;
  const char* path = element->Attribute("path");
  sLibraryGroup& group = groups[id];
  bool flag = false;
  group.library = element->QueryBoolAttribute("library", &flag) == tinyxml2::XML_SUCCESS && flag;
  flag = false;
  group.baseform = element->QueryBoolAttribute("baseform", &flag) == tinyxml2::XML_SUCCESS && flag;
  int32_t priority = 10000;
  if (element->QueryIntAttribute("iconpriority", &priority) != tinyxml2::XML_SUCCESS) priority = 10000;
  group.iconpriority = priority;
  const char* camera = element->Attribute("iconcamera");
  if (camera == nullptr) {
    group.iconcamera = 0;
  } else if (const int32_t view = IconCameraOf(camera); view != 0) {
    group.iconcamera = view;
  }

  for (const XMLElement* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    const std::string name = child->Name();
    if (name != "entry" && name != "base") {
      LogUnknown("unknown editor entry [group::%s]", child->Name());
      continue;
    }
    const char* file = child->Attribute("file");
    if (file == nullptr) continue;
    sLibraryEntry entry;
    entry.path = path != nullptr ? path : "";
    entry.group = id;
    entry.file = file;
    const char* isStatic = child->Attribute("static");
    entry.isStatic = isStatic != nullptr && std::string(isStatic) == "true" ? 1 : 0;
    ReadEntryChildren(child, entry);
    if (name == "entry") {
      group.entries.push_back(std::move(entry));
    } else {
      group.bases.push_back(std::move(entry));
    }
  }
}

void ReadTexture(const XMLElement* element, std::unordered_map<std::string, sTextureSet>& textures,
                 std::unordered_map<std::string, sPaintSet>& paints) {
  const char* id = element->Attribute("id");
  if (id == nullptr) return;
  const char* artworkID = element->Attribute("artworkID");
  const char* pathText = element->Attribute("path");
  const std::string path = pathText != nullptr ? pathText : "";
  sTextureSet& set = textures[id];
  set.path = path;
  sPaintSet* paint = nullptr;
  if (artworkID != nullptr) {
    paint = &paints[artworkID];
    paint->path = path;
  }
  for (const XMLElement* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    if (std::string(child->Name()) != "entry") {
      LogUnknown("unknown editor entry [texture::%s]", child->Name());
      continue;
    }
    const char* file = child->Attribute("file");
    if (file == nullptr) continue;
    set.files.push_back(file);
    if (paint != nullptr) paint->files.push_back(file);
  }
}

void ReadPaint(const XMLElement* element, std::unordered_map<std::string, sPaintSet>& paints) {
  const char* id = element->Attribute("id");
  if (id == nullptr) return;
  sPaintSet& paint = paints[id];
  if (const char* path = element->Attribute("path")) paint.path = path;
  for (const XMLElement* child = element->FirstChildElement("entry"); child != nullptr;
       child = child->NextSiblingElement("entry")) {
    if (const char* file = child->Attribute("file")) paint.files.push_back(file);
  }
}

}  // namespace

void cEditor::loadLibrary(const std::string& libraryName) {
  ResetEditorMap(groups);
  ResetEditorMap(textures);
  std::unique_ptr<tinyxml2::XMLDocument> document(loadXMLDoc(libraryName, ".xml", false));
  if (document == nullptr) return;
  const XMLElement* root = document->FirstChildElement();
  if (root == nullptr) return;
  for (const XMLElement* element = root->FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    const std::string name = element->Name();
    if (name == "group") {
      ReadGroup(element, groups);
    } else if (name == "texture") {
      ReadTexture(element, textures, paints);
    } else if (name == "paint") {
      ReadPaint(element, paints);
    } else {
      LogUnknown("unknown editor entry [%s]", element->Name());
    }
  }
}

}  // namespace zqv
