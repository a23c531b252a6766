// A two-dimensional array whose every access is range-tested: an index
// outside prints a line to standard output and yields a fallback element
// instead of touching memory outside. The path finder's grids use it (the
// play screen's guarded arrays live above this area).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace zqv {

template <class T>
class qarray2d {
 public:
  qarray2d() = default;
  qarray2d(int32_t columns, int32_t rows, T value = T()) { resize(columns, rows, value); }

  // Every element becomes value. Negative sizes count as 0.
  void resize(int32_t columns, int32_t rows, T value = T()) {
    sizex = columns > 0 ? columns : 0;
    sizey = rows > 0 ? rows : 0;
    elements.assign(static_cast<size_t>(sizex) * static_cast<size_t>(sizey), value);
  }
  void fill(T value) { elements.assign(elements.size(), value); }

  bool inside(int32_t x, int32_t y) const { return x >= 0 && x < sizex && y >= 0 && y < sizey; }

  T& operator()(int32_t x, int32_t y) {
    if (x < 0 || x >= sizex) {
      std::fputs("ERROR qarray2d x_idx>sizex \n", stdout);
      return fallback;
    }
    if (y < 0 || y >= sizey) {
      std::fputs("ERROR qarray2d y_idx>sizey \n", stdout);
      return fallback;
    }
    return elements[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(sizex)];
  }
  T operator()(int32_t x, int32_t y) const { return const_cast<qarray2d&>(*this)(x, y); }

  std::vector<T> elements;  // row-major: x + y x sizex
  T fallback = T();
  int32_t sizex = 0;
  int32_t sizey = 0;
};

}  // namespace zqv
