// The table's animation file, script/<table>/<table>_animation.xml: the
// display type, dot texture, tint, sound channels and text settings, the
// animations with their frames (an atlas, else a 3D model of the display
// models' folder) and the idle page's texts.
#include <tinyxml2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dmd/dmd.h"
#include "dmd/dmd_animation.h"
#include "dmd/dmd_text_item.h"
#include "dmd/internal/animation_file.h"
#include "dmd/internal/settings.h"
#include "draw2d/atlas_map.h"
#include "draw2d/font.h"
#include "draw2d/sprite_manager.h"
#include "fs/xml_helpers.h"
#include "gfx/render_device.h"
#include "gfx/texture_manager.h"
#include "kernel/kernel.h"
#include "model/animation_control.h"
#include "model/animation_library.h"
#include "model/bounding_box.h"
#include "model/mesh.h"
#include "model/mesh_bone.h"
#include "model/object_entry.h"
#include "model/object_manager.h"
#include "model/object_optimization.h"
#include "model/object_properties.h"
#include "model/render_state.h"
#include "script/object_link.h"

namespace zqv {

namespace {

// Where the display models live, with their shared property file.
const char* const kModelFolder = "anim/common/deluxe/";
const char* const kModelProperties = "deluxe_common";
// Members per group of a display model's batcher: its dynamic-matrix code
// reads 64-entry arrays.
constexpr int32_t kModelBatchMembers = 64;
constexpr float kDefaultDelay = 2.0f;

// An integer attribute that may be "auto" (-1); false when it is neither.
bool ReadFrameCount(const tinyxml2::XMLElement* element, int32_t& value) {
  const char* text = element->Attribute("nframe");
  if (text == nullptr || text[0] == '\0') return true;
  if (std::string(text) == "auto") {
    value = -1;
    return true;
  }
  return element->QueryIntAttribute("nframe", &value) == tinyxml2::XML_SUCCESS;
}

bool HasText(const tinyxml2::XMLElement* element, const char* name) {
  const char* text = element->Attribute(name);
  return text != nullptr && text[0] != '\0';
}

}  // namespace

float ReadFloatAttribute(const tinyxml2::XMLElement* element, const char* name) {
  float value = 0.0f;
  if (element == nullptr || element->QueryFloatAttribute(name, &value) != tinyxml2::XML_SUCCESS) return 0.0f;
  return value;
}

std::string ReadStringAttribute(const tinyxml2::XMLElement* element, const char* name) {
  const char* text = element != nullptr ? element->Attribute(name) : nullptr;
  return text != nullptr ? std::string(text) : std::string();
}

bool cDMDAnimationFile::Load(cDMD& display, const std::string& folder, const std::string& table) {
  tinyxml2::XMLDocument* document = loadXMLDoc(folder + table, "_animation.xml", false);
  if (document == nullptr) return false;
  const tinyxml2::XMLElement* root = document->RootElement();
  cManTexture* textures = display.m_kernel != nullptr ? display.m_kernel->m_manTexture : nullptr;

  for (const tinyxml2::XMLElement* part = root != nullptr ? root->FirstChildElement() : nullptr; part != nullptr;
       part = part->NextSiblingElement()) {
    const std::string kind = part->Name();
    if (kind == "settings") {
      for (const tinyxml2::XMLElement* setting = part->FirstChildElement(); setting != nullptr;
           setting = setting->NextSiblingElement()) {
        ReadSetting(display, setting, textures);
      }
    } else if (kind == "animations") {
      ReadAnimationPart(display, part, textures);
    } else if (kind == "strings") {
      ReadStringsPart(display, part);
    }
  }
  delete document;
  cDMD::cLock lock(&display);
  display.m_debugCursor = display.m_animations.begin();
  return true;
}

void cDMDAnimationFile::ReadSetting(cDMD& display, const tinyxml2::XMLElement* setting, cManTexture* textures) {
  const std::string name = setting->Name();
  if (name == "sound") {
    display.Settings().AddSoundChannels(setting->Attribute("channel"));
  } else if (name == "texture") {
    const std::string path = ReadStringAttribute(setting, "path");
    const std::string file = ReadStringAttribute(setting, "file");
    if (!path.empty() && !file.empty() && textures != nullptr) {
      cTexture* texture = textures->Get(path, file, 0, MANAGER_STATIC, false);
      cDMD::cLock lock(&display);
      display.m_dotTexture = texture;
    }
  } else if (name == "color") {
    display.Settings().SetTint(ReadFloatAttribute(setting, "r"), ReadFloatAttribute(setting, "g"),
                               ReadFloatAttribute(setting, "b"));
  } else if (name == "position") {
    display.Settings().SetPosition(static_cast<int32_t>(AlignmentFromString(ReadStringAttribute(setting, "align"))),
                                   ReadFloatAttribute(setting, "x"), ReadFloatAttribute(setting, "y"));
  } else if (name == "display") {
    const std::string type = ReadStringAttribute(setting, "type");
    if (type == "DMD") display.SetDisplayMode(DMD_MODE_DMD);
    if (type == "LCD") display.SetDisplayMode(DMD_MODE_LCD);
  } else if (name == "scale") {
    display.Settings().SetScale(ReadFloatAttribute(setting, "value"));
  } else if (name == "margin") {
    display.Settings().SetMargin(ReadFloatAttribute(setting, "value"));
  }
}

void cDMDAnimationFile::ReadAnimationPart(cDMD& display, const tinyxml2::XMLElement* part, cManTexture* textures) {
  int32_t nframe = -1;
  int32_t fps = -1;
  if (!ReadFrameCount(part, nframe)) return;
  if (part->Attribute("fps") != nullptr && part->QueryIntAttribute("fps", &fps) != tinyxml2::XML_SUCCESS) return;
  const char* path = part->Attribute("path");
  // A colour screen finds its model textures beside the atlases.
  const bool searchPath = display.GetDisplayMode() == DMD_MODE_LCD && path != nullptr && textures != nullptr;
  if (searchPath) textures->AddSearchFolder(path);
  for (const tinyxml2::XMLElement* child = part->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    if (XMLHandle(display, child, nframe, fps, path, part->Attribute("stringFont"), part->Attribute("stringColor"),
                  part->Attribute("scaleFont"), nullptr) == 0) {
      std::printf("Unknow node :\n\t\tnode: %s\n", child->Name());
      std::fflush(stdout);
    }
  }
  if (searchPath) textures->RemoveSearchFolder(path);
}

void cDMDAnimationFile::ReadStringsPart(cDMD& display, const tinyxml2::XMLElement* part) {
  if (cDMDAnimation* found = display.FindAnimation("default")) {
    cDMD::cLock lock(&display);
    display.m_idleAnimation = found;
    return;
  }
  auto page = std::make_unique<cDMDAnimation>(&display);
  page->name = "default";
  for (const tinyxml2::XMLElement* item = part->FirstChildElement(); item != nullptr;
       item = item->NextSiblingElement()) {
    page->textItems.emplace_back(item, std::string(), 0xFFFFFFFFu, 1.0f);
  }
  cDMDAnimation* idle = page.get();
  display.StoreAnimation(std::move(page));
  cDMD::cLock lock(&display);
  display.m_idleAnimation = idle;
}

int32_t cDMDAnimationFile::XMLHandle(cDMD& display, const tinyxml2::XMLElement* element, int32_t nframe, int32_t fps,
                                     const char* path, const char* stringFont, const char* stringColor,
                                     const char* scaleFont, cDMDAnimation* parent) {
  if (element == nullptr || std::string(element->Name()) != "animation") return 1;
  if (const char* value = element->Attribute("path")) path = value;
  if (const char* value = element->Attribute("stringFont")) stringFont = value;
  if (const char* value = element->Attribute("stringColor")) stringColor = value;

  bool showOriginal = false;
  bool skipable = false;
  int32_t loop = 0;
  bool inverse = false;
  float delay = kDefaultDelay;
  bool showRemaining = false;
  int32_t priority = 0;
  // In this order; the first value of the wrong type ends the element.
  using tinyxml2::XML_SUCCESS;
  if (!ReadFrameCount(element, nframe)) return 0;
  if (HasText(element, "showOriginal") && element->QueryBoolAttribute("showOriginal", &showOriginal) != XML_SUCCESS)
    return 0;
  if (HasText(element, "skipable") && element->QueryBoolAttribute("skipable", &skipable) != XML_SUCCESS) return 0;
  if (HasText(element, "loop") && element->QueryIntAttribute("loop", &loop) != XML_SUCCESS) return 0;
  if (HasText(element, "inverse") && element->QueryBoolAttribute("inverse", &inverse) != XML_SUCCESS) return 0;
  if (HasText(element, "fps") && element->QueryIntAttribute("fps", &fps) != XML_SUCCESS) return 0;
  if (HasText(element, "delay") && element->QueryFloatAttribute("delay", &delay) != XML_SUCCESS) return 0;
  if (HasText(element, "show_remaining") &&
      element->QueryBoolAttribute("show_remaining", &showRemaining) != XML_SUCCESS) {
    return 0;
  }
  if (HasText(element, "priority") && element->QueryIntAttribute("priority", &priority) != XML_SUCCESS) return 0;

  const std::string id = ReadStringAttribute(element, "id");
  if (id.empty()) return 1;

  std::unique_ptr<cDMDAnimation> animation =
      CreateAnimation(display, id, path != nullptr ? path : "", ReadStringAttribute(element, "file"), nframe, fps);
  animation->delayFrames = 0.0f;
  animation->next = ReadStringAttribute(element, "next");
  animation->callback = ReadStringAttribute(element, "callback");
  animation->sound = ReadStringAttribute(element, "sound");
  int32_t randomSFX = 0;
  animation->randomSFX = element->QueryIntAttribute("randomSFX", &randomSFX) == XML_SUCCESS ? randomSFX : 0;

  uint32_t colour = 0xFFFFFFFFu;
  unsigned int hex = 0;
  if (stringColor != nullptr && stringColor[0] == '#' && std::sscanf(stringColor, "#%x", &hex) == 1) colour = hex;
  const float textScale = scaleFont != nullptr ? static_cast<float>(std::atof(scaleFont)) : 1.0f;

  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    if (std::string(child->Name()) == "strings") {
      animation->textItems.emplace_back(child, stringFont != nullptr ? stringFont : "", colour, textScale);
    } else {
      // A nested animation plays only as part of this one.
      XMLHandle(display, child, nframe, fps, path, stringFont, stringColor, scaleFont, animation.get());
    }
  }

  animation->delayFrames = static_cast<float>(fps) * delay;
  animation->playCount = loop + 1;
  animation->showOriginal = showOriginal ? 1 : 0;
  animation->skipable = skipable ? 1 : 0;
  animation->priority = priority;
  animation->inverse = inverse ? 1 : 0;
  animation->showRemaining = showRemaining ? 1 : 0;

  if (parent != nullptr) {
    parent->children.push_back(std::move(animation));
  } else {
    display.StoreAnimation(std::move(animation));
  }
  return 1;
}

std::unique_ptr<cDMDAnimation> cDMDAnimationFile::CreateAnimation(cDMD& display, const std::string& id,
                                                                  const std::string& path, const std::string& file,
                                                                  int32_t nframe, int32_t fps) {
  auto animation = std::make_unique<cDMDAnimation>(&display);
  animation->name = id;
  cManAtlasMap* atlases = display.m_kernel != nullptr ? display.m_kernel->m_manAtlasMap : nullptr;
  cManObject* objects = display.m_kernel != nullptr ? display.m_kernel->m_manObject : nullptr;

  cAtlasMap* atlas = nullptr;
  cObjectEntry* model = nullptr;
  if (!file.empty()) {
    if (atlases != nullptr) atlas = atlases->Load(path.empty() ? "./" : path, file, 0);
    if (atlas == nullptr && objects != nullptr) {
      model = objects->Search(file);
      if (model == nullptr) {
        model = objects->Load(kModelFolder, file, "", MANAGER_DYNAMIC, 0);
        if (model != nullptr) PrepareModel(display, model);
      }
    }
  }

  if (atlas != nullptr) {
    atlas->RefAdd();
    animation->atlas = atlas;
    animation->frameCount = nframe == -1 ? atlas->GetItemCount() : nframe;
  } else if (model != nullptr) {
    model->RefAdd();
    animation->model = model;
    animation->frameCount = 0;
    cMeshBone* bone = model->GetMeshBone();
    cAnimationLibrary* library = bone != nullptr ? bone->getAnimationLibrary() : nullptr;
    cAnimationControl* control = bone != nullptr ? bone->getAnimationControl() : nullptr;
    if (library != nullptr && control != nullptr) {
      const std::vector<std::string> names = library->getNames();
      if (!names.empty()) {
        control->setAnimation(names.front(), false);
        animation->frameCount = static_cast<int32_t>(control->getLength());
      }
    }
  } else {
    animation->frameCount = 0;
  }
  animation->fps = fps;
  return animation;
}

void cDMDAnimationFile::PrepareModel(cDMD& display, cObjectEntry* model) {
  std::unique_ptr<cScriptObjectLink> link;
  if (display.m_script != nullptr) link = std::make_unique<cScriptObjectLink>(display.m_script);
  LoadObjectXML(kModelFolder, kModelProperties, model, link.get());
  // Drawn by its batcher, farther meshes (larger z) first.
  for (cMesh* mesh = model->GetFirstMesh(); mesh != nullptr; mesh = mesh->Next) {
    sMeshRenderState::Write(mesh->RenderState->Optimized, 1);
    const float z = mesh->GetBoundingBox(false).GetCenter().z;
    sMeshRenderState::Write(mesh->RenderState->ZOrder, static_cast<int32_t>(-1000.0f * z));
  }
  auto batch = std::make_unique<cObjectOptimization>(-1);
  batch->addObject(model);
  batch->updateMatrices();
  batch->dynamics = 1;
  batch->skipHidden = 0;  // hidden members are moved out of sight instead
  batch->maxMembers = kModelBatchMembers;
  if (display.m_device != nullptr && display.m_device->GetCapValue(CXD3D_CAPS_BINDLESS) != 0) batch->multimaterial = 1;
  display.StoreModelBatch(model, std::move(batch));
}

sScreenRect cDMD::DrawText(cFont& font, const sTextDraw& draw) const {
  if (m_textDrawer) return m_textDrawer(font, draw);
  return font.DrawText(draw.x, draw.y, draw.clip[0], draw.clip[1], draw.clip[2], draw.clip[3], draw.flags, draw.colour,
                       nullptr, *draw.text);
}

}  // namespace zqv
