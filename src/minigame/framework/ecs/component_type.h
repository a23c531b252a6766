// Component type ids and the entity's component mask.
//
// Every component type draws one id on first use, from a process-wide
// counter, for the rest of the process. Ids depend on the order in which the
// program first touches the types and are never written anywhere. Valid ids
// are 0 to 63, the width of the mask: every mask operation checks the id and
// throws std::out_of_range("invalid bitset<N> position") past it.
#pragma once

#include <cstdint>

namespace zqv::ecs {

// Ids handed out so far (process-wide; touched only inside the one-time
// initialisation of each type's id).
extern int32_t componentTypeCount;

template <class T>
int32_t componentTypeId() {
  static const int32_t id = componentTypeCount++;
  return id;
}

// What a component type's pool stores: the component itself, or, for a type
// that names one of its bases as StoredPart, that base. Typed access converts
// between the two (by static_cast, so a base at an offset is found).
template <class T>
struct StoredPartOf {
  using type = T;
};
template <class T>
requires requires { typename T::StoredPart; }
struct StoredPartOf<T> {
  using type = typename T::StoredPart;
};
template <class T>
void* toStored(T* component) {
  return static_cast<typename StoredPartOf<T>::type*>(component);
}
template <class T>
T* fromStored(void* stored) {
  return static_cast<T*>(static_cast<typename StoredPartOf<T>::type*>(stored));
}

// Thrown by the mask for a type id outside 0 to 63.
[[noreturn]] void throwInvalidMaskPosition();

// A fixed set of 64 bits; bit t is set while the entity has a component of
// type id t.
struct ComponentMask {
  static constexpr int32_t kBits = 64;

  static int32_t check(int32_t typeId) {
    if (static_cast<uint32_t>(typeId) >= static_cast<uint32_t>(kBits)) throwInvalidMaskPosition();
    return typeId;
  }
  // The set holding only that bit.
  static uint64_t bit(int32_t typeId) { return uint64_t{1} << check(typeId); }

  bool test(int32_t typeId) const { return (bits & bit(typeId)) != 0; }
  void set(int32_t typeId) { bits |= bit(typeId); }
  void reset(int32_t typeId) { bits &= ~bit(typeId); }

  uint64_t bits = 0;
};

}  // namespace zqv::ecs
