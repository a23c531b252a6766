// Arrays whose out-of-range reads are reported and answered with a fallback
// instead of reading past the end: the game code indexes them with values
// that come from dialogs, scripts and saved files.
#pragma once

#include <array>
#include <cstdio>
#include <vector>

namespace zqv {

// 256 entries; an index above 255 (or below 0) reports and gives the first.
template <class T>
class fixarray {
 public:
  static constexpr int kSize = 256;

  T& operator[](int index) {
    if (index < 0 || index >= kSize) {
      std::printf("ERROR fixarray[index] \n");
      std::fflush(stdout);
      index = 0;
    }
    return m_items[static_cast<size_t>(index)];
  }
  const T& operator[](int index) const { return const_cast<fixarray&>(*this)[index]; }
  static constexpr int size() { return kSize; }

 private:
  std::array<T, kSize> m_items{};
};

// A growable array; an index outside 0..size-1 reports and gives the array's
// own fallback element, so a bad read never touches another object.
template <class T>
class qvector : public std::vector<T> {
 public:
  using std::vector<T>::vector;

  T& operator[](int index) {
    if (index < 0 || static_cast<size_t>(index) >= this->size()) {
      std::printf("ERROR qvector::operator[] indx\n");
      std::fflush(stdout);
      return m_fallback;
    }
    return std::vector<T>::operator[](static_cast<size_t>(index));
  }
  const T& operator[](int index) const { return const_cast<qvector&>(*this)[index]; }
  // What a bad index reads and writes.
  T& fallback() { return m_fallback; }

 private:
  T m_fallback{};
};

}  // namespace zqv
