#include "ui/dialog_loader.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "draw2d/atlas_map.h"
#include "draw2d/font_manager.h"
#include "fs/xml_helpers.h"
#include "gfx/render_device.h"
#include "gfx/shader_manager.h"
#include "gfx/texture_manager.h"
#include "kernel/arithmetic_expression.h"
#include "kernel/debug.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/text_util.h"
#include "kernel/thread_pool.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"
#include "ui/dialog.h"
#include "ui/dialog_border.h"
#include "ui/dialog_button.h"
#include "ui/dialog_checkbox.h"
#include "ui/dialog_container.h"
#include "ui/dialog_dyn_button.h"
#include "ui/dialog_events.h"
#include "ui/dialog_expression.h"
#include "ui/dialog_image.h"
#include "ui/dialog_progress_bar.h"
#include "ui/dialog_radio_panel.h"
#include "ui/dialog_registry.h"
#include "ui/dialog_script.h"
#include "ui/dialog_scroller.h"
#include "ui/dialog_selecter.h"
#include "ui/dialog_settings.h"
#include "ui/dialog_settings_store.h"
#include "ui/dialog_slider.h"
#include "ui/dialog_text.h"
#include "ui/dialog_text_box.h"
#include "ui/dialog_text_scroller.h"
#include "ui/dialog_values.h"

namespace zqv {

namespace {

using tinyxml2::XMLElement;

constexpr uint32_t kLeftTop = DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP;

cXKernel* LoaderKernel() { return DialogKernel(); }

int32_t RunningDeviceId() {
  cXKernel* kernel = LoaderKernel();
  return kernel != nullptr && kernel->m_d3d != nullptr ? kernel->m_d3d->GetDeviceId() : CXD3D_DEVICEID_UNKNOW;
}

bool WordNamesDevice(const std::string& word, int32_t id) {
  if (word == "pc") return id == CXD3D_DEVICEID_PC;
  if (word == "xo") return id == CXD3D_DEVICEID_XO;
  if (word == "ps4") return id == CXD3D_DEVICEID_PS4;
  if (word == "switch") return id == CXD3D_DEVICEID_SWITCH;
  if (word == "ios") return id >= 9 && id <= 20;  // the tablet, phone and player models
  if (word == "android") return id == 21;
  return false;
}

// tinyxml2's typed reading: absent gives the fallback, a text that does not
// parse gives false or 0.
bool ReadBool(const XMLElement* element, const char* name, bool absent) {
  if (element->Attribute(name) == nullptr) return absent;
  bool value = false;
  return element->QueryBoolAttribute(name, &value) == tinyxml2::XML_SUCCESS && value;
}

int32_t ReadInt(const XMLElement* element, const char* name) {
  int value = 0;
  return element->QueryIntAttribute(name, &value) == tinyxml2::XML_SUCCESS ? value : 0;
}

float ReadFloat(const XMLElement* element, const char* name) {
  float value = 0.0f;
  return element->QueryFloatAttribute(name, &value) == tinyxml2::XML_SUCCESS ? value : 0.0f;
}

sDialogRect ReadRect(const XMLElement* element, const char* name) {
  sDialogRect r;
  ParseDimension(r, element->Attribute(name));
  return r;
}

bool Has(const XMLElement* element, const char* name) { return element->Attribute(name) != nullptr; }

bool TagIs(const XMLElement* element, const char* tag) {
  return element != nullptr && element->Name() != nullptr && std::strcmp(element->Name(), tag) == 0;
}

// The value of an expression attribute.
ArithmeticExpressionNode SolveAttribute(const char* text) {
  ArithmeticExpression expression(text);
  ArithmeticExpressionNode result;
  expression.Solve(result);
  return result;
}

const char* ControlNameOf(const cDialogBase* control) {
  return control != nullptr && control->GetName() != nullptr ? control->GetName() : "";
}

}  // namespace

bool PlatformWordsMatch(const char* words, int32_t deviceId) {
  if (words == nullptr) return false;
  for (const std::string& word : SplitString(words, "|", false)) {
    if (WordNamesDevice(word, deviceId)) return true;
  }
  return false;
}

void RemoveTopLevelDialogByTag(cDialogBase* root) {
  if (root == nullptr || root->GetTag() == nullptr) return;
  std::vector<cDialogBase*>& roots = TopLevelDialogs();
  for (auto entry = roots.begin(); entry != roots.end(); ++entry) {
    const char* tag = (*entry)->GetTag();
    if (tag != nullptr && std::strcmp(tag, root->GetTag()) == 0) {
      roots.erase(entry);
      return;
    }
  }
}

cDialogLoader::cDialogLoader() = default;

cDialogLoader::~cDialogLoader() = default;

bool cDialogLoader::IsTrue(const char* text) { return text != nullptr && std::strcmp(text, "true") == 0; }

void cDialogLoader::ReadSaver(const XMLElement* element) {
  if (element == nullptr) return;  // the declarations of earlier sets stay
  cDialogSettings& store = DialogSettingsStore();
  store.Reset();
  for (const XMLElement* entry = element->FirstChildElement(); entry != nullptr; entry = entry->NextSiblingElement()) {
    const bool write = entry->BoolAttribute("write", true);
    if (std::strcmp(entry->Name(), "control") == 0) {
      std::vector<std::string> names;
      for (const char* attribute : {"name", "alternative"}) {
        if (const char* text = entry->Attribute(attribute)) names.emplace_back(text);
      }
      if (!names.empty()) store.AddControlEntry(names, write);
      continue;
    }
    const char* name = entry->Attribute("name");
    const char* type = entry->Attribute("type");
    if (name == nullptr || type == nullptr) continue;
    // Emptied just above: write="false" adds nothing.
    if (std::strcmp(type, "float") == 0) {
      store.AddFloatExtension(name, entry->FloatAttribute("defaultValue", 0.0f), write);
    } else if (std::strcmp(type, "string") == 0) {
      const char* text = entry->Attribute("defaultValue");
      store.AddStringExtension(name, text != nullptr ? text : "", write);
    }
  }
  store.ApplyExtensions();
  store.ApplyPendingValues();
}

void cDialogLoader::KeepDocument(tinyxml2::XMLDocument* document) {
  cXScopedLock guard(m_lock);
  m_documents.emplace_back(document);
}

void cDialogLoader::AddPostLoadTask(std::function<void()> task) {
  cXScopedLock guard(m_lock);
  m_postLoadTasks.push_back(std::move(task));
}

void cDialogLoader::RunPostLoadTasks() {
  cXScopedLock guard(m_lock);
  while (!m_postLoadTasks.empty()) {
    std::function<void()> task = std::move(m_postLoadTasks.front());
    m_postLoadTasks.pop_front();
    if (task) task();
  }
}

cDialogBase* cDialogLoader::FindTemplate(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const std::unique_ptr<cDialogBase>& entry : m_templates) {
    if (entry->GetName() != nullptr && std::strcmp(entry->GetName(), name) == 0) return entry.get();
  }
  return nullptr;
}

// --- the load -------------------------------------------------------------------

cDialog* cDialogLoader::Load(const std::string& folder, const std::string& setName, iBaseEventEntry* screen) {
  sDialogFrameworkSettings& settings = GetDialogFrameworkSettings();
  DialogSettingsStore();
  RegisterDialogExpressionBuiltins();
  settings.ratioKeep = false;
  settings.newStyle = false;
  if (screen != nullptr && screen->GetKernel() != nullptr) settings.kernel = screen->GetKernel();

  m_folder = folder == "./" ? std::string() : folder;
  m_setName = setName;

  cXKernel* kernel = LoaderKernel();
  if (kernel != nullptr && kernel->m_manSound != nullptr) {
    // Controls play "click" by default.
    kernel->m_manSound->LoadSFX("click", "/sound/click");
  }

  tinyxml2::XMLDocument* document = loadXMLDoc(m_folder + m_setName, ".xml", false);
  if (document == nullptr) return nullptr;
  KeepDocument(document);
  const XMLElement* top = document->FirstChildElement();
  if (top == nullptr) {
    m_documents.clear();
    return nullptr;
  }
  cDialog* root = ReadRoot(top, screen);

  {
    cThreadPool pool(0, -1);
    ReadLoadSection(top->FirstChildElement("load"), root, &pool);
    pool.WaitIdle();
    ReadTemplate(top->FirstChildElement("templates"));
    const XMLElement* menu = top->FirstChildElement("menu");
    if (menu != nullptr) ReadMenus(menu, root);
    pool.WaitIdle();
    RunPostLoadTasks();
    ReadSaver(top->FirstChildElement("saver"));
    cXScopedLock guard(m_lock);
    m_documents.clear();
  }

  root->flags |= DIALOG_FLAG_LAYOUT | DIALOG_FLAG_RECT;
  for (cDialogBase* child : root->GetChildren()) child->InvalidateTree();
  RunQueuedDialogEvents();
  // The root owns the templates: scripts copied from them live as long.
  std::swap(m_templates, root->templates);
  return root;
}

cDialog* cDialogLoader::ReadRoot(const XMLElement* element, iBaseEventEntry* screen) {
  const char* name = element->Attribute("name");
  auto* root = new cDialog(screen, name != nullptr ? name : "menu");
  root->SetShaderName("standard");
  sDialogFrameworkSettings& settings = GetDialogFrameworkSettings();
  if (ReadBool(element, "useAtlas", false)) settings.useAtlas = true;
  if (ReadBool(element, "separatedDialog", false)) root->SetSeparated(true);
  settings.ratioKeep = ReadBool(element, "ratioKeep", false);
  if (Has(element, "alphaType")) settings.alphaType = ReadInt(element, "alphaType");
  settings.newStyle = ReadBool(element, "newStyle", false);
  if (Has(element, "ratioKeepDimension")) {
    sDialogRect reference = ReadRect(element, "ratioKeepDimension");
    settings.referenceSize = sDialogPoint{reference.left, reference.top};
  }
  root->SetTag(m_setName.c_str());
  RemoveTopLevelDialogByTag(root);
  TopLevelDialogs().push_back(root);
  return root;
}

void cDialogLoader::ReadLoadSection(const XMLElement* element, cDialogBase* root, cThreadPool* pool) {
  (void)root;
  if (element == nullptr || pool == nullptr) return;
  cXKernel* kernel = LoaderKernel();
  pool->Post(
      [kernel] {
        if (kernel != nullptr && kernel->m_manTexture != nullptr) {
          kernel->m_manTexture->Get("texture/", "menuDebug", 2, 1, false);
        }
      },
      "", "");
  const int32_t device = RunningDeviceId();
  for (const XMLElement* entry = element->FirstChildElement(); entry != nullptr; entry = entry->NextSiblingElement()) {
    const char* platform = entry->Attribute("platform");
    const bool applies = platform == nullptr || PlatformWordsMatch(platform, device);
    const bool atlas = TagIs(entry, "atlas");
    const bool texture = TagIs(entry, "texture");
    // Its presence turns atlases on, whatever its value and the platform.
    if ((atlas || texture) && Has(entry, "useAtlas")) GetDialogFrameworkSettings().useAtlas = true;
    if (!applies) continue;
    // Jobs read their attributes when they run; the document lives until
    // the end of the load. An entry without "path" uses no folder.
    auto text = [entry](const char* name) {
      const char* value = entry->Attribute(name);
      return std::string(value != nullptr ? value : "");
    };
    if (atlas && Has(entry, "file")) {
      pool->Post(
          [kernel, text] {
            if (kernel->m_manAtlasMap != nullptr) kernel->m_manAtlasMap->Load(text("path"), text("file"), 2);
          },
          "", "");
    } else if (texture && Has(entry, "file")) {
      pool->Post(
          [kernel, text] {
            if (kernel->m_manTexture != nullptr) kernel->m_manTexture->Get(text("path"), text("file"), 2, 1, false);
          },
          "", "");
    } else if (TagIs(entry, "font") && Has(entry, "file")) {
      pool->Post(
          [kernel, text] {
            if (kernel->m_manFont != nullptr) kernel->m_manFont->CreateFont(text("path"), text("file"));
          },
          "", "");
    } else if (TagIs(entry, "sound") && Has(entry, "id") && Has(entry, "file")) {
      pool->Post(
          [kernel, text] {
            if (kernel->m_manSound != nullptr) kernel->m_manSound->LoadSFX(text("id"), text("file"));
          },
          "", "");
    } else if (TagIs(entry, "shader") && Has(entry, "path") && Has(entry, "file")) {
      pool->Post(
          [kernel, text] {
            if (kernel->m_manShader != nullptr) kernel->m_manShader->Get(text("path"), text("file"), text("file"), 1);
          },
          "", "");
    }
  }
}

void cDialogLoader::ReadTemplate(const XMLElement* element) {
  if (element == nullptr || element->FirstChildElement() == nullptr) return;
  for (const XMLElement* entry = element->FirstChildElement(); entry != nullptr; entry = entry->NextSiblingElement()) {
    auto holder = std::make_unique<cDialog>();
    if (Has(entry, "name")) holder->SetName(entry->Attribute("name"));
    ReadSiblings(entry->FirstChildElement(), holder.get(), 0);
    m_templates.push_back(std::move(holder));
  }
}

void cDialogLoader::ReadMenus(const XMLElement* first, cDialogBase* parent) { ReadSiblings(first, parent, 0); }

void cDialogLoader::ReadSiblings(const XMLElement* first, cDialogBase* parent, int32_t position) {
  for (const XMLElement* element = first; element != nullptr; element = element->NextSiblingElement()) {
    ReadElement(element, parent, position++);
  }
}

// --- elements ----------------------------------------------------------------------

void cDialogLoader::ReadElement(const XMLElement* element, cDialogBase* parent, int32_t position) {
  if (element == nullptr || parent == nullptr) return;
  const char* tag = element->Name() != nullptr ? element->Name() : "";
  if (std::strcmp(tag, "dialog") == 0 || std::strcmp(tag, "menu") == 0) {
    ReadDialog(element, parent, position);
  } else if (std::strcmp(tag, "window") == 0) {
    ReadWindow(element, parent, position);
  } else if (std::strcmp(tag, "image") == 0) {
    ReadImage(element, parent, position);
  } else if (std::strcmp(tag, "label") == 0) {
    ReadControl<cDialogText>(element, parent, position);
  } else if (std::strcmp(tag, "button") == 0) {
    ReadControl<cDialogButton>(element, parent, position);
  } else if (std::strcmp(tag, "checkbox") == 0) {
    ReadControl<cDialogCheckbox>(element, parent, position);
  } else if (std::strcmp(tag, "radiopanel") == 0) {
    ReadControl<cDialogRadioPanel>(element, parent, position);
  } else if (std::strcmp(tag, "slider") == 0) {
    ReadControl<cDialogSlider>(element, parent, position);
  } else if (std::strcmp(tag, "selecter") == 0) {
    ReadControl<cDialogSelecter>(element, parent, position);
  } else if (std::strcmp(tag, "progressbar") == 0) {
    ReadControl<cDialogProgressBar>(element, parent, position);
  } else if (std::strcmp(tag, "border") == 0) {
    ReadControl<cDialogBorder>(element, parent, position);
  } else if (std::strcmp(tag, "scroller") == 0) {
    ReadControl<cDialogScroller>(element, parent, position);
  } else if (std::strcmp(tag, "container") == 0) {
    ReadControl<cDialogContainer>(element, parent, position);
  } else if (std::strcmp(tag, "textbox") == 0) {
    ReadControl<cDialogTextBox>(element, parent, position);
  } else if (std::strcmp(tag, "labelscroller") == 0) {
    ReadControl<cDialogTextScroller>(element, parent, position);
  } else if (std::strcmp(tag, "dynbutton") == 0) {
    ReadControl<cDialogDynButton>(element, parent, position);
  } else if (std::strcmp(tag, "events") == 0) {
    ReadEvents(element, parent);
  } else if (std::strcmp(tag, "items") == 0) {
    // Only a roller's items mean something; rollers come with their class.
  } else if (std::strcmp(tag, "external") == 0) {
    ReadExternal(element, parent, position);
  } else {
    // Also the tags whose classes are still to come.
    XLog(LOG_FATAL, "cDialogLoader", "INVALID ELEMENT: %s", tag);
  }
}

void cDialogLoader::ReadExternal(const XMLElement* element, cDialogBase* parent, int32_t position) {
  const char* file = element->Attribute("file");
  if (file == nullptr) return;
  tinyxml2::XMLDocument* document = loadXMLDoc(m_folder + file, ".xml", false);
  if (document == nullptr) return;
  KeepDocument(document);
  const XMLElement* top = document->FirstChildElement();
  if (top == nullptr) return;
  // The including file's count goes on after the "external" element.
  ReadSiblings(top->FirstChildElement(), parent, position);
}

template <class T>
T* cDialogLoader::CreateControl(const XMLElement* element, cDialogBase* parent, int32_t position) {
  const char* name = element->Attribute("name");
  cDialogBase* existing = name != nullptr ? parent->FindChild(name) : nullptr;
  T* control = nullptr;
  if (existing != nullptr) {
    control = dynamic_cast<T*>(existing);
    if (control == nullptr || existing->GetType() != T::kTypeId) {
      XLog(LOG_ERROR, "cDialogLoader", "Element <%s> reuses [%s] of another kind, skipped",
           element->Name() != nullptr ? element->Name() : "", name);
      return nullptr;
    }
  } else {
    const bool addGlobal = ReadBool(element, "addGlobal", true);
    control = name != nullptr ? new T(name) : new T(static_cast<const char*>(nullptr));
    control->SetLayer(position);
    parent->AddChild(control, addGlobal);
    control->SetDimension(0.0f, 0.0f, 1.0f, 1.0f);
    control->SetAlign(kLeftTop);
  }
  control->flags |= DIALOG_FLAG_LAYOUT | DIALOG_FLAG_RECT;
  parent->InvalidateLayout();
  for (cDialogBase* child : control->GetChildren()) child->InvalidateTree();
  ReadCommonAttributes(element, control, parent);
  return control;
}

template <class T>
T* cDialogLoader::ReadControl(const XMLElement* element, cDialogBase* parent, int32_t position) {
  T* control = CreateControl<T>(element, parent, position);
  if (control != nullptr) ReadSiblings(element->FirstChildElement(), control, 0);
  return control;
}

void cDialogLoader::ReadDialog(const XMLElement* element, cDialogBase* parent, int32_t position) {
  cDialog* control = CreateControl<cDialog>(element, parent, position);
  if (control == nullptr) return;
  if (Has(element, "stretch")) control->SetStretch(ReadBool(element, "stretch", false));
  ReadSiblings(element->FirstChildElement(), control, 0);
}

void cDialogLoader::ReadWindow(const XMLElement* element, cDialogBase* parent, int32_t position) {
  cDialog* control = CreateControl<cDialog>(element, parent, position);
  if (control == nullptr) return;
  if (const char* dimension = element->Attribute("textureDimension")) {
    ArithmeticExpressionNode size = SolveAttribute(dimension);
    if (size.isVector2) {
      control->SetPixelSize(size.vector.x, size.vector.y);
    } else {
      control->SetTextureDimension(dimension, 1.0f);
    }
  }
  ReadSiblings(element->FirstChildElement(), control, 0);
}

void cDialogLoader::ReadImage(const XMLElement* element, cDialogBase* parent, int32_t position) {
  cDialogImage* image = CreateControl<cDialogImage>(element, parent, position);
  if (image == nullptr) return;
  if (const char* flip = element->Attribute("flip")) {
    int32_t bits = 0;
    if (std::strcmp(flip, "normal") != 0) {
      if (std::strstr(flip, "horizontal") != nullptr) bits |= DIALOG_FLIP_HORIZONTAL;
      if (std::strstr(flip, "vertical") != nullptr) bits |= DIALOG_FLIP_VERTICAL;
    }
    image->SetFlip(bits);
  }
  if (Has(element, "axis")) {
    sDialogRect axis = ReadRect(element, "axis");
    image->SetAxis(axis.left, axis.top);
  }
  if (Has(element, "blend")) image->SetBlend(ReadBool(element, "blend", false) ? 1 : 0);
  if (Has(element, "alphaCheck")) image->SetAlphaCheck(ReadBool(element, "alphaCheck", false));
  if (Has(element, "rotate")) image->SetRotation(ReadFloat(element, "rotate"));
  if (Has(element, "flashing")) image->SetFlashing(ReadBool(element, "flashing", false));
  if (Has(element, "flashingSpeed")) image->SetFlashingSpeed(ReadInt(element, "flashingSpeed"));
  if (const char* texture = element->Attribute("texture")) image->SetTexture(texture);
  if (Has(element, "stretch")) image->SetStretch(ReadBool(element, "stretch", false));
  if (const char* type = element->Attribute("stretchType")) {
    image->SetStretchType(std::strcmp(type, "inside") == 0 ? 1 : (std::strcmp(type, "outside") == 0 ? 2 : 0));
  }
  if (const char* ratio = element->Attribute("stretchAspectRatio")) {
    image->SetStretchAspectRatio(static_cast<float>(SolveAttribute(ratio).value));
  }
  if (Has(element, "mouseDown")) image->SetMouseDown(ReadBool(element, "mouseDown", false));
  ReadSiblings(element->FirstChildElement(), image, 0);
}

// --- common attributes ------------------------------------------------------------------

void cDialogLoader::ApplyTemplate(cDialogBase* control, cDialogBase* source, const std::string& prefix,
                                  const std::string& postfix) {
  // The copy of a template's settings comes with the templates' own step.
  (void)control;
  (void)source;
  (void)prefix;
  (void)postfix;
}

void cDialogLoader::ReadCommonAttributes(const XMLElement* element, cDialogBase* control, cDialogBase* parent) {
  const bool hasTemplate = Has(element, "template");
  if (!control->AreAttributesRead()) {
    control->SetAttributesRead(true);
    cDialogBase* holder = hasTemplate ? FindTemplate(element->Attribute("template")) : nullptr;
    if (holder != nullptr && holder->GetFirstChild() != nullptr) {
      const std::string name = ControlNameOf(control);
      std::string prefix = ReadBool(element, "templatePrefix", false) ? name + "#" : std::string();
      std::string postfix = ReadBool(element, "templatePostfix", false) ? name : std::string();
      ApplyTemplate(control, holder->GetFirstChild(), prefix, postfix);
    }
  }
  if (Has(element, "clickable")) control->clickable = ReadBool(element, "clickable", false);
  if (const char* shader = element->Attribute("shader")) control->SetShaderName(shader);
  if (const char* picture = element->Attribute("selectImage")) {
    control->SetSelectKey(true, true);
    control->SetSelectTexture(picture);
  }
  if (const char* picture = element->Attribute("selectBorder")) {
    control->SetSelectKey(true, false);
    control->SetSelectTexture(picture);
  }
  if (const char* shader = element->Attribute("selectImageShader")) control->SetSelectShader(shader);
  if (Has(element, "selectScale") && control->highlight != nullptr) {
    control->highlight->SetScale(ReadFloat(element, "selectScale"));
  }
  if (const char* pulse = element->Attribute("selectPulse")) ParseVector(control->selectPulse, pulse);
  if (Has(element, "selectPulseOnlyText")) control->selectPulseOnlyText = ReadBool(element, "selectPulseOnlyText", false);
  if (Has(element, "selectSpeed")) control->selectSpeed = ReadFloat(element, "selectSpeed");
  if (Has(element, "anchorName") && Has(element, "anchorPosition")) {
    sDialogRect at = ReadRect(element, "anchorPosition");
    control->SetAnchor(element->Attribute("anchorName"), at.left, at.top);
  }
  if (Has(element, "anchorSizeName") && Has(element, "anchorSizePosition")) {
    sDialogRect at = ReadRect(element, "anchorSizePosition");
    control->SetAnchorSize(element->Attribute("anchorSizeName"), at.left, at.top);
  }
  if (Has(element, "dimension")) control->SetDimension(ReadRect(element, "dimension"));
  if (const char* clipAlign = element->Attribute("clipAlign")) {
    if (std::strcmp(clipAlign, "RELATIVE") == 0) control->SetClipMode(1);
  }
  if (Has(element, "clip")) control->SetClip(ReadRect(element, "clip"));
  if (Has(element, "overrideDimension")) {
    sDialogRect r = ReadRect(element, "overrideDimension");
    control->SetOverrideDimension(r.left, r.top, r.right, r.bottom);
  }
  if (const char* colour = element->Attribute("defaultColor")) {
    sDialogColor c;
    ParseColor(c, colour);
    control->SetColor(c);
  }
  if (Has(element, "margin")) control->SetMargin(ReadRect(element, "margin"));
  if (Has(element, "visible")) control->SetVisible(ReadBool(element, "visible", false), true);
  if (const char* platform = element->Attribute("platform")) {
    // Hidden, then shown for each word that names the running device.
    control->SetVisible(false, true);
    const int32_t device = RunningDeviceId();
    for (const std::string& word : SplitString(platform, "|", false)) {
      if (WordNamesDevice(word, device)) control->SetVisible(true, true);
    }
  }
  if (const char* target = element->Attribute("target")) control->SetTarget(target);
  if (Has(element, "scale")) control->SetScale(ReadFloat(element, "scale"));
  if (Has(element, "alpha")) control->SetAlpha(ReadFloat(element, "alpha"));
  if (const char* align = element->Attribute("align")) {
    control->SetAlign(TagIs(element, "label") ? ParseTextAlignFlags(align) : ParseAlignFlags(align));
  } else if (!hasTemplate) {
    if (parent == nullptr) {
      control->SetAlign(kLeftTop);
    } else if (control->GetAlign() == kLeftTop) {
      control->SetAlign(parent->GetAlign());
    }
  }
  if (const char* font = element->Attribute("defaultFontName")) control->SetDefaultFontName(font);
  if (const char* tag = element->Attribute("tag")) control->SetTag(tag);
  if (Has(element, "enable")) control->SetEnable(ReadBool(element, "enable", false));
  if (Has(element, "disabled")) control->SetDisabled(ReadBool(element, "disabled", false));
  if (Has(element, "multiTouch")) control->SetMultiTouch(ReadBool(element, "multiTouch", false));
  if (Has(element, "layer")) control->SetLayer(ReadInt(element, "layer"));
  if (Has(element, "spriteLayer")) {
    control->SetSpriteLayer(ReadInt(element, "spriteLayer"));
  } else if (parent != nullptr) {
    control->SetSpriteLayer(parent->GetWorldSpriteLayer());
  }
  if (Has(element, "selectedSpriteLayer") && control->highlight != nullptr) {
    control->highlight->SetSpriteLayer(ReadInt(element, "selectedSpriteLayer"));
  }
  if (const char* sound = element->Attribute("sound")) {
    control->SetSoundEnable(true);
    control->SetSound(sound);
  }
  if (Has(element, "soundChannel")) control->SetSoundChannel(ReadInt(element, "soundChannel"));
  if (const char* when = element->Attribute("soundWhen")) {
    std::string upper = when;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int32_t phases = 0;
    if (upper.find("DOWN") != std::string::npos) phases += 2;
    if (upper.find("UP") != std::string::npos) phases += 1;
    if (upper.find("PRESS") != std::string::npos) phases += 4;
    control->SetSoundWhen(phases);
  }
  if (Has(element, "hitboxScale")) control->SetHitboxScale(ReadFloat(element, "hitboxScale"));
  if (const char* enable = element->Attribute("soundEnable")) control->SetSoundEnable(IsTrue(enable));
}

// --- event scripts -----------------------------------------------------------------------

void cDialogLoader::ReadEvents(const XMLElement* element, cDialogBase* control) {
  for (const XMLElement* entry = element->FirstChildElement(); entry != nullptr; entry = entry->NextSiblingElement()) {
    ReadEvent(entry, control);
  }
}

void cDialogLoader::ReadEvent(const XMLElement* element, cDialogBase* control) {
  const char* name = element->Attribute("name");
  if (name == nullptr) {
    XLog(LOG_ERROR, "cDialogLoader", "Event name cannot be null! Parent: %s", ControlNameOf(control));
    return;
  }
  const char* text = element->GetText();
  if (text == nullptr) {
    XLog(LOG_ERROR, "cDialogLoader", "Script cannot be empty! Name: %s", name);
    return;
  }
  std::vector<std::string> lines = SplitScriptLines(PrepareScriptText(text));
  auto* script = new cDialogScript();
  for (const char* list : {"parameters", "variables"}) {
    if (const char* names = element->Attribute(list)) {
      for (const std::string& entry : SplitString(names, ",", false)) script->AddParameter(entry);
    }
  }
  ParseDialogScript(lines, 0, lines.size(), script, control, DIALOG_SCRIPT_TOP);
  control->AddEvent(name, script);

  if (!IsControlEventName(name)) {
    std::map<std::string, cDialogScript*>& global = GlobalDialogScripts();
    if (global.count(name) != 0) {
      XLog(LOG_ERROR, "cDialogLoader", "Script entry is duplicated! Name: %s", name);
    } else {
      global[name] = script;
    }
  }

  // Checkboxes and sliders bring their pictures and start value up to date
  // after each script.
  if (auto* checkbox = dynamic_cast<cDialogCheckbox*>(control)) {
    checkbox->SetChecked(checkbox->IsChecked(), true, false);
  } else if (auto* slider = dynamic_cast<cDialogSlider*>(control)) {
    slider->SetValue(slider->GetValue(), true, false);
  }
}

}  // namespace zqv
