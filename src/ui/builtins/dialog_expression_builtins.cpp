// The built-ins of the expressions that act on controls, scripts, screens
// and sound. Each answers every argument count of its name: NoRow where the
// name has no form for the count, UsageError after logging a misuse.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "draw2d/atlas_map.h"
#include "draw2d/sprite_manager.h"
#include "fs/language.h"
#include "gfx/render_device.h"
#include "gfx/texture.h"
#include "gfx/texture_manager.h"
#include "kernel/controll.h"
#include "kernel/debug.h"
#include "kernel/event_control.h"
#include "kernel/kernel.h"
#include "kernel/platform_helpers.h"
#include "model/atlas_item.h"
#include "sound/sound_effect.h"
#include "sound/sound_manager.h"
#include "sound/sound_source.h"
#include "ui/builtins/dialog_expression.h"
#include "ui/dialog_base.h"
#include "ui/dialog_effects.h"
#include "ui/dialog_events.h"
#include "ui/dialog_registry.h"
#include "ui/dialog_script.h"
#include "ui/input/dialog_navigation.h"
#include "ui/settings/dialog_settings.h"

namespace zqv {

namespace {

constexpr const char* kUsageTag = "ArithmeticExpression";

using Args = std::vector<ArithmeticExpressionNode>;
using Node = ArithmeticExpressionNode;
using R = eBuiltinResult;

R Usage(const char* message, const std::string& name = std::string()) {
  XLog(LOG_FATAL, kUsageTag, message, name.c_str());
  return R::UsageError;
}

R Number(Node& result, double value) {
  result.SetNumber(value);
  return R::Done;
}

int32_t ToInt(double value) { return std::isfinite(value) ? static_cast<int32_t>(value) : 0; }

R RunScript(cDialogScript* script, Node& result) {
  if (script != nullptr) script->Execute(result);
  return R::Done;
}

R Call(const Args& args, Node& result) {
  if (args.empty()) return R::NoRow;
  cDialogScript* script = FindDialogScript(args[0].text);
  if (script == nullptr) return R::Done;
  for (size_t i = 1; i < args.size(); ++i) ArithmeticExpression::StoreVariable("_param" + std::to_string(i), args[i]);
  return RunScript(script, result);
}

R CallDirect(const Args& args, Node& result) {
  if (args.size() < 2) return R::NoRow;
  cDialogBase* control = FindDialog(args[0].text);
  return RunScript(control != nullptr ? control->FindEvent(args[1].text) : nullptr, result);
}

R SetKeyFocusBuiltin(const Args& args, Node&) {
  if (args.size() != 1) return Usage("setKeyFocus must have 1 parameter(control)!");
  cDialogBase* control = FindDialog(args[0].text);
  if (control == nullptr) return Usage("OP_SET_KEY_FOCUS EXPRESSION ERROR: control doesnt exist(%s) ", args[0].text);
  SetKeyFocus(control);
  return R::Done;
}

R SetControlEffect(const Args& args, Node& result) {
  const size_t n = args.size();
  const std::string type = n >= 2 ? args[1].text : std::string();
  if (n >= 3 && (type == "dimension" || type == "rotate")) {
    // Keyframes while the arguments are 2-vectors, then speed, count and
    // callback, each optional, up to the first of another kind.
    size_t at = 2;
    Args keys;
    while (at < n && args[at].isVector2) keys.push_back(args[at++]);
    float speed = 1.0f;
    int32_t count = 1;
    std::string callback;
    if (at < n && args[at].isNumber) {
      speed = static_cast<float>(args[at++].value);
      if (at < n && args[at].isNumber) {
        count = ToInt(args[at++].value);
        if (at < n && args[at].isString) callback = args[at].text;
      }
    }
    return Number(result, SetControlEffectValue(args[0].text, type, keys, speed, count, callback));
  }
  if (n < 3 || n > 6) {
    return Usage("setControlEffect must have +3 parameter(control, type, value , spd=1.0, num=1, callback='nil')!");
  }
  const float speed = n >= 4 ? static_cast<float>(args[3].value) : 1.0f;
  const int32_t count = n >= 5 ? ToInt(args[4].value) : 1;
  const std::string callback = n >= 6 ? args[5].text : std::string();
  return Number(result, SetControlEffectValue(args[0].text, type, args[2], speed, count, callback));
}

R GetControlEffect(const Args& args, Node& result) {
  if (args.size() != 3 || !args[0].isString || !args[1].isString || !args[2].isString) {
    return Usage("getControlEffect must have 3 parameter(control, type, property)!");
  }
  result = GetControlEffectValue(args[0].text, args[1].text, args[2].text);
  return R::Done;
}

R MessageBox(const Args& args, Node& result) {
  if (args.size() != 6) return Usage("messageBox must have 6 parameter(message, title, ok, cancel, okMSG, cancelMSG)!");
  // The box has OK and Cancel whatever the ok text says.
  ShowMessageBox(args[0].text.c_str(), args[1].text.c_str(), nullptr, args[3].text.c_str(), args[4].text.c_str(),
                 args[5].text.c_str());
  return Number(result, 0.0);
}

R OpenUrl(const Args& args, Node& result) {
  if (args.size() != 1) return Usage("openURL must have 1 parameter( URL )!");
  OpenURL(args[0].text.c_str());
  return Number(result, 0.0);
}

R OpenFacebook(const Args& args, Node& result) {
  if (args.size() != 1) return Usage("openFacebook must have 1 parameter( URL )!");
  OpenSocialPage(args[0].text.c_str());
  return Number(result, 0.0);
}

// Steps whose argument is missing are skipped.
R Sound(const Args& args, Node&) {
  cXKernel* kernel = DialogKernel();
  if (args.empty() || !args[0].isNumber || kernel == nullptr || kernel->m_manSound == nullptr) return R::Done;
  cManSound* manager = kernel->m_manSound;
  const int32_t index = ToInt(args[0].value);
  cHandle<cSoundSource> source = index == -1 ? manager->GetFreeSource() : manager->GetSource(index);
  if (source.Get() == nullptr || args.size() < 2 || !args[1].isString) return R::Done;
  source->PlayDefault(manager->GetSFX(args[1].text));
  if (args.size() >= 3 && args[2].isNumber) source->SetVolume(static_cast<float>(args[2].value));
  return R::Done;
}

R GetDevice(const Args&, Node& result) {
  cXKernel* kernel = DialogKernel();
  const int32_t id =
      kernel != nullptr && kernel->m_d3d != nullptr ? static_cast<int32_t>(kernel->m_d3d->GetDeviceId()) : 0;
  const char* name = "pc";
  if (id >= 9 && id <= 20)
    name = "ios";
  else if (id == 21)
    name = "android";
  else if (id == 3)
    name = "xo";
  else if (id == 7)
    name = "ps4";
  else if (id == 8)
    name = "switch";
  result.SetString(name);
  return R::Done;
}

bool ViewSize(float& width, float& height) {
  cXKernel* kernel = DialogKernel();
  if (kernel == nullptr || kernel->m_d3d == nullptr) return false;
  width = static_cast<float>(kernel->m_d3d->GetViewWidth());
  height = static_cast<float>(kernel->m_d3d->GetViewHeight());
  return true;
}

R GetScale(const Args& args, Node& result) {
  float width = 0.0f, height = 0.0f;
  if (args.empty()) {
    if (!ViewSize(width, height)) return Number(result, 1.0);
    return Number(result, height <= width ? 1.0 : 0.0);
  }
  if (args.size() != 2) return R::NoRow;
  if (!ViewSize(width, height) || std::min(width, height) <= 0.0f) return Number(result, 0.0);
  const double ratio = std::max(width, height) / std::min(width, height) / args[0].value;
  return Number(result, std::min(ratio, args[1].value));
}

R GetScreenSize(const Args& args, Node& result) {
  if (!args.empty()) return R::NoRow;
  float width = 0.0f, height = 0.0f;
  ViewSize(width, height);
  result.SetVector2(width, height);
  return R::Done;
}

R Render(const Args& args, Node&) {
  if (!args.empty()) return R::NoRow;
  cXKernel* kernel = DialogKernel();
  if (kernel == nullptr) return R::Done;
  if (kernel->m_manSprite != nullptr) kernel->m_manSprite->Render(true, false);
  if (kernel->m_d3d != nullptr) kernel->m_d3d->EndScene();
  return R::Done;
}

R TiltMouse(const Args& args, Node&) {
  if (!args.empty()) return R::NoRow;
  cXKernel* kernel = DialogKernel();
  if (kernel != nullptr && kernel->m_controll != nullptr) kernel->m_controll->BlockTouches();
  return R::Done;
}

R UpdateMouse(const Args& args, Node&) { return args.empty() ? R::Done : R::NoRow; }

R GetTextureDimension(const Args& args, Node& result) {
  if (args.size() != 1) return R::NoRow;
  cXKernel* kernel = DialogKernel();
  float width = 0.0f, height = 0.0f;
  const sAtlasItem* item = nullptr;
  if (kernel != nullptr && kernel->m_manAtlasMap != nullptr) item = kernel->m_manAtlasMap->FindItem(args[0].text);
  if (item != nullptr) {
    width = item->realWidth;
    height = item->realHeight;
  } else if (kernel != nullptr && kernel->m_manTexture != nullptr) {
    if (cTexture* texture = kernel->m_manTexture->Search(args[0].text)) {
      width = static_cast<float>(texture->GetWidth());
      height = static_cast<float>(texture->GetHeight());
    }
  }
  result.SetVector2(width, height);
  return R::Done;
}

R GetLang(const Args& args, Node& result) {
  if (args.size() != 1) return R::NoRow;
  cLanguage* language = GetCurrentLanguage();
  result.SetString(language != nullptr ? language->getText(args[0].text) : std::string());
  return R::Done;
}

R Update(const Args& args, Node&) {
  if (args.size() != 1) return R::NoRow;
  if (cDialogBase* window = FindDialogWindow(args[0].text.c_str())) window->UpdateFrame(0.0f);
  return R::Done;
}

R SendMessageBuiltin(const Args& args, Node& result) {
  if (args.size() != 1 && args.size() != 2) return R::NoRow;
  cXKernel* kernel = DialogKernel();
  cXEventControl* screens = kernel != nullptr ? kernel->m_eventControl : nullptr;
  if (screens != nullptr) {
    if (args.size() == 1)
      screens->Broadcast(args[0].text.c_str());
    else
      screens->SendMessage(args[0].text.c_str(), args[1].text.c_str());
  }
  return Number(result, 1.0);
}

R GetControl(const Args& args, Node& result) {
  if (args.size() != 2) return R::NoRow;
  if (args[0].text.empty()) return Usage("getControl first 2 parameter must be text or variable!");
  result = GetControlValue(args[0].text, args[1].text);
  return R::Done;
}

R SetControl(const Args& args, Node& result) {
  if (args.size() != 3) return R::NoRow;
  if (!args[0].isString || !args[1].isString) return Usage("setControl first 2 parameter must be text or variable!");
  return Number(result, SetControlValue(args[0].text, args[1].text, args[2]));
}

R Move(const Args& args, Node&) {
  if (args.size() != 2) return R::NoRow;
  cDialogBase* control = FindDialog(args[0].text);
  if (control == nullptr) return Usage("move control is null!");
  cDialogBase* target = FindDialog(args[1].text);
  if (target == nullptr) return Usage("move target is null!");
  if (control->GetParent() != nullptr) control->GetParent()->RemoveChild(control);
  target->AddChild(control, true);
  target->SortChildren();
  return R::Done;
}

R EventCallback(const Args& args, Node&) {
  if (args.size() != 2) return R::NoRow;
  constexpr const char* kTexts = "eventCallback first 2 parameter must be text or variable!";
  if (!args[0].isString || !args[1].isString) return Usage(kTexts);
  cDialogBase* control = FindDialog(args[0].text);
  if (control == nullptr) return Usage("OP_EVENTCALLBACK EXPRESSION ERROR: control doesnt exist(%s) ", args[0].text);
  const std::string& event = args[1].text;
  auto hook = [control](int32_t kind) {
    if (control->messageHook) control->messageHook(control, kind);
  };
  if (event == "NONE") {
    hook(0);
  } else if (event == "CLICK") {
    control->SetProperty("down", nullptr, 0);
    control->SetProperty("up", nullptr, 0);
  } else if (event == "VALUE CHANGED") {
    control->QueueEvent("onValueChanged");
    hook(2);
  } else if (event == "GOTO") {
    hook(3);
  } else if (event == "UP") {
    hook(4);
  } else if (event == "PRESS") {
    hook(5);
  } else {
    return Usage(kTexts);
  }
  return R::Done;
}

template <bool Size>
R SetAnchorBuiltin(const Args& args, Node&) {
  if (args.size() != 3) return R::NoRow;
  cDialogBase* control = FindDialog(args[0].text);
  if (control == nullptr) {
    return Usage(Size ? "OP_SET_ANCHOR_SIZE EXPRESSION ERROR: control doesnt exist(%s) "
                      : "OP_SET_ANCHOR EXPRESSION ERROR: control doesnt exist(%s) ",
                 args[0].text);
  }
  if (Size)
    control->SetAnchorSize(args[1].text, args[2].vector.x, args[2].vector.y);
  else
    control->SetAnchor(args[1].text, args[2].vector.x, args[2].vector.y);
  return R::Done;
}

}  // namespace

void RegisterDialogExpressionBuiltins() {
  ArithmeticExpression::RegisterBuiltin(OP_CALL, &Call);
  ArithmeticExpression::RegisterBuiltin(OP_CALL_DIRECT, &CallDirect);
  ArithmeticExpression::RegisterBuiltin(OP_SET_KEY_FOCUS, &SetKeyFocusBuiltin);
  ArithmeticExpression::RegisterBuiltin(OP_SET_CONTROL_EFFECT, &SetControlEffect);
  ArithmeticExpression::RegisterBuiltin(OP_GET_CONTROL_EFFECT, &GetControlEffect);
  ArithmeticExpression::RegisterBuiltin(OP_MESSAGE_BOX, &MessageBox);
  ArithmeticExpression::RegisterBuiltin(OP_OPEN_URL, &OpenUrl);
  ArithmeticExpression::RegisterBuiltin(OP_OPEN_FACEBOOK, &OpenFacebook);
  ArithmeticExpression::RegisterBuiltin(OP_SOUND, &Sound);
  ArithmeticExpression::RegisterBuiltin(OP_GET_DEVICE, &GetDevice);
  ArithmeticExpression::RegisterBuiltin(OP_GET_SCALE, &GetScale);
  ArithmeticExpression::RegisterBuiltin(OP_GET_SCREEN_SIZE, &GetScreenSize);
  ArithmeticExpression::RegisterBuiltin(OP_RENDER, &Render);
  ArithmeticExpression::RegisterBuiltin(OP_TILT_MOUSE, &TiltMouse);
  ArithmeticExpression::RegisterBuiltin(OP_UPDATE_MOUSE, &UpdateMouse);
  ArithmeticExpression::RegisterBuiltin(OP_GET_TEXTURE_DIMENSION, &GetTextureDimension);
  ArithmeticExpression::RegisterBuiltin(OP_GET_LANG, &GetLang);
  ArithmeticExpression::RegisterBuiltin(OP_UPDATE, &Update);
  ArithmeticExpression::RegisterBuiltin(OP_SEND_MESSAGE, &SendMessageBuiltin);
  ArithmeticExpression::RegisterBuiltin(OP_GET_CONTROL, &GetControl);
  ArithmeticExpression::RegisterBuiltin(OP_SET_CONTROL, &SetControl);
  ArithmeticExpression::RegisterBuiltin(OP_MOVE, &Move);
  ArithmeticExpression::RegisterBuiltin(OP_EVENT_CALLBACK, &EventCallback);
  ArithmeticExpression::RegisterBuiltin(OP_SET_ANCHOR, &SetAnchorBuiltin<false>);
  ArithmeticExpression::RegisterBuiltin(OP_SET_ANCHOR_SIZE, &SetAnchorBuiltin<true>);
}

}  // namespace zqv
