// The engine's two paths through the step. The reference path (src/phy) is
// written for reading; the fast path (src/phy/fast) computes the same, bit
// for bit, with packed rows and SIMD lanes. A world and a geometry handler
// each hold a switch; both start on the fast path when it is built (the
// ZQV_PHY_FAST build option, on by default).
#pragma once

#ifndef ZQV_PHY_FAST
#define ZQV_PHY_FAST 0
#endif

namespace zqv::phy {

inline constexpr bool kFastPathBuilt = ZQV_PHY_FAST != 0;

// Holds an object of the fast path that the reference side knows by name
// only (its working copies, made on first use). A copy of the owner starts
// without one: such objects hold addresses into the owner they were made for.
template <class T>
class c_fast_slot {
 public:
  c_fast_slot() = default;
  c_fast_slot(const c_fast_slot&) {}
  c_fast_slot& operator=(const c_fast_slot& other) {
    if (this != &other) reset();
    return *this;
  }
  ~c_fast_slot() { reset(); }

  T* get() const { return m_object; }
  // Takes object, which free destroys.
  void set(T* object, void (*free)(T*)) {
    reset();
    m_object = object;
    m_free = free;
  }
  void reset() {
    if (m_object != nullptr) m_free(m_object);
    m_object = nullptr;
  }

 private:
  T* m_object = nullptr;
  void (*m_free)(T*) = nullptr;
};

}  // namespace zqv::phy
