// The expression built-ins that reach controls, scripts, screens and sound.
// The kernel's expression engine cannot call up into the UI, so this area
// registers them with ArithmeticExpression::RegisterBuiltin; the control
// operations are plain functions here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/arithmetic_expression.h"

namespace zqv {

// getControl: the property's value, or the empty value (with a log line)
// for a missing control or an unknown property.
ArithmeticExpressionNode GetControlValue(const std::string& control, const std::string& property);
// setControl: 1 when the property was set, else 0 (with a log line).
double SetControlValue(const std::string& control, const std::string& property, const ArithmeticExpressionNode& value);

// setControlEffect with one target value: 1 when an effect was started or
// cleared, else 0.
double SetControlEffectValue(const std::string& control, const std::string& type, const ArithmeticExpressionNode& value,
                             float speed, int32_t count, const std::string& callback);
// The keyframe form ("dimension" and "rotate"): each key a 2-vector.
double SetControlEffectValue(const std::string& control, const std::string& type,
                             const std::vector<ArithmeticExpressionNode>& keys, float speed, int32_t count,
                             const std::string& callback);
// getControlEffect: "running" gives 1, an animation's "currentFrame" its
// frame; 0 when the control or the running effect is missing.
ArithmeticExpressionNode GetControlEffectValue(const std::string& control, const std::string& type,
                                               const std::string& property);

// Registers every built-in of this area; calling it again changes nothing.
void RegisterDialogExpressionBuiltins();

}  // namespace zqv
