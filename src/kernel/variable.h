// A named value slot shared between the engine and the game through the
// kernel's variable table. Each variable carries its own recursive lock so
// any thread may read or write it.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/locks.h"

namespace zqv {

// The current type of a variable's value.
enum VAR_TYPE : uint32_t {
  VAR_INT = 0,      // signed 64-bit integer
  VAR_FLOAT = 1,    // 32-bit float
  VAR_STRING = 2,   // text
  VAR_VECTOR2 = 3,  // x, y
  VAR_VECTOR3 = 4,  // x, y, z
  VAR_VECTOR4 = 5,  // x, y, z, w
};

// The 16 bytes of a value. The float, the low half of the integer and x share
// their bytes; conversions rely on the bytes of the other types staying put.
union sVariableValue {
  int64_t i;
  float f;
  float v[4];  // x, y, z, w
};
static_assert(sizeof(sVariableValue) == 16);

// What cVariable::peek fills. A fresh record holds the number 0, so a read
// that converts nothing (text or vector to a number) gives 0.
struct cVariableData {
  sVariableValue value{};
  std::string text;
};

class cVariable {
 public:
  cVariable();
  // The copy gets a lock of its own; the source is read under its lock.
  cVariable(const cVariable& other);
  // Same as Assign.
  cVariable& operator=(const cVariable& other);
  ~cVariable();

  cVariable& SetInt(int32_t n);
  cVariable& SetFloat(float f);
  // Returns the new text.
  std::string SetString(std::string text);
  // Integer arithmetic with two's-complement wrap-around; the type becomes VAR_INT.
  cVariable& Add(int32_t n);
  cVariable& Sub(int32_t n);
  // The whole 64-bit integer form, for scores that outgrow 32 bits. Set and
  // Add make int the current type and refresh the validity tag; Add wraps.
  int64_t GetInt64() const;
  cVariable& SetInt64(int64_t n);
  cVariable& AddInt64(int64_t n);

  // Low 32 bits of the integer form.
  int32_t GetInt() const;
  float GetFloat() const;
  // Empty for vectors.
  std::string GetString() const;

  // Writes the value converted to `wanted` into `out`, which keeps the parts
  // the conversion does not name. The variable does not change. Callers that
  // peek directly hold GetLock() around the call.
  void peek(cVariableData& out, VAR_TYPE wanted) const;
  // Converts the variable's own value to `wanted` and makes that type current.
  void sync(VAR_TYPE wanted);
  // Copies value, text and type; takes this lock, then the other's.
  void Assign(const cVariable& other);
  // Exchanges value, text and type with the other variable; each keeps its
  // own lock. The two locks are taken in address order.
  void Swap(cVariable& other);

  // The variable's own lock. Code that works on the raw value (GetValue,
  // GetText) or calls peek and sync in a sequence holds it.
  cXCriticalSection* GetLock() const { return m_lock; }
  VAR_TYPE GetType() const;
  // The raw storage; only under GetLock().
  sVariableValue& GetValue() { return m_value; }
  const sVariableValue& GetValue() const { return m_value; }
  std::string& GetText() { return m_text; }
  const std::string& GetText() const { return m_text; }

 private:
  sVariableValue m_value{};
  std::string m_text;
  VAR_TYPE m_type = VAR_INT;
  uint32_t m_tag = 0;  // validity tag, carried along with the value
  cXCriticalSection* m_lock;
};

}  // namespace zqv
