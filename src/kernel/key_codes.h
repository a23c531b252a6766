// The window's key codes that screens poll by number (the editors' camera
// keys, the display's keypad controls).
#pragma once

#include <cstdint>

namespace zqv {

constexpr int32_t kKeyA = 65;
constexpr int32_t kKeyD = 68;
constexpr int32_t kKeyH = 72;
constexpr int32_t kKeyS = 83;
constexpr int32_t kKeyW = 87;
constexpr int32_t kKeypadMultiply = 332;
constexpr int32_t kKeypadMinus = 333;
constexpr int32_t kKeypadPlus = 334;

}  // namespace zqv
