// The dialog loader's element dispatch and the reader of every control
// element: create or reuse the control, its own attributes in their order,
// then its children; selections and joins that need the whole file wait in
// the post-load tasks.
#include <tinyxml2.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "fs/xml_helpers.h"
#include "kernel/debug.h"
#include "kernel/text_util.h"
#include "ui/controls/dialog_border.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_checkbox.h"
#include "ui/controls/dialog_container.h"
#include "ui/controls/dialog_dyn_button.h"
#include "ui/controls/dialog_grid.h"
#include "ui/controls/dialog_highscore.h"
#include "ui/controls/dialog_hit_box.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_joystick.h"
#include "ui/controls/dialog_pager.h"
#include "ui/controls/dialog_particle.h"
#include "ui/controls/dialog_progress_bar.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_roller.h"
#include "ui/controls/dialog_scrollbar.h"
#include "ui/controls/dialog_scroller.h"
#include "ui/controls/dialog_selecter.h"
#include "ui/controls/dialog_slider.h"
#include "ui/controls/dialog_slider_button.h"
#include "ui/controls/dialog_text.h"
#include "ui/controls/dialog_text_box.h"
#include "ui/controls/dialog_text_scroller.h"
#include "ui/dialog.h"
#include "ui/dialog_registry.h"
#include "ui/files/dialog_loader.h"
#include "ui/files/dialog_loader_values.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

using namespace dialog_xml;

namespace {

constexpr float kLabelBaseSize = 33.0f;
// A "for" item adds at most this many entries; a larger range is a broken
// file, not a list anyone scrolls through.
constexpr int64_t kMaxRollerRange = 65536;

bool NewStyle() { return GetDialogFrameworkSettings().newStyle; }

// "normal" 0, else horizontal 1 plus vertical 2 (case-sensitive words).
int32_t FlipBits(const char* text) {
  int32_t bits = 0;
  if (std::strcmp(text, "normal") == 0) return 0;
  if (std::strstr(text, "horizontal") != nullptr) bits |= DIALOG_FLIP_HORIZONTAL;
  if (std::strstr(text, "vertical") != nullptr) bits |= DIALOG_FLIP_VERTICAL;
  return bits;
}

std::string Lower(const char* text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "textureDimension" of windows, grids, scroll bars and dynamic buttons: an
// expression giving a vector sets the size, any other text names a picture.
void ReadTextureDimension(const XMLElement* element, cDialogBase* control) {
  const char* text = element->Attribute("textureDimension");
  if (text == nullptr) return;
  ArithmeticExpressionNode size = SolveAttribute(text);
  if (size.IsAnyVector()) {
    control->SetPixelSize(size.vector.x, size.vector.y);
  } else {
    control->SetTextureDimension(text, 1.0f);
  }
}

void SetLabelSize(cDialogText* label, float size, bool rescale) {
  label->SetFontSize(static_cast<int32_t>(size));
  if (rescale) label->SetScale(size / kLabelBaseSize);
}

// The label attributes buttons and dynamic buttons share, from
// "controlCommand" to "secondaryLabelAlign".
void ReadButtonLabels(const XMLElement* element, cDialogText* label, cDialogText* secondary) {
  cDialogText* both[] = {label, secondary};
  if (Has(element, "controlCommand")) {
    for (cDialogText* text : both) text->SetControlCommand(OwnBool(element, "controlCommand"));
  }
  for (const char* name : {"text", "label"}) {
    if (const char* value = element->Attribute(name)) {
      for (cDialogText* text : both) text->SetTextUtf8(value);
    }
  }
  if (const char* id = element->Attribute("langID")) {
    for (cDialogText* text : both) text->SetTextID(id);
  }
  if (Has(element, "labelScale")) {
    for (cDialogText* text : both) text->SetScale(OwnFloat(element, "labelScale"));
  }
  if (Has(element, "labelSize")) {
    const float size = OwnFloat(element, "labelSize");
    label->SetFontSize(static_cast<int32_t>(size));
    for (cDialogText* text : both) text->SetScale(size / kLabelBaseSize);
  }
  if (Has(element, "labelDimension")) {
    for (cDialogText* text : both) text->SetDimension(ReadRect(element, "labelDimension"));
  }
  for (const char* name : {"color", "labelColor"}) {
    if (Has(element, name)) {
      for (cDialogText* text : both) text->SetColor(ReadColor(element, name));
    }
  }
  if (const char* align = element->Attribute("labelAlign")) {
    for (cDialogText* text : both) text->SetAlign(ParseTextAlignFlags(align));
  }
  if (Has(element, "labelSpriteLayer")) {
    for (cDialogText* text : both) text->SetSpriteLayer(OwnInt(element, "labelSpriteLayer"));
  }
  for (const char* name : {"secondaryText", "secondaryLabel"}) {
    if (const char* value = element->Attribute(name)) secondary->SetTextUtf8(value);
  }
  if (Has(element, "secondaryLabelScale")) secondary->SetScale(OwnFloat(element, "secondaryLabelScale"));
  // Only the size: the label's layout derives it from the scale again.
  if (Has(element, "secondaryLabelSize")) SetLabelSize(secondary, OwnFloat(element, "secondaryLabelSize"), false);
  if (Has(element, "secondaryLabelDimension")) secondary->SetDimension(ReadRect(element, "secondaryLabelDimension"));
  if (Has(element, "secondaryLabelColor")) secondary->SetColor(ReadColor(element, "secondaryLabelColor"));
  if (const char* align = element->Attribute("secondaryLabelAlign")) secondary->SetAlign(ParseTextAlignFlags(align));
}

void SetImageTexture(cDialogImage* image, const XMLElement* element, const char* name) {
  if (const char* texture = element->Attribute(name)) image->SetTexture(texture);
}

// The line pictures of sliders and of a scroll bar's slider; in new style
// the line's picture also sizes the slider and the line's fill.
void ReadSliderLine(const XMLElement* element, cDialogSlider* slider) {
  if (const char* texture = element->Attribute("lineTexture")) {
    slider->GetLineBackground()->SetTexture(texture);
    if (NewStyle()) {
      slider->SetTextureDimension(texture, 1.0f);
      slider->GetLineForeground()->SetTextureDimension(texture, 1.0f);
    }
  }
  SetImageTexture(slider->GetLineForeground(), element, "lineSecondaryTexture");
}

// A selection that needs every control of the file, on a control that may
// not outlive the load.
template <class T, class F>
std::function<void()> OnLiveControl(T* control, F action) {
  return [control, action] {
    if (IsLiveDialog(control)) action(control);
  };
}

}  // namespace

bool IsSingleIntegerFormat(const char* format) {
  if (format == nullptr) return false;
  int32_t conversions = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '\0' || std::strchr("diouxX", *p) == nullptr) return false;
    ++conversions;
  }
  return conversions == 1;
}

std::string FormatRollerEntry(const char* format, int32_t value) {
  const char* used = format != nullptr ? format : "%d";
  if (!IsSingleIntegerFormat(used)) {
    XLog(LOG_ERROR, "cDialogLoader", "Item format [%s] is not one integer conversion, %%d used", used);
    used = "%d";
  }
  char text[32];
  const int written = std::snprintf(text, sizeof(text), used, value);
  return written >= 0 ? std::string(text) : std::string();
}

// --- dispatch --------------------------------------------------------------------------

void cDialogLoader::ReadElement(const XMLElement* element, cDialogBase* parent, int32_t position) {
  if (element == nullptr || parent == nullptr) return;
  using Reader = void (cDialogLoader::*)(const XMLElement*, cDialogBase*, int32_t);
  static const struct {
    const char* tag;
    Reader reader;
  } kReaders[] = {
      {"grid", &cDialogLoader::ReadGrid},
      {"dialog", &cDialogLoader::ReadDialog},
      {"menu", &cDialogLoader::ReadDialog},
      {"window", &cDialogLoader::ReadWindow},
      {"pager", &cDialogLoader::ReadPager},
      {"hitbox", &cDialogLoader::ReadHitBox},
      {"slider", &cDialogLoader::ReadSlider},
      {"selecter", &cDialogLoader::ReadSelecter},
      {"highscore", &cDialogLoader::ReadHighscore},
      {"checkbox", &cDialogLoader::ReadCheckbox},
      {"image", &cDialogLoader::ReadImage},
      {"label", &cDialogLoader::ReadLabel},
      {"textbox", &cDialogLoader::ReadTextBox},
      {"labelscroller", &cDialogLoader::ReadLabelScroller},
      {"radiopanel", &cDialogLoader::ReadRadioPanel},
      {"progressbar", &cDialogLoader::ReadProgressBar},
      {"scroller", &cDialogLoader::ReadScroller},
      {"button", &cDialogLoader::ReadButton},
      {"dynbutton", &cDialogLoader::ReadDynButton},
      {"border", &cDialogLoader::ReadBorder},
      {"roller", &cDialogLoader::ReadRoller},
      {"container", &cDialogLoader::ReadContainer},
      {"scrollbar", &cDialogLoader::ReadScrollbar},
      {"joystick", &cDialogLoader::ReadJoystick},
      {"sliderbutton", &cDialogLoader::ReadSliderButton},
      {"particle", &cDialogLoader::ReadParticle},
      {"external", &cDialogLoader::ReadExternal},
  };
  const char* tag = element->Name() != nullptr ? element->Name() : "";
  for (const auto& entry : kReaders) {
    if (std::strcmp(tag, entry.tag) == 0) {
      (this->*entry.reader)(element, parent, position);
      return;
    }
  }
  if (std::strcmp(tag, "events") == 0) {
    ReadEvents(element, parent);
  } else if (std::strcmp(tag, "items") == 0) {
    // Only a roller's items mean something; elsewhere they are passed over.
    const tinyxml2::XMLNode* above = element->Parent();
    if (above != nullptr && TagIs(above->ToElement(), "roller")) ReadRollerItems(element, parent);
  } else {
    XLog(LOG_FATAL, "cDialogLoader", "INVALID ELEMENT: %s", tag);
  }
}

void cDialogLoader::ReadExternal(const XMLElement* element, cDialogBase* parent, int32_t position) {
  const char* file = element->Attribute("file");
  if (file == nullptr) return;
  tinyxml2::XMLDocument* document = loadXMLDoc(m_folder + file, ".xml", false);
  if (document == nullptr) return;
  KeepDocument(document, m_folder + file + ".xml");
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
    const bool addGlobal = QueryBool(element, "addGlobal", true);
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

template <class T, class F>
void cDialogLoader::ReadControl(const XMLElement* element, cDialogBase* parent, int32_t position, F ownAttributes) {
  T* control = CreateControl<T>(element, parent, position);
  if (control == nullptr) return;
  ownAttributes(control);
  ReadSiblings(element->FirstChildElement(), control, 0);
}

// --- plain, layout and container controls ---------------------------------------------------

void cDialogLoader::ReadDialog(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialog>(element, parent, position, [&](cDialog* control) {
    if (Has(element, "stretch")) control->SetStretch(OwnBool(element, "stretch"));
  });
}

void cDialogLoader::ReadWindow(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialog>(element, parent, position, [&](cDialog* control) { ReadTextureDimension(element, control); });
}

void cDialogLoader::ReadGrid(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogGrid>(element, parent, position, [&](cDialogGrid* grid) {
    if (const char* align = element->Attribute("sortAlign")) grid->sortAlign = ParseAlignFlags(align);
    ReadTextureDimension(element, grid);
    if (Has(element, "minSize")) grid->minSize = OwnInt(element, "minSize");
    if (Has(element, "borderSize")) grid->borderSize = OwnFloat(element, "borderSize");
    if (Has(element, "resize")) grid->resize = OwnBool(element, "resize");
  });
}

void cDialogLoader::ReadPager(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogPager>(element, parent, position, [&](cDialogPager* pager) {
    if (Has(element, "max")) pager->SetPageCount(OwnInt(element, "max"));
  });
}

void cDialogLoader::ReadContainer(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogContainer>(element, parent, position, [&](cDialogContainer* container) {
    if (Has(element, "touchable")) container->touchable = OwnBool(element, "touchable");
    if (Has(element, "speed")) container->speed = OwnFloat(element, "speed");
    if (const char* effect = element->Attribute("effectType")) {
      static const char* const kEffects[] = {"shift", "shift2", "fade", "zoom", "harmonica"};
      const std::string word = Lower(effect);
      for (int32_t i = 0; i < 5; ++i) {
        if (word == kEffects[i]) container->effectType = i;
      }
    }
    if (Has(element, "zoomDistance")) container->zoomDistance = OwnFloat(element, "zoomDistance");
    if (Has(element, "zoomScale")) container->zoomScale = OwnFloat(element, "zoomScale");
    const int32_t page = OwnInt(element, "index");
    AddPostLoadTask(OnLiveControl(container, [page](cDialogContainer* c) { c->GoTo(page); }));
  });
}

void cDialogLoader::ReadRoller(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogRollingScrollPanel>(element, parent, position, [&](cDialogRollingScrollPanel* roller) {
    if (Has(element, "enablePlus")) roller->enablePlus = OwnBool(element, "enablePlus");
    if (Has(element, "scale")) roller->rollerScale = OwnFloat(element, "scale");
    if (Has(element, "fontScale")) roller->SetScaleFactor(OwnFloat(element, "fontScale"));
    if (Has(element, "alpha")) roller->SetAlpha(OwnFloat(element, "alpha"));
    if (Has(element, "leftFix")) roller->leftFix = OwnFloat(element, "leftFix");
    if (Has(element, "bug")) roller->verticalCorrection = OwnFloat(element, "bug");
    if (Has(element, "maxLength")) roller->maxLength = static_cast<uint8_t>(OwnInt(element, "maxLength") & 0xFF);
    if (Has(element, "padding")) roller->padding = OwnFloat(element, "padding");
    if (Has(element, "plusDimension")) roller->plusY = ReadRect(element, "plusDimension").top;
    if (Has(element, "selectedColor")) roller->selectedColor = ReadColor(element, "selectedColor");
    if (Has(element, "minusDimension")) roller->minusY = ReadRect(element, "minusDimension").top;
    SetImageTexture(roller->GetBackground(), element, "background");
    if (Has(element, "index")) {
      const int32_t entry = OwnInt(element, "index");
      AddPostLoadTask(OnLiveControl(roller, [entry](cDialogRollingScrollPanel* r) { r->SetIndex(entry); }));
    }
  });
}

void cDialogLoader::ReadRollerItems(const XMLElement* element, cDialogBase* control) {
  auto* roller = dynamic_cast<cDialogRollingScrollPanel*>(control);
  if (roller == nullptr) return;
  for (const XMLElement* item = element->FirstChildElement(); item != nullptr; item = item->NextSiblingElement()) {
    if (!TagIs(item, "for")) {
      if (const char* text = item->Attribute("text")) roller->AddItem(text);
      continue;
    }
    const int64_t from = OwnInt(item, "from");
    const int64_t to = OwnInt(item, "to");
    if (to - from >= kMaxRollerRange) {
      XLog(LOG_ERROR, "cDialogLoader", "Item range %lld..%lld of [%s] is too long, skipped",
           static_cast<long long>(from), static_cast<long long>(to), ControlNameOf(roller));
      continue;
    }
    const char* format = item->Attribute("format");
    if (format != nullptr && !IsSingleIntegerFormat(format)) {
      XLog(LOG_ERROR, "cDialogLoader", "Item format [%s] of [%s] is not one integer conversion, %%d used", format,
           ControlNameOf(roller));
      format = nullptr;
    }
    for (int64_t i = from; i <= to; ++i) roller->AddItem(FormatRollerEntry(format, static_cast<int32_t>(i)));
  }
}

void cDialogLoader::ReadScroller(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogScroller>(element, parent, position, [&](cDialogScroller* scroller) {
    if (Has(element, "snapToGrid")) scroller->snapToGrid = OwnBool(element, "snapToGrid");
  });
}

void cDialogLoader::ReadScrollbar(const XMLElement* element, cDialogBase* parent, int32_t position) {
  auto* bar = CreateControl<cDialogScrollbar>(element, parent, position);
  if (bar == nullptr) return;
  ReadTextureDimension(element, bar);
  if (Has(element, "border")) bar->SetBorder(ReadRect(element, "border"));
  cDialogSlider* slider = bar->GetSlider();
  ReadSliderLine(element, slider);
  SetImageTexture(slider->GetKnob(), element, "sliderBallTexture");
  // The children go into an unnamed, unregistered content control; a
  // second element of the same name fills the same one.
  cDialogBase* content = bar->GetContent();
  if (content == nullptr) {
    content = new cDialog(static_cast<const char*>(nullptr));
    content->SetDimension(0.0f, 0.0f, 1.0f, 1.0f);
    content->SetAlign(kLeftTop);
    bar->AddChild(content, false);
  }
  ReadSiblings(element->FirstChildElement(), content, 0);
}

void cDialogLoader::ReadHighscore(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogHighscore>(element, parent, position, [](cDialogHighscore*) {});
}

void cDialogLoader::ReadHitBox(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogHitBox>(element, parent, position, [&](cDialogHitBox* box) {
    for (const XMLElement* area = element->FirstChildElement(); area != nullptr; area = area->NextSiblingElement()) {
      box->AddArea(ReadRect(area, "dimension"), area->Attribute("message"));
    }
    if (Has(element, "press")) box->SetPress(OwnBool(element, "press"));
  });
}

void cDialogLoader::ReadJoystick(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogJoystick>(element, parent, position, [&](cDialogJoystick* stick) {
    SetImageTexture(stick->GetFrame(), element, "frame");
    SetImageTexture(stick->GetButton(), element, "button");
  });
}

void cDialogLoader::ReadParticle(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogParticle>(element, parent, position, [&](cDialogParticle* particle) {
    if (const char* texture = element->Attribute("texture")) particle->SetTexture(texture);
  });
}

void cDialogLoader::ReadBorder(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogBorder>(element, parent, position, [&](cDialogBorder* border) {
    if (const char* texture = element->Attribute("texture")) border->SetTexture(texture);
    if (const char* type = element->Attribute("type")) {
      uint32_t bits = 0;
      for (const std::string& word : SplitString(type, "|", false)) {
        const std::string lower = Lower(word.c_str());
        if (lower == "open") bits += DIALOG_BORDER_OPEN;
        if (lower == "close") bits += DIALOG_BORDER_CLOSE;
        if (lower == "center") bits += DIALOG_BORDER_CENTER;
      }
      if (bits != 0) border->SetBorderType(bits);
    }
  });
}

// --- text, image and input controls ------------------------------------------------------

void cDialogLoader::ReadLabel(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogText>(element, parent, position, [&](cDialogText* label) {
    label->SetFontSize(static_cast<int32_t>(kLabelBaseSize * label->GetWorldScale()));
    if (Has(element, "size")) {
      label->SetFontSize(OwnInt(element, "size"));
      label->SetScale(OwnFloat(element, "size") / kLabelBaseSize);
    }
    if (Has(element, "controlCommand")) label->SetControlCommand(OwnBool(element, "controlCommand"));
    if (const char* text = element->Attribute("text")) label->SetTextUtf8(text);
    if (const char* id = element->Attribute("langID")) label->SetTextID(id);
    if (const char* id = element->Attribute("textID")) label->SetTextID(id);
    if (const char* font = element->Attribute("font")) label->SetFont(font);
    if (Has(element, "color")) label->SetColor(ReadColor(element, "color"));
    if (Has(element, "isInteger")) label->isInteger = OwnBool(element, "isInteger");
    if (Has(element, "isInverse")) label->isInverse = OwnBool(element, "isInverse");
    if (Has(element, "isWrap")) label->isWrap = OwnBool(element, "isWrap");
    if (Has(element, "isWrapScroll")) label->isWrapScroll = OwnBool(element, "isWrapScroll");
    if (Has(element, "max")) label->max = OwnFloat(element, "max");
    if (Has(element, "min")) label->min = OwnFloat(element, "min");
  });
}

void cDialogLoader::ReadLabelScroller(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogTextScroller>(element, parent, position, [&](cDialogTextScroller* scroller) {
    if (const char* text = element->Attribute("text")) scroller->SetTextUtf8(text);
    if (const char* id = element->Attribute("langID")) scroller->SetTextID(id);
    if (const char* id = element->Attribute("textID")) scroller->SetTextID(id);
    if (Has(element, "color")) scroller->SetColor(ReadColor(element, "color"));
    if (Has(element, "speed")) scroller->SetSpeed(OwnFloat(element, "speed"));
    if (Has(element, "vertical")) scroller->SetVertical(OwnBool(element, "vertical"));
  });
}

void cDialogLoader::ReadTextBox(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogTextBox>(element, parent, position, [&](cDialogTextBox* box) {
    if (const char* text = element->Attribute("defaultText")) {
      box->SetDefaultText(text);
      box->Clear();
    }
    if (const char* font = element->Attribute("font")) box->GetLabel()->SetFont(font);
    if (Has(element, "color")) box->SetColor(ReadColor(element, "color"));
  });
}

void cDialogLoader::ReadImage(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogImage>(element, parent, position, [&](cDialogImage* image) {
    if (const char* flip = element->Attribute("flip")) image->SetFlip(FlipBits(flip));
    if (Has(element, "axis")) {
      sDialogRect axis = ReadRect(element, "axis");
      image->SetAxis(axis.left, axis.top);
    }
    if (Has(element, "blend")) image->SetBlend(OwnBool(element, "blend") ? 1 : 0);
    if (Has(element, "alphaCheck")) image->SetAlphaCheck(OwnBool(element, "alphaCheck"));
    if (Has(element, "rotate")) image->SetRotation(OwnFloat(element, "rotate"));
    if (Has(element, "flashing")) image->SetFlashing(OwnBool(element, "flashing"));
    if (Has(element, "flashingSpeed")) image->SetFlashingSpeed(OwnInt(element, "flashingSpeed"));
    if (const char* texture = element->Attribute("texture")) image->SetTexture(texture);
    if (Has(element, "stretch")) image->SetStretch(OwnBool(element, "stretch"));
    if (const char* type = element->Attribute("stretchType")) {
      image->SetStretchType(std::strcmp(type, "inside") == 0 ? 1 : (std::strcmp(type, "outside") == 0 ? 2 : 0));
    }
    if (const char* ratio = element->Attribute("stretchAspectRatio")) {
      image->SetStretchAspectRatio(static_cast<float>(SolveAttribute(ratio).value));
    }
    if (Has(element, "mouseDown")) image->SetMouseDown(OwnBool(element, "mouseDown"));
  });
}

void cDialogLoader::ReadButton(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogButton>(element, parent, position, [&](cDialogButton* button) {
    if (const char* flip = element->Attribute("flip")) button->SetFlip(FlipBits(flip));
    if (Has(element, "alphaCheck")) button->SetAlphaCheck(OwnBool(element, "alphaCheck"));
    if (Has(element, "flashing")) button->SetFlashing(OwnBool(element, "flashing"));
    if (Has(element, "flashingSpeed")) button->SetFlashingSpeed(OwnInt(element, "flashingSpeed"));
    if (Has(element, "pressEvent")) button->SetPressEvent(OwnBool(element, "pressEvent"));
    if (Has(element, "overlay")) button->SetOverlay(OwnBool(element, "overlay"));
    if (const char* texture = element->Attribute("texture")) button->SetTexture(texture);
    if (const char* texture = element->Attribute("secondaryTexture")) button->SetSecondaryTexture(texture);
    if (Has(element, "rotate")) button->GetNormalImage()->SetRotation(OwnFloat(element, "rotate"));
    ReadButtonLabels(element, button->GetLabel(), button->GetSecondaryLabel());
    // The primary state, whatever state a reused button was in.
    button->normalLook = false;
    button->SetNormalLook(true);
  });
}

void cDialogLoader::ReadDynButton(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogDynButton>(element, parent, position, [&](cDialogDynButton* button) {
    ReadTextureDimension(element, button);
    if (Has(element, "pressEvent")) button->SetPressEvent(OwnBool(element, "pressEvent"));
    if (const char* texture = element->Attribute("texture")) button->SetTexture(texture);
    if (const char* texture = element->Attribute("secondaryTexture")) button->SetSecondaryTexture(texture);
    if (Has(element, "textureColor")) {
      const sDialogColor colour = ReadColor(element, "textureColor");
      button->GetNormalBorder()->SetColor(colour);
      button->GetSecondaryBorder()->SetColor(colour);
    }
    ReadButtonLabels(element, button->GetLabel(), button->GetSecondaryLabel());
    button->normalShown = false;
    button->ShowNormal(true);
  });
}

void cDialogLoader::ReadCheckbox(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogCheckbox>(element, parent, position, [&](cDialogCheckbox* checkbox) {
    if (const char* texture = element->Attribute("checkedTexture")) {
      checkbox->GetCheckImage()->SetTexture(texture);
      if (NewStyle()) checkbox->SetTextureDimension(texture, 1.0f);
    }
    SetImageTexture(checkbox->GetNotCheckImage(), element, "uncheckedTexture");
    cDialogText* label = checkbox->GetLabel();
    if (Has(element, "labelScale")) label->SetScale(OwnFloat(element, "labelScale"));
    if (Has(element, "labelSize")) SetLabelSize(label, OwnFloat(element, "labelSize"), true);
    if (const char* align = element->Attribute("labelAlign")) label->SetAlign(ParseTextAlignFlags(align));
    if (Has(element, "labelDimension")) label->SetDimension(ReadRect(element, "labelDimension"));
    if (Has(element, "labelColor")) label->SetColor(ReadColor(element, "labelColor"));
    if (Has(element, "labelSpriteLayer")) label->SetSpriteLayer(OwnInt(element, "labelSpriteLayer"));
    if (const char* text = element->Attribute("text")) label->SetTextUtf8(text);
    if (const char* id = element->Attribute("langID")) label->SetTextID(id);
    SetImageTexture(checkbox->GetImage(), element, "image");
    if (Has(element, "checkable")) checkbox->SetCheckable(OwnBool(element, "checkable"));
    if (Has(element, "overlay")) checkbox->SetOverlay(OwnBool(element, "overlay"));
    if (Has(element, "secondDimension")) checkbox->GetCheckImage()->SetDimension(ReadRect(element, "secondDimension"));
    checkbox->SetChecked(OwnBool(element, "checked"), true, true);
    if (const char* link = element->Attribute("link")) {
      checkbox->SetLinkName(link);
      const std::string panelName = link;
      AddPostLoadTask(OnLiveControl(checkbox, [panelName](cDialogCheckbox* box) {
        cDialogBase* found = FindDialog(panelName);
        if (found == nullptr || found->GetType() != DIALOG_TYPE_RADIOPANEL) return;
        auto* panel = static_cast<cDialogRadioPanel*>(found);
        box->SetChecked(panel->GetEntryCount() == 0, true, true);
        panel->AddLinkedEntry(box);
        box->SetLink(panel);
        // Check boxes joining after the panel's own selection still reach
        // the index the file gave it.
        panel->SetIndex(panel->GetStartIndex(), true, false);
      }));
    }
  });
}

void cDialogLoader::ReadRadioPanel(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogRadioPanel>(element, parent, position, [&](cDialogRadioPanel* panel) {
    if (Has(element, "alwaysClick")) panel->SetAlwaysClick(OwnBool(element, "alwaysClick"));
    if (Has(element, "checkable")) panel->SetCheckable(OwnBool(element, "checkable"));
    const int32_t start = OwnInt(element, "index");
    panel->SetStartIndex(start);
    AddPostLoadTask(OnLiveControl(panel, [start](cDialogRadioPanel* p) { p->SetIndex(start, false, true); }));
  });
}

void cDialogLoader::ReadSelecter(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogSelecter>(element, parent, position, [&](cDialogSelecter* selecter) {
    const int32_t start = OwnInt(element, "index");
    AddPostLoadTask(OnLiveControl(selecter, [start](cDialogSelecter* s) { s->SetIndex(start); }));
    SetImageTexture(selecter->GetDisabledLeft(), element, "disabledLeft");
    SetImageTexture(selecter->GetDisabledRight(), element, "disabledRight");
    SetImageTexture(selecter->GetLeft(), element, "left");
    SetImageTexture(selecter->GetRight(), element, "right");
    if (const char* text = element->Attribute("text")) selecter->GetLabel()->SetTextUtf8(text);
    if (const char* id = element->Attribute("langID")) selecter->GetLabel()->SetTextID(id);
  });
}

void cDialogLoader::ReadProgressBar(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogProgressBar>(element, parent, position, [&](cDialogProgressBar* bar) {
    if (Has(element, "maxValue")) bar->SetMaxValue(OwnFloat(element, "maxValue"));
    if (Has(element, "startValue")) bar->SetValue(OwnFloat(element, "startValue"));
    if (const char* texture = element->Attribute("texture")) {
      bar->GetBackground()->SetTexture(texture);
      if (NewStyle()) bar->SetTextureDimension(texture, 1.0f);
    }
    SetImageTexture(bar->GetForeground(), element, "secondaryTexture");
    if (Has(element, "percentVisible")) bar->SetPercentVisible(OwnBool(element, "percentVisible"));
    if (const char* fill = element->Attribute("fillType")) {
      static const char* const kFills[] = {"up", "down", "left", "right"};
      const std::string word = Lower(fill);
      for (int32_t i = 0; i < 4; ++i) {
        if (word == kFills[i]) bar->SetFillType(i);
      }
    }
    if (Has(element, "fontScale")) {
      bar->GetLabel2()->SetScaleFactor(OwnFloat(element, "fontScale"));
      bar->GetLabel()->SetScaleFactor(OwnFloat(element, "fontScale"));
    }
  });
}

void cDialogLoader::ReadSlider(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogSlider>(element, parent, position, [&](cDialogSlider* slider) {
    if (const char* texture = element->Attribute("leftBallTexture")) slider->SetLeftBallTexture(texture);
    if (const char* texture = element->Attribute("rightBallTexture")) slider->SetRightBallTexture(texture);
    if (OwnBool(element, "isInteger")) slider->SetInteger(true);
    SetImageTexture(slider->GetKnob(), element, "sliderBallTexture");
    if (Has(element, "skewed")) slider->SetSkewed(OwnBool(element, "skewed"));
    if (Has(element, "vertical")) slider->SetVertical(OwnBool(element, "vertical"));
    if (Has(element, "isInverse")) slider->SetInverse(OwnBool(element, "isInverse"));
    // The range and step come before the start value, which they clamp.
    if (Has(element, "minValue")) slider->SetMin(OwnFloat(element, "minValue"));
    if (Has(element, "maxValue")) slider->SetMax(OwnFloat(element, "maxValue"));
    if (Has(element, "stepValue")) slider->SetStepValue(OwnFloat(element, "stepValue"));
    ReadSliderLine(element, slider);
    if (Has(element, "stretch")) slider->SetStretch(OwnBool(element, "stretch"));
    if (Has(element, "startValue")) slider->SetValue(OwnFloat(element, "startValue"), true, false);
    if (Has(element, "maskDistance")) {
      const sDialogRect mask = ReadRect(element, "maskDistance");
      slider->SetMask(mask.left, mask.top);
    }
  });
}

void cDialogLoader::ReadSliderButton(const XMLElement* element, cDialogBase* parent, int32_t position) {
  ReadControl<cDialogSliderButton>(element, parent, position, [&](cDialogSliderButton* control) {
    if (const char* texture = element->Attribute("sliderBallTexture")) control->GetKnob()->SetTexture(texture);
    if (const char* texture = element->Attribute("sliderBallSecondaryTexture")) {
      control->GetKnob()->SetSecondaryTexture(texture);
    }
    cDialogProgressBar* track = control->GetTrack();
    if (const char* texture = element->Attribute("lineTexture")) {
      track->GetForeground()->SetTexture(texture);
      if (NewStyle()) {
        track->GetForeground()->SetTextureDimension(texture, 1.0f);
        control->SetTextureDimension(texture, 1.0f);
      }
    }
    SetImageTexture(track->GetBackground(), element, "lineSecondaryTexture");
  });
}

}  // namespace zqv
