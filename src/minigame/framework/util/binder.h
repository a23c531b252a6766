// The functor implementations of the framework:
// - BinderFirst fixes the first argument of a member function (the object,
//   a raw pointer or a smartPtr), or of a free function or Functor (a raw
//   pointer, a smartPtr, a Handle or a plain value) and exposes the rest;
// - FunctorHandler calls a free function with all arguments, or a member
//   function on its first argument with the rest;
// - BinderAll binds an object and every argument of a member function.
// All live in allocator blocks (FunctorImpl is BlockAllocated). None touches
// itself after the call it forwards returns: a handler may drop its own
// connection, and with it its binder, while it runs.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "minigame/framework/util/functor.h"
#include "util/handle.h"
#include "util/ref_count.h"

// A call through a member pointer that carries a this-adjustment (a member
// of a second base, taken as a member of the derived class) is well-formed,
// but GCC's vptr check reads it as a call on the wrong type.
#if defined(__GNUC__)
#define ZQV_MEMBER_CALL __attribute__((no_sanitize("vptr")))
#else
#define ZQV_MEMBER_CALL
#endif

namespace zqv::util {

namespace binder_detail {

// What a callable leaves to its caller once its first argument is fixed.
template <class Callable>
struct FirstBound;
template <class R, class T, class... Rest>
struct FirstBound<R (T::*)(Rest...)> {
  using Signature = R(Rest...);
  static constexpr bool member = true;
};
template <class R, class T, class... Rest>
struct FirstBound<R (T::*)(Rest...) const> {
  using Signature = R(Rest...);
  static constexpr bool member = true;
};
template <class R, class First, class... Rest>
struct FirstBound<R (*)(First, Rest...)> {
  using Signature = R(Rest...);
  static constexpr bool member = false;
};
template <class R, class First, class... Rest>
struct FirstBound<Functor<R(First, Rest...)>> {
  using Signature = R(Rest...);
  static constexpr bool member = false;
};

// The object a member binder calls on.
template <class T>
T* objectOf(T* object) {
  return object;
}
template <class T>
T* objectOf(const smartPtr<T>& object) {
  return object.get();
}

// Inner functors compare by their own equals; everything else by == (member
// pointers included, which covers the this-adjustment of several bases).
template <class T>
bool sameCallable(const T& a, const T& b) {
  return a == b;
}
template <class Signature>
bool sameCallable(const Functor<Signature>& a, const Functor<Signature>& b) {
  return a.equals(b);
}

// Overrides FunctorImpl::call for one signature by forwarding to the
// concrete class's invoke.
template <class Derived, class Signature>
class CallThrough;
template <class Derived, class R, class... Args>
class CallThrough<Derived, R(Args...)> : public FunctorImpl<R(Args...)> {
 public:
  R call(Args&... args) override { return static_cast<Derived*>(this)->invoke(args...); }
};

}  // namespace binder_detail

template <class Callable, class Bound>
class BinderFirst final : public binder_detail::CallThrough<BinderFirst<Callable, Bound>,
                                                            typename binder_detail::FirstBound<Callable>::Signature> {
  using Traits = binder_detail::FirstBound<Callable>;
  using Base = FunctorImpl<typename Traits::Signature>;

 public:
  BinderFirst(Callable callable, Bound bound) : m_callable(std::move(callable)), m_bound(std::move(bound)) {}
  // A Functor callable is cloned, a smartPtr gains a reference, a dead Handle
  // becomes an empty one.
  BinderFirst(const BinderFirst&) = default;

  const void* getType() const override { return typeKeyOf<BinderFirst>(); }
  Base* clone() const override { return new BinderFirst(*this); }
  bool equals(const Base* other) const override {
    if (other == nullptr || other->getType() != getType()) return false;
    const auto* same = static_cast<const BinderFirst*>(other);
    return binder_detail::sameCallable(m_callable, same->m_callable) && m_bound == same->m_bound;
  }

  template <class... Rest>
  ZQV_MEMBER_CALL decltype(auto) invoke(Rest&... rest) {
    if constexpr (Traits::member) {
      return (binder_detail::objectOf(m_bound)->*m_callable)(rest...);
    } else {
      return m_callable(m_bound, rest...);
    }
  }

  const Callable& callable() const { return m_callable; }
  const Bound& bound() const { return m_bound; }

 private:
  Callable m_callable;
  Bound m_bound;
};

// Builds a BinderFirst in an allocator block, stores it in the destination
// and then deletes what the destination held before.
template <class Callable, class Bound, class Signature>
void bindFirst(Callable callable, Bound bound, Functor<Signature>& destination) {
  destination.reset(new BinderFirst<Callable, Bound>(std::move(callable), std::move(bound)));
}

// FunctorType is the Functor the handler serves: Functor<R(Args...)>.
template <class FunctorType, class Function>
class FunctorHandler;
template <class R, class... Args, class Function>
class FunctorHandler<Functor<R(Args...)>, Function> final
    : public binder_detail::CallThrough<FunctorHandler<Functor<R(Args...)>, Function>, R(Args...)> {
  using Base = FunctorImpl<R(Args...)>;

 public:
  explicit FunctorHandler(Function function) : m_function(function) {}

  const void* getType() const override { return typeKeyOf<FunctorHandler>(); }
  Base* clone() const override { return new FunctorHandler(*this); }
  bool equals(const Base* other) const override {
    return other != nullptr && other->getType() == getType() &&
           static_cast<const FunctorHandler*>(other)->m_function == m_function;
  }

  decltype(auto) invoke(Args&... args) { return forward(args...); }

  Function function() const { return m_function; }

 private:
  template <class... A>
  decltype(auto) forward(A&... args) {
    if constexpr (std::is_member_function_pointer_v<Function>) {
      return callMember(args...);
    } else {
      return m_function(args...);
    }
  }
  template <class Object, class... Rest>
  ZQV_MEMBER_CALL decltype(auto) callMember(Object& object, Rest&... rest) {
    return (object->*m_function)(rest...);
  }

  Function m_function;
};

// Shared part of the BinderAll classes: the object and the bound arguments.
template <class Object, class... Args>
struct BinderAllStub {
  Object object;
  std::tuple<Args...> arguments;
};

// A member function with its object and every argument bound; called with none.
template <class Object, class Method, class... Args>
class BinderAll;
template <class Object, class R, class T, class... Params, class... Args>
class BinderAll<Object, R (T::*)(Params...), Args...> final
    : public binder_detail::CallThrough<BinderAll<Object, R (T::*)(Params...), Args...>, R()>,
      public BinderAllStub<Object, Args...> {
  using Base = FunctorImpl<R()>;
  using Method = R (T::*)(Params...);
  using Stub = BinderAllStub<Object, Args...>;

 public:
  BinderAll(Method method, Object object, Args... args)
      : Stub{std::move(object), std::tuple<Args...>(std::move(args)...)}, m_method(method) {}

  const void* getType() const override { return typeKeyOf<BinderAll>(); }
  Base* clone() const override { return new BinderAll(*this); }
  bool equals(const Base* other) const override {
    if (other == nullptr || other->getType() != getType()) return false;
    const auto* same = static_cast<const BinderAll*>(other);
    return same->m_method == m_method && same->object == this->object && same->arguments == this->arguments;
  }

  decltype(auto) invoke() { return invokeWith(std::index_sequence_for<Args...>{}); }

 private:
  template <std::size_t... I>
  ZQV_MEMBER_CALL decltype(auto) invokeWith(std::index_sequence<I...>) {
    return (binder_detail::objectOf(this->object)->*m_method)(std::get<I>(this->arguments)...);
  }

  Method m_method;
};

// A Functor<R()> calling method on object with the given arguments.
template <class Object, class R, class T, class... Params, class... Args>
Functor<R()> bindAll(R (T::*method)(Params...), Object object, Args... args) {
  return Functor<R()>(new BinderAll<Object, R (T::*)(Params...), Args...>(method, std::move(object), args...));
}

}  // namespace zqv::util
