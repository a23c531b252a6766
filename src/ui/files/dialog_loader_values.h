// Attribute reading shared by the dialog loader's files (internal to the
// loader). Two forms of numbers and flags live side by side: the common
// attributes use tinyxml2's typed queries, the readers' own attributes the
// lenient C forms (leading blanks, trailing text ignored, exactly "true" or
// "false" or an integer for a flag).
#pragma once

#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "kernel/arithmetic_expression.h"
#include "ui/dialog_base.h"
#include "ui/dialog_geometry.h"
#include "ui/dialog_values.h"

namespace zqv {
namespace dialog_xml {

using tinyxml2::XMLElement;

inline constexpr uint32_t kLeftTop = DIALOG_ALIGN_LEFT | DIALOG_ALIGN_TOP;

inline const char* ControlNameOf(const cDialogBase* control) {
  return control != nullptr && control->GetName() != nullptr ? control->GetName() : "";
}

inline bool Has(const XMLElement* element, const char* name) { return element->Attribute(name) != nullptr; }

inline bool TagIs(const XMLElement* element, const char* tag) {
  return element != nullptr && element->Name() != nullptr && std::strcmp(element->Name(), tag) == 0;
}

// --- typed queries: absent gives the fallback, unparsable text false or 0 ---

inline bool QueryBool(const XMLElement* element, const char* name, bool absent) {
  if (element->Attribute(name) == nullptr) return absent;
  bool value = false;
  return element->QueryBoolAttribute(name, &value) == tinyxml2::XML_SUCCESS && value;
}

inline int32_t QueryInt(const XMLElement* element, const char* name) {
  int value = 0;
  return element->QueryIntAttribute(name, &value) == tinyxml2::XML_SUCCESS ? value : 0;
}

inline float QueryFloat(const XMLElement* element, const char* name) {
  float value = 0.0f;
  return element->QueryFloatAttribute(name, &value) == tinyxml2::XML_SUCCESS ? value : 0.0f;
}

// --- the readers' own forms ---

// A decimal integer after optional blanks and sign; what follows is ignored,
// a text without a number is 0. Out-of-range values are clamped.
inline int32_t TextInt(const char* text) {
  if (text == nullptr) return 0;
  errno = 0;
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

inline float TextFloat(const char* text) { return text != nullptr ? std::strtof(text, nullptr) : 0.0f; }

// Exactly "true" or "false", else an integer (non-zero true); other text false.
inline bool TextBool(const char* text) {
  if (text == nullptr) return false;
  if (std::strcmp(text, "true") == 0) return true;
  if (std::strcmp(text, "false") == 0) return false;
  return TextInt(text) != 0;
}

inline bool OwnBool(const XMLElement* element, const char* name) { return TextBool(element->Attribute(name)); }
inline int32_t OwnInt(const XMLElement* element, const char* name) { return TextInt(element->Attribute(name)); }
inline float OwnFloat(const XMLElement* element, const char* name) { return TextFloat(element->Attribute(name)); }

inline sDialogRect ReadRect(const XMLElement* element, const char* name) {
  sDialogRect r;
  ParseDimension(r, element->Attribute(name));
  return r;
}

inline sDialogColor ReadColor(const XMLElement* element, const char* name) {
  sDialogColor c;
  ParseColor(c, element->Attribute(name));
  return c;
}

// The value of an expression attribute.
inline ArithmeticExpressionNode SolveAttribute(const char* text) {
  ArithmeticExpression expression(text);
  ArithmeticExpressionNode result;
  expression.Solve(result);
  return result;
}

}  // namespace dialog_xml
}  // namespace zqv
