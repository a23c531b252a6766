#include "effects/lamp_light.h"

#include <tinyxml2.h>

#include <cstdio>
#include <memory>

#include "draw2d/atlas_map.h"
#include "draw2d/sprite_manager.h"
#include "fs/xml_helpers.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "kernel/number_util.h"
#include "model/mesh.h"

namespace zqv {

namespace {

cTexture* SearchTexture(const std::string& name) {
  cXKernel* kernel = GetKernel();
  return kernel != nullptr && kernel->m_manTexture != nullptr ? kernel->m_manTexture->Search(name) : nullptr;
}

}  // namespace

cLampLightPart::cLampLightPart(const std::string& imageName, float left, float top, float right, float bottom)
    : m_imageName(imageName), m_rect{left, top, right, bottom} {
  // A part without an image draws nothing; a search for "" would only log.
  if (m_imageName.empty()) return;
  cXKernel* kernel = GetKernel();
  if (kernel != nullptr && kernel->m_manAtlasMap != nullptr) m_atlasItem = kernel->m_manAtlasMap->FindItem(m_imageName);
  if (m_atlasItem != nullptr) return;
  m_texture = SearchTexture(m_imageName);
  if (m_texture != nullptr) return;
  if (m_imageName.find("lightmap155") != std::string::npos) {
    m_texture = SearchTexture("lightmap_base_combine");
    m_substituted = 1;
  }
  if (m_imageName.find("env155") != std::string::npos) {
    m_texture = SearchTexture("light_combine");
    m_substituted = 1;
  }
}

cLampLight::cLampLight(const std::string& folder, const std::string& prefix, cMesh* mesh, cTexture*) : m_mesh(mesh) {
  if (mesh == nullptr || mesh->l_pPhySettings.Device != kLampDeviceBigLamp) return;
  int32_t number = 0;
  if (std::sscanf(mesh->Name.c_str(), "biglamp%d", &number) != 1) return;
  m_lampIndex = number - 100;
  std::string digits;
  IntToStringPadded(digits, m_lampIndex, 2, '0');
  m_fileName = prefix + digits;

  std::unique_ptr<tinyxml2::XMLDocument> document(loadXMLDoc(folder + "/" + m_fileName, ".xml", false));
  if (document == nullptr) {
    m_parts.push_back(new cLampLightPart(m_fileName, 0.0f, 0.0f, 1.0f, 1.0f));
    return;
  }
  if (const tinyxml2::XMLElement* root = document->FirstChildElement()) {
    for (const tinyxml2::XMLElement* part = root->FirstChildElement("part"); part != nullptr;
         part = part->NextSiblingElement("part")) {
      float rect[4];
      if (part->QueryFloatAttribute("x", &rect[0]) != tinyxml2::XML_SUCCESS ||
          part->QueryFloatAttribute("y", &rect[1]) != tinyxml2::XML_SUCCESS ||
          part->QueryFloatAttribute("z", &rect[2]) != tinyxml2::XML_SUCCESS ||
          part->QueryFloatAttribute("w", &rect[3]) != tinyxml2::XML_SUCCESS) {
        continue;
      }
      const char* file = part->Attribute("file");
      m_parts.push_back(new cLampLightPart(file != nullptr ? file : "", rect[0], rect[1], rect[2], rect[3]));
    }
  }
  if (m_parts.empty()) return;
  m_vertexList = new sSpriteVertexList();
  for (const cLampLightPart* part : m_parts) {
    m_vertexList->AddAtlasQuad(part->m_rect[0], part->m_rect[1], part->m_rect[2], part->m_rect[3], 0xFFFFFFFFu,
                               part->m_atlasItem, 0, nullptr);
  }
}

cLampLight::~cLampLight() {
  delete m_vertexList;
  m_vertexList = nullptr;
  for (cLampLightPart*& part : m_parts) {
    delete part;
    part = nullptr;
  }
  m_parts.clear();
}

}  // namespace zqv
