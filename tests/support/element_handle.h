// A name for one element of a list the test keeps growing: the list and the
// index, looked up at each use. A reference would dangle once the list
// grows into new storage.
#pragma once

#include <cstddef>

namespace zqv::testsupport {

template <class List>
class ElementHandle {
 public:
  ElementHandle(List* list, size_t index) : m_list(list), m_index(index) {}
  auto& operator*() const { return (*m_list)[static_cast<int>(m_index)]; }
  auto* operator->() const { return &**this; }

 private:
  List* m_list;
  size_t m_index;
};

}  // namespace zqv::testsupport
