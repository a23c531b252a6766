// The table of built-in functions and the built-ins that only compute
// values. Built-ins that reach controls, scripts, screens and sound are
// registered by the areas that own those.
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <utility>

#include "kernel/arithmetic_expression.h"
#include "kernel/arithmetic_expression_internal.h"
#include "kernel/color_wheel.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/number_util.h"
#include "kernel/random.h"
#include "kernel/text_util.h"

namespace zqv {

namespace expression_builtins {

using Args = std::vector<ArithmeticExpressionNode>;
using Node = ArithmeticExpressionNode;

eBuiltinResult BuiltinRand(const Args& args, Node& result) {
  if (args.empty()) {
    result.SetNumber(NextRandom());
    return eBuiltinResult::Done;
  }
  if (args.size() != 1 || !args[0].isNumber) return eBuiltinResult::NoRow;
  const int64_t range = ExpressionTruncate(args[0].value);
  // A range of 0 gives 0 rather than dividing by zero.
  result.SetNumber(range == 0 ? 0.0 : static_cast<double>(static_cast<int64_t>(NextRandom()) % range));
  return eBuiltinResult::Done;
}

template <bool Upper>
eBuiltinResult BuiltinCase(const Args& args, Node& result) {
  if (args.size() != 1) return eBuiltinResult::NoRow;
  std::string text = args[0].isString ? args[0].text : std::string();
  for (char& c : text) {
    const int converted =
        Upper ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c));
    c = static_cast<char>(converted);
  }
  result.SetString(std::move(text));
  return eBuiltinResult::Done;
}

eBuiltinResult BuiltinHueToRgb(const Args& args, Node& result) {
  if (args.size() != 1) return eBuiltinResult::NoRow;
  if (!args[0].isNumber) {
    result.SetVector(255.0f, 255.0f, 255.0f, 255.0f);
    return eBuiltinResult::Done;
  }
  float rgb[3];
  hueToRgb(args[0].value, rgb);
  result.SetVector(rgb[0] * 255.0f, rgb[1] * 255.0f, rgb[2] * 255.0f, 255.0f);
  return eBuiltinResult::Done;
}

eBuiltinResult BuiltinPrint(const Args& args, Node&) {
  if (args.size() != 1) return eBuiltinResult::NoRow;
  const Node& a = args[0];
  const Node::Vector& v = a.vector;
  if (a.isNumber) {
    XLog(LOG_INFO, "ArithmeticExpression", "%0.3f", a.value);
  } else if (a.isString) {
    XLog(LOG_INFO, "ArithmeticExpression", "%s", a.text.c_str());
  } else if (a.isVector2) {
    XLog(LOG_INFO, "ArithmeticExpression", "[%0.3f,%0.3f]", static_cast<double>(v.x), static_cast<double>(v.y));
  } else if (a.isVector) {
    XLog(LOG_INFO, "ArithmeticExpression", "[%0.3f,%0.3f,%0.3f,%0.3f]", static_cast<double>(v.x),
         static_cast<double>(v.y), static_cast<double>(v.z), static_cast<double>(v.w));
  }
  return eBuiltinResult::Done;
}

template <int32_t Code>
eBuiltinResult BuiltinNumber(const Args& args, Node& result) {
  if (args.size() != 1 || !args[0].isNumber) return eBuiltinResult::NoRow;
  const double x = args[0].value;
  double y = 0.0;
  switch (Code) {
    case OP_ABS: y = std::fabs(x); break;
    case OP_SQRT: y = std::sqrt(x); break;
    case OP_SIN: y = std::sin(x); break;
    case OP_COS: y = std::cos(x); break;
    case OP_TAN: y = std::tan(x); break;
    case OP_CEIL: y = std::ceil(x); break;
    case OP_FLOOR:
    case OP_INT: y = std::floor(x); break;
    case OP_NOT: y = ExpressionTruncate(x) == 0 ? 1.0 : 0.0; break;
    default: break;
  }
  result.SetNumber(y);
  return eBuiltinResult::Done;
}

template <int Component>
eBuiltinResult BuiltinGetComponent(const Args& args, Node& result) {
  if (args.size() != 1 || !args[0].IsAnyVector()) return eBuiltinResult::NoRow;
  const Node::Vector& v = args[0].vector;
  const float components[4] = {v.x, v.y, v.z, v.w};
  result.SetNumber(components[Component]);
  return eBuiltinResult::Done;
}

template <int Component>
eBuiltinResult BuiltinSetComponent(const Args& args, Node& result) {
  if (args.size() != 2) return eBuiltinResult::NoRow;
  // x and y exist on every vector; z and w only on vectors of 3 or 4.
  const bool fits = Component < 2 ? args[0].IsAnyVector() : args[0].isVector;
  if (!fits || !args[1].isNumber) return eBuiltinResult::Done;
  result = args[0];
  const float n = static_cast<float>(args[1].value);
  switch (Component) {
    case 0: result.vector.x = n; break;
    case 1: result.vector.y = n; break;
    case 2: result.vector.z = n; break;
    default: result.vector.w = n; break;
  }
  return eBuiltinResult::Done;
}

eBuiltinResult BuiltinMakeVector(const Args& args, Node& result) {
  if (args.size() != 2 && args.size() != 4) return eBuiltinResult::NoRow;
  for (const Node& a : args) {
    if (!a.isNumber) return eBuiltinResult::Done;
  }
  if (args.size() == 2) {
    result.SetVector2(static_cast<float>(args[0].value), static_cast<float>(args[1].value));
  } else {
    result.SetVector(static_cast<float>(args[0].value), static_cast<float>(args[1].value),
                     static_cast<float>(args[2].value), static_cast<float>(args[3].value));
  }
  return eBuiltinResult::Done;
}

eBuiltinResult BuiltinRgbSaturate(const Args& args, Node& result) {
  if (args.size() != 2) return eBuiltinResult::NoRow;
  if (!args[0].isVector) {
    result.SetVector(255.0f, 255.0f, 255.0f, 255.0f);
    return eBuiltinResult::Done;
  }
  result = args[0];
  if (!args[1].isNumber) return eBuiltinResult::Done;
  const float s = static_cast<float>(args[1].value);
  Node::Vector& c = result.vector;
  auto saturate = [s](float component) { return 255.0f + (component - 255.0f) * s; };
  c = {saturate(c.x), saturate(c.y), saturate(c.z), saturate(c.w)};
  return eBuiltinResult::Done;
}

eBuiltinResult BuiltinToStringInt(const Args& args, Node& result) {
  if (args.size() != 2) return eBuiltinResult::NoRow;
  result.SetString("");
  if (!args[0].isNumber || !args[1].isNumber) return eBuiltinResult::Done;
  const int32_t value = ExpressionTruncate(std::floor(args[0].value));
  const auto width = static_cast<uint8_t>(ExpressionTruncate(std::floor(args[1].value)) & 0xFF);
  result.text = FormatInt(value, width, '0');
  return eBuiltinResult::Done;
}

// toStringFloat(value, decimals): fixed-point text with 0 to 8 decimals.
eBuiltinResult BuiltinToStringFloat(const Args& args, Node& result) {
  if (args.size() != 2) return eBuiltinResult::NoRow;
  result.SetString("");
  if (!args[0].isNumber || !args[1].isNumber) return eBuiltinResult::Done;
  int32_t decimals = ExpressionTruncate(std::floor(args[1].value));
  if (decimals < 0) decimals = 0;
  if (decimals > 8) decimals = 8;
  result.text = ExpressionFixedText(args[0].value, static_cast<uint32_t>(decimals));
  return eBuiltinResult::Done;
}

eBuiltinResult BuiltinReplace(const Args& args, Node& result) {
  if (args.size() != 3) return eBuiltinResult::NoRow;
  result.SetString("");
  if (!args[0].isString || !args[1].isString || !args[2].isString) return eBuiltinResult::Done;
  result.text = StringReplaceAll(args[0].text, args[1].text, args[2].text);
  return eBuiltinResult::Done;
}

// The engine's own built-ins, and those the areas above register at
// start-up; the kernel keeps the table.
struct sBuiltinTable : iKernelApplicationPart {
  std::array<std::atomic<ArithmeticBuiltin>, OP_COUNT> entries;

  sBuiltinTable() {
    for (auto& entry : entries) entry.store(nullptr);
    entries[OP_RAND] = BuiltinRand;
    entries[OP_TO_UPPER] = BuiltinCase<true>;
    entries[OP_TO_LOWER] = BuiltinCase<false>;
    entries[OP_HUE_TO_RGB] = BuiltinHueToRgb;
    entries[OP_PRINT] = BuiltinPrint;
    entries[OP_ABS] = BuiltinNumber<OP_ABS>;
    entries[OP_SQRT] = BuiltinNumber<OP_SQRT>;
    entries[OP_SIN] = BuiltinNumber<OP_SIN>;
    entries[OP_COS] = BuiltinNumber<OP_COS>;
    entries[OP_TAN] = BuiltinNumber<OP_TAN>;
    entries[OP_CEIL] = BuiltinNumber<OP_CEIL>;
    entries[OP_FLOOR] = BuiltinNumber<OP_FLOOR>;
    entries[OP_INT] = BuiltinNumber<OP_INT>;
    entries[OP_NOT] = BuiltinNumber<OP_NOT>;
    entries[OP_GET_X] = BuiltinGetComponent<0>;
    entries[OP_GET_Y] = BuiltinGetComponent<1>;
    entries[OP_GET_Z] = BuiltinGetComponent<2>;
    entries[OP_GET_W] = BuiltinGetComponent<3>;
    entries[OP_SET_X] = BuiltinSetComponent<0>;
    entries[OP_SET_Y] = BuiltinSetComponent<1>;
    entries[OP_SET_Z] = BuiltinSetComponent<2>;
    entries[OP_SET_W] = BuiltinSetComponent<3>;
    entries[OP_MAKE_VECTOR] = BuiltinMakeVector;
    entries[OP_RGB_SATURATE] = BuiltinRgbSaturate;
    entries[OP_TO_STRING_INT] = BuiltinToStringInt;
    entries[OP_TO_STRING_FLOAT] = BuiltinToStringFloat;
    entries[OP_REPLACE] = BuiltinReplace;
  }
};

std::array<std::atomic<ArithmeticBuiltin>, OP_COUNT>& Builtins() {
  return GetKernel()->GetApplicationPart<sBuiltinTable>().entries;
}

}  // namespace expression_builtins

void ArithmeticExpression::RegisterBuiltin(int32_t code, ArithmeticBuiltin builtin) {
  using namespace expression_builtins;
  if (code <= OP_NONE || code >= OP_COUNT) return;
  Builtins()[static_cast<size_t>(code)].store(builtin);
}

ArithmeticBuiltin ArithmeticExpression::GetBuiltin(int32_t code) {
  using namespace expression_builtins;
  if (code <= OP_NONE || code >= OP_COUNT) return nullptr;
  return Builtins()[static_cast<size_t>(code)].load(std::memory_order_acquire);
}

bool ArithmeticExpression::TakesAnyArgumentCount(int32_t code) {
  switch (code) {
    case OP_CALL:
    case OP_CALL_DIRECT:
    case OP_SET_KEY_FOCUS:
    case OP_GET_CONTROL_EFFECT:
    case OP_SET_CONTROL_EFFECT:
    case OP_MESSAGE_BOX:
    case OP_OPEN_URL:
    case OP_OPEN_FACEBOOK:
    case OP_SOUND:
    case OP_GET_DEVICE: return true;
    default: return false;
  }
}

}  // namespace zqv
