// The framework's callables: a Functor owns one polymorphic implementation
// that can be called, cloned, compared and deleted. Implementations live in
// blocks of the block allocator, because every subscription clones one.
// Signatures are written as function types: Functor<void(float)>.
#pragma once

#include "minigame/framework/util/block_allocator.h"

namespace zqv::util {

// One static object per class; its address is the class's run-time type key.
// Keys are compared for equality only.
template <class T>
struct TypeKey {
  static constexpr char key = 0;
};
template <class T>
constexpr const void* typeKeyOf() {
  return &TypeKey<T>::key;
}

template <class Signature>
class FunctorImpl;

template <class R, class... Args>
class FunctorImpl<R(Args...)> : public BlockAllocated {
 public:
  using Signature = R(Args...);

  FunctorImpl() = default;
  FunctorImpl(const FunctorImpl&) = default;
  FunctorImpl& operator=(const FunctorImpl&) = delete;
  virtual ~FunctorImpl() = default;

  // The concrete class's type key: equal keys mean the same class.
  virtual const void* getType() const = 0;
  // Arguments arrive by reference to the caller's values.
  virtual R call(Args&... args) = 0;
  // A new implementation equal to this one, in a new block.
  virtual FunctorImpl* clone() const = 0;
  virtual bool equals(const FunctorImpl* other) const = 0;
};

template <class Signature>
class Functor;

template <class R, class... Args>
class Functor<R(Args...)> {
 public:
  using Impl = FunctorImpl<R(Args...)>;

  Functor() = default;
  // Takes ownership of the implementation.
  explicit Functor(Impl* implementation) : impl(implementation) {}
  Functor(const Functor& other) : impl(other.impl != nullptr ? other.impl->clone() : nullptr) {}
  Functor(Functor&& other) noexcept : impl(other.impl) { other.impl = nullptr; }
  ~Functor() { delete impl; }

  // The new implementation is taken before the old one goes.
  Functor& operator=(const Functor& other) {
    reset(other.impl != nullptr ? other.impl->clone() : nullptr);
    return *this;
  }
  Functor& operator=(Functor&& other) noexcept {
    if (this != &other) {
      Impl* taken = other.impl;
      other.impl = nullptr;
      reset(taken);
    }
    return *this;
  }

  // Stores a new implementation (owned from now on), then deletes the old one.
  void reset(Impl* implementation = nullptr) {
    Impl* old = impl;
    impl = implementation;
    delete old;
  }

  // Never called on an empty functor.
  R operator()(Args... args) const { return impl->call(args...); }

  bool empty() const { return impl == nullptr; }
  explicit operator bool() const { return impl != nullptr; }

  // Both empty, or implementations equal by their own equals.
  bool equals(const Functor& other) const {
    if (impl == nullptr || other.impl == nullptr) return impl == other.impl;
    return impl->equals(other.impl);
  }

  Impl* impl = nullptr;
};

}  // namespace zqv::util
