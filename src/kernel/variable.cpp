#include "kernel/variable.h"

#include <cmath>
#include <utility>

#include "kernel/number_util.h"

namespace zqv {

namespace variable_detail {

bool IsVector(VAR_TYPE type) { return type >= VAR_VECTOR2 && type <= VAR_VECTOR4; }

int ComponentCount(VAR_TYPE type) { return static_cast<int>(type) - static_cast<int>(VAR_VECTOR2) + 2; }

// Truncation toward zero into 32 bits; out of range or not a number gives
// the lowest 32-bit value.
int64_t FloatToInt(float f) {
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(f);
}

// Converts (value, text) of type `from` to `to` into (outValue, outText).
// A peek also copies what stays the same (equal types, kept vector
// components, a text read as something else); a sync leaves that storage as
// it is. Components a vector gains are 0 either way; storage a rule does not
// name is left alone.
void Convert(const sVariableValue& value, const std::string& text, VAR_TYPE from, VAR_TYPE to, sVariableValue& outValue,
             std::string& outText, bool isPeek) {
  if (from == to) {
    if (!isPeek) return;
    if (from == VAR_STRING) {
      outText = text;
    } else {
      outValue = value;
    }
    return;
  }
  if (from == VAR_STRING) {
    // A text is never read as a number.
    if (isPeek) outText = text;
    return;
  }
  if (from == VAR_INT && to == VAR_FLOAT) {
    outValue.f = static_cast<float>(static_cast<double>(value.i));
  } else if (from == VAR_INT && to == VAR_STRING) {
    outText = FormatInt64(value.i, 0, '0');
  } else if (from == VAR_FLOAT && to == VAR_INT) {
    outValue.i = FloatToInt(value.f);
  } else if (from == VAR_FLOAT && to == VAR_STRING) {
    FloatToStringPadded(outText, value.f, 0, '0', 4);
  } else if (IsVector(from) && IsVector(to)) {
    const int have = ComponentCount(from);
    const int want = ComponentCount(to);
    float components[4];
    for (int i = 0; i < 4; ++i) components[i] = value.v[i];
    for (int i = 0; i < want; ++i) {
      if (i < have) {
        if (isPeek) outValue.v[i] = components[i];
      } else {
        outValue.v[i] = 0.0f;
      }
    }
  }
}

}  // namespace variable_detail

cVariable::cVariable() : m_lock(new cXCriticalSection(this)) {}

cVariable::cVariable(const cVariable& other) : m_lock(new cXCriticalSection(this)) {
  cXScopedLock lock(other.m_lock);
  m_value = other.m_value;
  m_text = other.m_text;
  m_type = other.m_type;
  m_tag = other.m_tag;
}

cVariable& cVariable::operator=(const cVariable& other) {
  Assign(other);
  return *this;
}

cVariable::~cVariable() { delete m_lock; }

cVariable& cVariable::SetInt(int32_t n) {
  cXScopedLock lock(m_lock);
  sync(VAR_INT);
  m_value.i = n;
  return *this;
}

cVariable& cVariable::SetFloat(float f) {
  cXScopedLock lock(m_lock);
  sync(VAR_FLOAT);
  m_value.f = f;
  return *this;
}

std::string cVariable::SetString(std::string text) {
  cXScopedLock lock(m_lock);
  sync(VAR_STRING);
  m_text = std::move(text);
  return m_text;
}

cVariable& cVariable::Add(int32_t n) {
  cXScopedLock lock(m_lock);
  sync(VAR_INT);
  m_value.i = static_cast<int64_t>(static_cast<uint64_t>(m_value.i) + static_cast<uint64_t>(int64_t{n}));
  return *this;
}

cVariable& cVariable::Sub(int32_t n) {
  cXScopedLock lock(m_lock);
  sync(VAR_INT);
  m_value.i = static_cast<int64_t>(static_cast<uint64_t>(m_value.i) - static_cast<uint64_t>(int64_t{n}));
  return *this;
}

int64_t cVariable::GetInt64() const {
  cXScopedLock lock(m_lock);
  cVariableData data;
  peek(data, VAR_INT);
  return data.value.i;
}

cVariable& cVariable::SetInt64(int64_t n) {
  cXScopedLock lock(m_lock);
  sync(VAR_INT);
  m_value.i = n;
  ++m_tag;
  return *this;
}

cVariable& cVariable::AddInt64(int64_t n) {
  cXScopedLock lock(m_lock);
  sync(VAR_INT);
  m_value.i = static_cast<int64_t>(static_cast<uint64_t>(m_value.i) + static_cast<uint64_t>(n));
  ++m_tag;
  return *this;
}

int32_t cVariable::GetInt() const {
  cXScopedLock lock(m_lock);
  cVariableData data;
  peek(data, VAR_INT);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(data.value.i)));
}

float cVariable::GetFloat() const {
  cXScopedLock lock(m_lock);
  cVariableData data;
  peek(data, VAR_FLOAT);
  return data.value.f;
}

std::string cVariable::GetString() const {
  cXScopedLock lock(m_lock);
  cVariableData data;
  peek(data, VAR_STRING);
  return data.text;
}

void cVariable::peek(cVariableData& out, VAR_TYPE wanted) const {
  cXScopedLock lock(m_lock);
  variable_detail::Convert(m_value, m_text, m_type, wanted, out.value, out.text, true);
}

void cVariable::sync(VAR_TYPE wanted) {
  cXScopedLock lock(m_lock);
  variable_detail::Convert(m_value, m_text, m_type, wanted, m_value, m_text, false);
  m_type = wanted;
}

void cVariable::Assign(const cVariable& other) {
  if (&other == this) return;
  cXScopedLock lock(m_lock);
  cXScopedLock otherLock(other.m_lock);
  m_value = other.m_value;
  m_text = other.m_text;
  m_type = other.m_type;
  m_tag = other.m_tag;
}

void cVariable::Swap(cVariable& other) {
  if (&other == this) return;
  cVariable* first = this < &other ? this : &other;
  cVariable* second = first == this ? &other : this;
  cXScopedLock firstLock(first->m_lock);
  cXScopedLock secondLock(second->m_lock);
  std::swap(m_value, other.m_value);
  m_text.swap(other.m_text);
  std::swap(m_type, other.m_type);
  std::swap(m_tag, other.m_tag);
}

VAR_TYPE cVariable::GetType() const {
  cXScopedLock lock(m_lock);
  return m_type;
}

}  // namespace zqv
