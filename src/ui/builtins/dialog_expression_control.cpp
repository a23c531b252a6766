// getControl / setControl and the control effects of the expressions.
#include <cmath>
#include <string>
#include <vector>

#include "kernel/debug.h"
#include "kernel/text_util.h"
#include "ui/builtins/dialog_expression.h"
#include "ui/controls/dialog_button.h"
#include "ui/controls/dialog_checkbox.h"
#include "ui/controls/dialog_container.h"
#include "ui/controls/dialog_radio_panel.h"
#include "ui/controls/dialog_roller.h"
#include "ui/controls/dialog_scroller.h"
#include "ui/controls/dialog_slider.h"
#include "ui/controls/dialog_text.h"
#include "ui/dialog_base.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_registry.h"
#include "ui/dialog_script.h"
#include "ui/dialog_values.h"

namespace zqv {

namespace {

constexpr const char* kTag = "ArithmeticExpression";

using Node = ArithmeticExpressionNode;

void SetRect(Node& node, const sDialogRect& rect) { node.SetVector(rect.left, rect.top, rect.right, rect.bottom); }

sDialogRect RectOf(const Node& value) {
  const Node::Vector& v = value.vector;
  return sDialogRect{v.x, v.y, v.z, v.w};
}

// Only the number 1 counts as true.
bool FlagOf(const Node& value) { return value.value == 1.0; }

int32_t Truncate(double value) { return std::isfinite(value) ? static_cast<int32_t>(value) : 0; }

// The rows every control answers; false when the name is none of them.
bool GetCommonProperty(cDialogBase* control, const std::string& property, Node& result) {
  if (property == "dimension") {
    SetRect(result, control->GetBaseRect());
  } else if (property == "scale") {
    result.SetNumber(control->GetWorldScale());
  } else if (property == "fontScale") {
    result.SetNumber(control->GetWorldScaleFactor());
  } else if (property == "color") {
    const sDialogColor color = control->GetWorldColor();
    result.SetVector(color.r, color.g, color.b, color.a);
  } else if (property == "margin") {
    SetRect(result, control->GetMargin());
  } else if (property == "visible") {
    result.SetNumber(control->IsVisibleInTree() ? 1.0 : 0.0);
  } else if (property == "visibleOriginal") {
    result.SetNumber(control->IsVisible() ? 1.0 : 0.0);
  } else if (property == "disable") {
    result.SetNumber(control->IsDisabledInTree() ? 1.0 : 0.0);
  } else if (property == "enable") {
    result.SetNumber(control->IsEnabledInTree(false) ? 1.0 : 0.0);
  } else if (property == "stretch") {
    result.SetNumber(control->GetStretch() ? 1.0 : 0.0);
  } else {
    return false;
  }
  return true;
}

// The rows of the control's own kind.
bool GetKindProperty(cDialogBase* control, const std::string& property, Node& result) {
  switch (control->GetType()) {
    case DIALOG_TYPE_SLIDER: {
      auto* slider = static_cast<cDialogSlider*>(control);
      if (property == "value")
        result.SetNumber(slider->GetValue());
      else if (property == "startValue")
        result.SetNumber(slider->GetStartValue());
      else if (property == "min")
        result.SetNumber(slider->GetMin());
      else if (property == "max")
        result.SetNumber(slider->GetMax());
      else
        return false;
      return true;
    }
    case DIALOG_TYPE_CHECKBOX:
      if (property != "checked") return false;
      result.SetNumber(static_cast<cDialogCheckbox*>(control)->IsChecked() ? 1.0 : 0.0);
      return true;
    case DIALOG_TYPE_RADIOPANEL: {
      auto* panel = static_cast<cDialogRadioPanel*>(control);
      if (property == "index")
        result.SetNumber(panel->GetIndex());
      else if (property == "startIndex")
        result.SetNumber(panel->GetStartIndex());
      else
        return false;
      return true;
    }
    case DIALOG_TYPE_CONTAINER:
      if (property != "index") return false;
      result.SetNumber(static_cast<cDialogContainer*>(control)->index);
      return true;
    case DIALOG_TYPE_SCROLLER:
      if (property != "index") return false;
      result.SetNumber(static_cast<cDialogScroller*>(control)->GetIndex());
      return true;
    case DIALOG_TYPE_BUTTON: {
      if (property != "text" && property != "label") return false;
      cDialogText* label = static_cast<cDialogButton*>(control)->GetLabel();
      result.SetString(label != nullptr ? WideToUtf8(label->GetDisplayText()) : std::string());
      return true;
    }
    case DIALOG_TYPE_ROLLER: {
      auto* roller = static_cast<cDialogRollingScrollPanel*>(control);
      if (property == "index")
        result.SetNumber(roller->GetIndex());
      else if (property == "indexItem")
        result.SetString(roller->GetItemText(roller->GetIndex()));
      else
        return false;
      return true;
    }
    default: return false;
  }
}

double PropertyError(cDialogBase* control, const std::string& property) {
  XLog(LOG_FATAL, kTag, "%s control has no %s property!", control->GetName() != nullptr ? control->GetName() : "",
       property.c_str());
  return 0.0;
}

double EffectError(cDialogBase* control, const std::string& type) {
  XLog(LOG_FATAL, kTag, "%s control has no %s effect!", control->GetName() != nullptr ? control->GetName() : "",
       type.c_str());
  return 0.0;
}

// What the setter of the control's kind is handed for the rows not listed.
double SetKindProperty(cDialogBase* control, const std::string& property, const Node& value) {
  bool accepted = false;
  if (value.isNumber) {
    const float number = static_cast<float>(value.value);
    accepted = control->SetProperty(property, &number, DIALOG_PROPERTY_NUMBER);
  } else if (value.isString) {
    accepted = control->SetProperty(property, value.text.c_str(), DIALOG_PROPERTY_TEXT);
  } else if (value.IsAnyVector()) {
    const float components[4] = {value.vector.x, value.vector.y, value.vector.z, value.vector.w};
    accepted = control->SetProperty(property, components, DIALOG_PROPERTY_VECTOR);
  }
  return accepted ? 1.0 : PropertyError(control, property);
}

void StampEffect(sDialogEffect* effect, float speed, int32_t count, const std::string& callback) {
  effect->speed = speed;
  effect->count = count;
  effect->callback = callback;
}

cDialogBase* FindEffectControl(const std::string& name) {
  cDialogBase* control = FindDialog(name);
  if (control == nullptr)
    XLog(LOG_FATAL, kTag, "SetControlEffectValue EXPRESSION ERROR: control doesnt exist(%s) ", name.c_str());
  return control;
}

}  // namespace

ArithmeticExpressionNode GetControlValue(const std::string& name, const std::string& property) {
  Node result;
  cDialogBase* control = FindDialog(name);
  if (control == nullptr) {
    XLog(LOG_FATAL, kTag, "control is null!");
    return result;
  }
  if (GetCommonProperty(control, property, result) || GetKindProperty(control, property, result)) return result;
  PropertyError(control, property);
  return result;
}

double SetControlValue(const std::string& name, const std::string& property, const ArithmeticExpressionNode& value) {
  cDialogBase* control = FindDialog(name);
  if (control == nullptr) {
    XLog(LOG_ERROR, kTag, "EXPRESSION ERROR: control doesnt exist(%s) ", name.c_str());
    return 0.0;
  }
  if (property == "dimensionUpdate") {
    // Own layout and rectangle, every child's tree, and every ancestor.
    control->InvalidateTree();
    if (control->GetParent() != nullptr) control->GetParent()->InvalidateLayout();
  } else if (property == "call") {
    cDialogScript* script = control->FindEvent(value.text);
    if (script == nullptr) return PropertyError(control, property);
    Node ignored;
    script->Execute(ignored);
  } else if (property == "spriteLayer") {
    if (!value.isNumber) return PropertyError(control, property);
    control->SetSpriteLayer(Truncate(value.value));
  } else if (property == "selectImage") {
    control->SetSelectTexture(value.text);
  } else if (property == "clip") {
    if (!value.isVector) return PropertyError(control, property);
    control->SetClip(RectOf(value));
  } else if (property == "textureDimension") {
    if (value.IsAnyVector()) {
      control->SetPixelSize(value.vector.x, value.vector.y);
    } else {
      control->SetTextureDimension(value.text.c_str(), 1.0f);
    }
  } else if (property == "layer") {
    control->SetLayer(Truncate(value.value));
    if (control->GetParent() != nullptr) control->GetParent()->SortChildren();
  } else if (property == "align") {
    control->SetAlign(ParseAlignFlags(value.text.c_str()));
  } else if (property == "disable") {
    control->SetDisabled(FlagOf(value));
  } else if (property == "enable") {
    control->SetEnable(FlagOf(value));
  } else if (property == "scale") {
    control->SetScale(static_cast<float>(value.value));
  } else if (property == "fontScale") {
    control->SetScaleFactor(static_cast<float>(value.value));
  } else if (property == "visible") {
    control->SetVisible(FlagOf(value), true);
  } else if (property == "margin") {
    control->SetMargin(RectOf(value));
  } else if (property == "dimension") {
    control->SetDimension(RectOf(value));
  } else if (property == "playClick") {
    control->SetSoundEnable(FlagOf(value));
  } else if (property == "stretch") {
    control->SetStretch(FlagOf(value));
  } else if (property == "color") {
    sDialogColor color;
    if (value.isString) {
      ParseColor(color, value.text.c_str());
    } else {
      color = sDialogColor{value.vector.x, value.vector.y, value.vector.z, value.vector.w};
    }
    control->SetColor(color);
  } else if (property == "alpha") {
    control->SetAlpha(static_cast<float>(value.value));
  } else if (property == "init") {
    control->VisitTree();
  } else {
    return SetKindProperty(control, property, value);
  }
  return 1.0;
}

double SetControlEffectValue(const std::string& name, const std::string& type, const ArithmeticExpressionNode& value,
                             float speed, int32_t count, const std::string& callback) {
  cDialogBase* control = FindEffectControl(name);
  if (control == nullptr) return 0.0;
  cDialogEffects& effects = DialogEffects();
  sDialogEffect* started = nullptr;
  if (type == "visible") {
    started = effects.AddVisible(control, FlagOf(value), true);
  } else if (type == "animation") {
    started = effects.AddAnimation(control, value.vector.x, value.vector.y, false);
  } else if (type == "scale") {
    started = effects.AddScale(control, static_cast<float>(value.value), false);
  } else if (type == "pulse") {
    started = effects.AddPulse(control, value.vector.x, value.vector.y, false);
  } else if (type == "clear") {
    effects.Remove(control, value.text);
    return 1.0;
  } else if (type == "alpha") {
    effects.AddAlpha(control, static_cast<float>(value.value * 255.0), true);
    return 1.0;
  }
  if (started == nullptr) return EffectError(control, type);
  StampEffect(started, speed, count, callback);
  return 1.0;
}

double SetControlEffectValue(const std::string& name, const std::string& type,
                             const std::vector<ArithmeticExpressionNode>& keys, float speed, int32_t count,
                             const std::string& callback) {
  cDialogBase* control = FindEffectControl(name);
  if (control == nullptr) return 0.0;
  sDialogEffect* started = nullptr;
  if (!keys.empty() && type == "dimension") {
    std::vector<sDialogPoint> points;
    for (const Node& key : keys) points.push_back(sDialogPoint{key.vector.x, key.vector.y});
    started = DialogEffects().AddDimensionPath(control, points, false);
  } else if (!keys.empty() && type == "rotate") {
    std::vector<float> angles;
    for (const Node& key : keys) angles.push_back(key.vector.x);
    started = DialogEffects().AddRotate(control, angles, false);
  }
  if (started == nullptr) return EffectError(control, type);
  StampEffect(started, speed, count, callback);
  return 1.0;
}

ArithmeticExpressionNode GetControlEffectValue(const std::string& name, const std::string& type,
                                               const std::string& property) {
  Node result;
  result.SetNumber(0.0);
  cDialogBase* control = FindDialog(name);
  if (control == nullptr) {
    XLog(LOG_FATAL, kTag, "EXPRESSION ERROR: control doesnt exist(%s) ", name.c_str());
    return result;
  }
  sDialogEffect* effect = DialogEffects().Get(control, type);
  if (effect == nullptr) {
    XLog(LOG_FATAL, kTag, "EXPRESSION ERROR: effect doesnt exist(%s) ", name.c_str());
    return result;
  }
  if (property == "running") {
    result.SetNumber(1.0);
  } else if (type == "animation" && property == "currentFrame") {
    result.SetNumber(Truncate(static_cast<sAnimationEffect*>(effect)->current));
  }
  return result;
}

}  // namespace zqv
