// Templates: a control copies the settings of a template's prototype of its
// own kind, inner controls included; plain dialogs and grids also get
// clones of the prototype's children. Event scripts are shared with the
// prototype (the root that owns the templates outlives its controls).
#include <string>
#include <vector>

#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_checkbox.h"
#include "ui/controls/dialog_grid.h"
#include "ui/controls/dialog_image.h"
#include "ui/controls/dialog_progress_bar.h"
#include "ui/controls/dialog_selecter.h"
#include "ui/controls/dialog_text.h"
#include "ui/controls/dialog_text_scroller.h"
#include "ui/dialog.h"
#include "ui/files/dialog_loader.h"

namespace zqv {

namespace {

void CopyCommonSettings(cDialogBase* control, cDialogBase* source) {
  control->SetDefaultFontName(source->GetDefaultFontName());
  control->SetSpriteLayer(source->GetWorldSpriteLayer());
  control->SetDimension(source->GetDimensionRect());
  control->SetMargin(source->GetMargin());
  control->SetAlign(source->GetAlign());
  control->SetStretch(source->GetStretch());
  control->SetColor(source->GetColor());
  control->SetScale(source->GetScale());
  control->SetEnable(source->IsEnabledHere(false));
  control->SetVisible(source->IsVisible(), true);
  control->SetShaderName(source->GetOwnShaderName());
  control->SetClipMode(source->GetClipMode());
  control->SetClip(source->GetOwnClip());
  if (!source->GetTextureDimensionName().empty()) {
    control->SetTextureDimension(source->GetTextureDimensionName().c_str(), 1.0f);
  } else {
    const sPixelDimension pixels = source->GetPixelSettings();
    control->SetPixelDimension(pixels.width, pixels.height, pixels.unitX, pixels.unitY);
  }
  const cDialogSelectKey& key = source->selectKey;
  control->SetSelectKey(key.IsSelectable(), key.HighlightIsImage());
  control->SetSelectTexture(key.Texture());
  control->SetSelectShader(key.Shader());
  control->selectKey.SetPulse(key.Pulse());
  control->selectKey.SetSpeed(key.Speed());
  control->selectKey.SetPulseOnlyText(key.PulseOnlyText());
  cDialogBase* highlight = control->selectKey.Highlight();
  if (highlight != nullptr && key.Highlight() != nullptr) {
    highlight->SetScale(key.Highlight()->GetScale());
    highlight->SetSpriteLayer(key.Highlight()->GetSpriteLayer());
  }
  // References to the prototype's scripts; the control's own events,
  // read later, replace them one by one.
  control->eventScripts.ShareEvents(source->eventScripts);
}

// A new control of the prototype child's kind, for the kinds that clone.
cDialogBase* MakeClone(cDialogBase* prototype, const std::string& name) {
  switch (prototype->GetType()) {
    case DIALOG_TYPE_DIALOG: return new cDialog(name.c_str());
    case DIALOG_TYPE_TEXT:
      if (dynamic_cast<cDialogTextScroller*>(prototype) != nullptr) return new cDialogTextScroller(name.c_str());
      return new cDialogText(name.c_str());
    case DIALOG_TYPE_BUTTON: return new cDialogButton(name.c_str());
    case DIALOG_TYPE_IMAGE: return new cDialogImage(name.c_str());
    case DIALOG_TYPE_PROGRESSBAR: return new cDialogProgressBar(name.c_str());
    case DIALOG_TYPE_GRID: return new cDialogGrid(name.c_str());
    default: return nullptr;
  }
}

}  // namespace

void cDialogLoader::ApplyTemplate(cDialogBase* control, cDialogBase* source, const std::string& prefix,
                                  const std::string& postfix) {
  if (control == nullptr || source == nullptr || control == source) return;
  if (control->GetType() != source->GetType()) return;
  CopyCommonSettings(control, source);

  auto copyInner = [&](std::initializer_list<const char*> names) {
    ApplyInnerTemplates(control, source, names, prefix, postfix);
  };

  switch (control->GetType()) {
    case DIALOG_TYPE_TEXT: {
      auto* text = static_cast<cDialogText*>(control);
      // The prototype's text as shown now, kept as a literal.
      text->SetText(static_cast<cDialogText*>(source)->GetDisplayText());
      break;
    }
    case DIALOG_TYPE_CHECKBOX: {
      auto* checkbox = static_cast<cDialogCheckbox*>(control);
      auto* from = static_cast<cDialogCheckbox*>(source);
      checkbox->SetOverlay(from->overlay);
      checkbox->SetSoundEnable(from->IsSoundEnabled());
      checkbox->SetChecked(from->IsChecked(), true, false);
      copyInner({"check", "notCheck", "label", "image"});
      break;
    }
    case DIALOG_TYPE_BUTTON: {
      auto* button = static_cast<cDialogButton*>(control);
      auto* from = static_cast<cDialogButton*>(source);
      button->SetTexture(from->GetTexture());
      button->SetSecondaryTexture(from->GetSecondaryTexture());
      button->SetOverlay(from->GetOverlay());
      copyInner({"normal", "secondary", "label", "secondaryLabel"});
      break;
    }
    case DIALOG_TYPE_IMAGE: {
      auto* image = static_cast<cDialogImage*>(control);
      auto* from = static_cast<cDialogImage*>(source);
      image->SetAlphaCheck(from->alphaCheck);
      image->SetStretch(from->GetStretch());
      image->SetTexture(from->GetTexture().c_str());
      break;
    }
    case DIALOG_TYPE_SELECTER:
      static_cast<cDialogSelecter*>(control)->SetIndex(static_cast<cDialogSelecter*>(source)->GetIndex());
      copyInner({"left", "right", "disabledLeft", "disabledRight", "label"});
      break;
    case DIALOG_TYPE_PROGRESSBAR: {
      auto* bar = static_cast<cDialogProgressBar*>(control);
      auto* from = static_cast<cDialogProgressBar*>(source);
      bar->SetValue(from->GetValue());
      bar->SetMaxValue(from->GetMaxValue());
      bar->SetPercentVisible(from->IsPercentVisible());
      bar->SetFillType(from->GetFillType());
      bar->SetImagesScale(from->GetWorldScale());
      copyInner({"foreground", "background", "label2", "label"});
      break;
    }
    case DIALOG_TYPE_DIALOG:
    case DIALOG_TYPE_GRID: ApplyTemplateChildren(control, source, prefix, postfix); break;
    default: break;
  }
}

// The inner controls of the same name, each through its own kind's copy.
void cDialogLoader::ApplyInnerTemplates(cDialogBase* control, cDialogBase* source,
                                        std::initializer_list<const char*> names, const std::string& prefix,
                                        const std::string& postfix) {
  for (const char* name : names) {
    cDialogBase* to = control->FindChild(name);
    cDialogBase* from = source->FindChild(name);
    if (to != nullptr && from != nullptr) ApplyTemplate(to, from, prefix, postfix);
  }
}

void cDialogLoader::ApplyTemplateChildren(cDialogBase* control, cDialogBase* source, const std::string& prefix,
                                          const std::string& postfix) {
  // A copy of the list: clones may land in the prototype's own tree
  // only if the two share a subtree, which templates never do.
  const std::vector<cDialogBase*> prototypes = source->GetChildren();
  for (cDialogBase* child : prototypes) {
    // The prototype's highlight is copied with the settings above.
    if (child == source->selectKey.Highlight()) continue;
    const std::string name = prefix + (child->GetName() != nullptr ? child->GetName() : "") + postfix;
    cDialogBase* clone = control->FindChild(name.c_str());
    if (clone == nullptr || clone->GetType() != child->GetType()) {
      clone = MakeClone(child, name);
      if (clone == nullptr) continue;
      control->AddChild(clone, true);
    }
    ApplyTemplate(clone, child, prefix, postfix);
  }
}

}  // namespace zqv
