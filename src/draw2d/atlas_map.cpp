#include "draw2d/atlas_map.h"

#include <tinyxml2.h>

#include <cmath>
#include <memory>

#include "fs/xml_helpers.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"

namespace zqv {

namespace {

bool ReadFloat(const tinyxml2::XMLElement* element, const char* name, float* out) {
  return element->QueryFloatAttribute(name, out) == tinyxml2::XML_SUCCESS;
}

}  // namespace

cAtlasMap::cAtlasMap(int32_t kind) : cManagerEx<TEXTURE_MEM_TYPE, cAtlasMap>(kind) {}

cAtlasMap::~cAtlasMap() {
  cXKernel* kernel = GetKernel();
  if (m_texture != nullptr && kernel->m_manTexture != nullptr) kernel->m_manTexture->ClearUp(m_texture);
}

sAtlasItem* cAtlasMap::FindItem(const char* name) {
  if (name == nullptr) return nullptr;
  auto found = m_items.find(name);
  return found != m_items.end() ? &found->second : nullptr;
}

void cAtlasMap::Load(const std::string& folder, const std::string& name) {
  std::unique_ptr<tinyxml2::XMLDocument> document(loadXMLDoc(folder + name + ".xml", nullptr, false));
  if (document == nullptr) return;
  const tinyxml2::XMLElement* root = document->FirstChildElement();
  if (root == nullptr) return;
  const int32_t version = root->IntAttribute("version", 0);
  bool linearFilterFix = true;
  if (root->Attribute("linearFilterFix") != nullptr) {
    bool value = false;
    linearFilterFix = root->QueryBoolAttribute("linearFilterFix", &value) == tinyxml2::XML_SUCCESS && value;
  }
  cManTexture* textures = GetKernel()->m_manTexture;

  for (const tinyxml2::XMLElement* child = root->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    const std::string element = child->Name();
    if (element == "texture") {
      ReadTexture(child, folder, textures);
    } else if (element == "items") {
      for (const tinyxml2::XMLElement* entry = child->FirstChildElement("item"); entry != nullptr;
           entry = entry->NextSiblingElement("item")) {
        // A broken position ends the whole description; the items read so
        // far stay.
        if (!ReadItem(entry, version, linearFilterFix)) return;
      }
    }
  }
}

void cAtlasMap::ReadTexture(const tinyxml2::XMLElement* child, const std::string& folder, cManTexture* textures) {
  const char* id = child->Attribute("id");
  if (id == nullptr) return;
  m_texture = textures != nullptr ? textures->Get(folder, id, 0, MANAGER_STATIC, false) : nullptr;
  if (m_texture == nullptr) return;
  m_texWidth = static_cast<float>(m_texture->GetWidth());
  m_texHeight = static_cast<float>(m_texture->GetHeight());
  ReadFloat(child, "texWidth", &m_texWidth);
  ReadFloat(child, "texHeight", &m_texHeight);
  m_width = 1024.0f;
  m_height = 768.0f;
  if (ReadFloat(child, "width", &m_width)) ReadFloat(child, "height", &m_height);
}

bool cAtlasMap::ReadItem(const tinyxml2::XMLElement* entry, int32_t version, bool linearFilterFix) {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  if (!ReadFloat(entry, "x", &x) || !ReadFloat(entry, "y", &y)) return false;
  if (!ReadFloat(entry, "width", &width) || !ReadFloat(entry, "height", &height)) return true;
  const char* itemName = entry->Attribute("name");
  if (itemName == nullptr) return true;
  x = std::fabs(x);
  y = std::fabs(y);
  width = std::fabs(width);
  height = std::fabs(height);

  sAtlasItem item;
  item.atlas = this;
  item.texture = m_texture;
  item.width = width;
  item.height = height;
  item.realWidth = width;
  item.realHeight = height;
  item.rotate = entry->BoolAttribute("rotate", false) ? 1 : 0;
  if (version == 4) {
    ReadFloat(entry, "deltaX", &item.deltaX);
    ReadFloat(entry, "deltaY", &item.deltaY);
    ReadFloat(entry, "realWidth", &item.realWidth);
    ReadFloat(entry, "realHeight", &item.realHeight);
  }
  float left = x;
  float top = y;
  float right = x + width;
  float bottom = y + height;
  ReadFloat(entry, "offsetX", &right);
  ReadFloat(entry, "offsetY", &bottom);
  if (linearFilterFix) {
    left += 1.0f;
    top += 1.0f;
    right -= 1.0f;
    bottom -= 1.0f;
  }
  if (version == 0) {
    left += 1.0f;
    top += 1.0f;
  } else if (version == 2) {
    right += 1.0f;
    bottom += 1.0f;
  }
  if (version == 0 || version == 2 || version == 3 || version == 4) {
    left /= m_texWidth;
    right /= m_texWidth;
    top /= m_texHeight;
    bottom /= m_texHeight;
  }
  item.uLeft = left;
  item.vTop = top;
  item.uRight = right;
  item.vBottom = bottom;
  m_items[itemName] = item;
  return true;
}

cManAtlasMap::cManAtlasMap() : cManagerThreadSafe<cAtlasMap>(COLLECT_ATLASMAPS) {}

cManAtlasMap::~cManAtlasMap() { Shutdown(); }

cAtlasMap* cManAtlasMap::Load(const std::string& folder, const std::string& name, int32_t value) {
  cAtlasMap* atlas = nullptr;
  if (!BeginLoad(name, atlas, MANAGER_STATIC, [](cAtlasMap*) { return false; })) return atlas;
  atlas = new cAtlasMap(MANAGER_STATIC);
  atlas->Load(folder, name);
  FinishLoad(folder, name, atlas, MANAGER_STATIC, value, atlas->GetItemCount() == 0);
  return atlas;
}

sAtlasItem* cManAtlasMap::FindItem(const std::string& name) {
  sAtlasItem* found = nullptr;
  ForEach([&](cAtlasMap* atlas) {
    found = atlas->FindItem(name.c_str());
    return found == nullptr;
  });
  return found;
}

}  // namespace zqv
