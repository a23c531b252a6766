#include "ui/files/dialog_loader.h"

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
#include "ui/builtins/dialog_expression.h"
#include "ui/controls/dialog_border.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_checkbox.h"
#include "ui/controls/dialog_container.h"
#include "ui/controls/dialog_dyn_button.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_progress_bar.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_scroller.h"
#include "ui/controls/dialog_selecter.h"
#include "ui/controls/dialog_slider.h"
#include "ui/controls/dialog_text.h"
#include "ui/controls/dialog_text_box.h"
#include "ui/controls/dialog_text_scroller.h"
#include "ui/dialog.h"
#include "ui/dialog_events.h"
#include "ui/dialog_registry.h"
#include "ui/dialog_script.h"
#include "ui/dialog_values.h"
#include "ui/files/dialog_loader_values.h"
#include "ui/settings/dialog_settings.h"
#include "ui/settings/dialog_settings_store.h"

namespace zqv {

namespace {

using namespace dialog_xml;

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

void cDialogLoader::KeepDocument(tinyxml2::XMLDocument* document, const std::string& file) {
  cXScopedLock guard(m_lock);
  m_documents.emplace_back(document);
  m_documentFiles[document] = file;
}

std::string cDialogLoader::DocumentFile(const tinyxml2::XMLDocument* document) {
  cXScopedLock guard(m_lock);
  auto found = m_documentFiles.find(document);
  return found != m_documentFiles.end() && !found->second.empty() ? found->second : std::string("?");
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
  KeepDocument(document, m_folder + m_setName + ".xml");
  const XMLElement* top = document->FirstChildElement();
  if (top == nullptr) {
    m_documents.clear();
    m_documentFiles.clear();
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
    m_documentFiles.clear();
  }

  root->flags |= DIALOG_FLAG_LAYOUT | DIALOG_FLAG_RECT;
  for (cDialogBase* child : root->GetChildren()) child->InvalidateTree();
  RunQueuedDialogEvents();
  // The root owns the templates: scripts copied from them live as long.
  std::swap(m_templates, root->rootSet.Templates());
  return root;
}

cDialog* cDialogLoader::ReadRoot(const XMLElement* element, iBaseEventEntry* screen) {
  const char* name = element->Attribute("name");
  auto* root = new cDialog(screen, name != nullptr ? name : "menu");
  root->SetShaderName("standard");
  sDialogFrameworkSettings& settings = GetDialogFrameworkSettings();
  if (QueryBool(element, "useAtlas", false)) settings.useAtlas = true;
  if (QueryBool(element, "separatedDialog", false)) root->SetSeparated(true);
  settings.ratioKeep = QueryBool(element, "ratioKeep", false);
  if (Has(element, "alphaType")) settings.alphaType = QueryInt(element, "alphaType");
  settings.newStyle = QueryBool(element, "newStyle", false);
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

// --- common attributes ------------------------------------------------------------------

void cDialogLoader::ReadCommonAttributes(const XMLElement* element, cDialogBase* control, cDialogBase* parent) {
  const bool hasTemplate = Has(element, "template");
  ReadTemplateAttributes(element, control, hasTemplate);
  ReadSelectAttributes(element, control);
  ReadPlacementAttributes(element, control);
  ReadVisibilityAttributes(element, control, parent, hasTemplate);
  ReadStateAttributes(element, control, parent);
  ReadSoundAttributes(element, control);
}

// The template's children, once per control.
void cDialogLoader::ReadTemplateAttributes(const XMLElement* element, cDialogBase* control, bool hasTemplate) {
  if (control->AreAttributesRead()) return;
  control->SetAttributesRead(true);
  cDialogBase* holder = hasTemplate ? FindTemplate(element->Attribute("template")) : nullptr;
  if (holder != nullptr && holder->GetFirstChild() != nullptr) {
    const std::string name = ControlNameOf(control);
    std::string prefix = QueryBool(element, "templatePrefix", false) ? name + "#" : std::string();
    std::string postfix = QueryBool(element, "templatePostfix", false) ? name : std::string();
    ApplyTemplate(control, holder->GetFirstChild(), prefix, postfix);
  }
}

// Clicking and the selection's look.
void cDialogLoader::ReadSelectAttributes(const XMLElement* element, cDialogBase* control) {
  if (Has(element, "clickable")) control->pointerPress.SetClickable(QueryBool(element, "clickable", false));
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
  if (Has(element, "selectScale") && control->selectKey.Highlight() != nullptr) {
    control->selectKey.Highlight()->SetScale(QueryFloat(element, "selectScale"));
  }
  if (const char* pulse = element->Attribute("selectPulse")) {
    sDialogPoint value = control->selectKey.Pulse();
    ParseVector(value, pulse);
    control->selectKey.SetPulse(value);
  }
  if (Has(element, "selectPulseOnlyText"))
    control->selectKey.SetPulseOnlyText(QueryBool(element, "selectPulseOnlyText", false));
  if (Has(element, "selectSpeed")) control->selectKey.SetSpeed(QueryFloat(element, "selectSpeed"));
}

// Anchors, dimension, clip and margin.
void cDialogLoader::ReadPlacementAttributes(const XMLElement* element, cDialogBase* control) {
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
}

// Visibility, target, scale, alpha and alignment.
void cDialogLoader::ReadVisibilityAttributes(const XMLElement* element, cDialogBase* control, cDialogBase* parent,
                                             bool hasTemplate) {
  if (Has(element, "visible")) control->SetVisible(QueryBool(element, "visible", false), true);
  if (const char* platform = element->Attribute("platform")) {
    // Hidden, then shown for each word that names the running device.
    control->SetVisible(false, true);
    const int32_t device = RunningDeviceId();
    for (const std::string& word : SplitString(platform, "|", false)) {
      if (WordNamesDevice(word, device)) control->SetVisible(true, true);
    }
  }
  if (const char* target = element->Attribute("target")) control->SetTarget(target);
  if (Has(element, "scale")) control->SetScale(QueryFloat(element, "scale"));
  if (Has(element, "alpha")) control->SetAlpha(QueryFloat(element, "alpha"));
  if (const char* align = element->Attribute("align")) {
    control->SetAlign(TagIs(element, "label") ? ParseTextAlignFlags(align) : ParseAlignFlags(align));
  } else if (!hasTemplate) {
    if (parent == nullptr) {
      control->SetAlign(kLeftTop);
    } else if (control->GetAlign() == kLeftTop) {
      control->SetAlign(parent->GetAlign());
    }
  }
}

// Font, tag, enabling, touch and layers.
void cDialogLoader::ReadStateAttributes(const XMLElement* element, cDialogBase* control, cDialogBase* parent) {
  if (const char* font = element->Attribute("defaultFontName")) control->SetDefaultFontName(font);
  if (const char* tag = element->Attribute("tag")) control->SetTag(tag);
  if (Has(element, "enable")) control->SetEnable(QueryBool(element, "enable", false));
  if (Has(element, "disabled")) control->SetDisabled(QueryBool(element, "disabled", false));
  if (Has(element, "multiTouch")) control->SetMultiTouch(QueryBool(element, "multiTouch", false));
  if (Has(element, "layer")) control->SetLayer(QueryInt(element, "layer"));
  if (Has(element, "spriteLayer")) {
    control->SetSpriteLayer(QueryInt(element, "spriteLayer"));
  } else if (parent != nullptr) {
    control->SetSpriteLayer(parent->GetWorldSpriteLayer());
  }
  if (Has(element, "selectedSpriteLayer") && control->selectKey.Highlight() != nullptr) {
    control->selectKey.Highlight()->SetSpriteLayer(QueryInt(element, "selectedSpriteLayer"));
  }
}

void cDialogLoader::ReadSoundAttributes(const XMLElement* element, cDialogBase* control) {
  if (const char* sound = element->Attribute("sound")) {
    control->SetSoundEnable(true);
    control->SetSound(sound);
  }
  if (Has(element, "soundChannel")) control->SetSoundChannel(QueryInt(element, "soundChannel"));
  if (const char* when = element->Attribute("soundWhen")) {
    std::string upper = when;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int32_t phases = 0;
    if (upper.find("DOWN") != std::string::npos) phases += 2;
    if (upper.find("UP") != std::string::npos) phases += 1;
    if (upper.find("PRESS") != std::string::npos) phases += 4;
    control->SetSoundWhen(phases);
  }
  if (Has(element, "hitboxScale")) control->SetHitboxScale(QueryFloat(element, "hitboxScale"));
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
  std::vector<sDialogScriptFault> faults;
  ParseDialogScript(lines, 0, lines.size(), script, control, DIALOG_SCRIPT_TOP, &faults);
  // A line the expression language cannot run would fail silently when the
  // event comes; the content's author learns of it at once.
  for (const sDialogScriptFault& fault : faults) {
    XLog(LOG_ERROR, "cDialogLoader", "Script line cannot run: %s line %d, %s of %s: %s (%s)",
         DocumentFile(element->GetDocument()).c_str(), element->GetLineNum() + static_cast<int>(fault.line), name,
         ControlNameOf(control), fault.text.c_str(), fault.reason.c_str());
  }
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
