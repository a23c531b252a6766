// For a test program that replaces operator new(size_t) (to count or watch
// its allocations) with one over malloc and operator delete(void*) with one
// over free: every other unaligned form, each over those two, so that no
// pair mixes this allocator with another (a sanitizer's runtime brings its
// own of each, and a nothrow new from it freed by the replaced delete is a
// mismatch). Include it in exactly one source of the program, after the
// replacements are declared (<new> declares them).
#pragma once

#include <cstdlib>
#include <new>

void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
