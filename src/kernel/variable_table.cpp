#include "kernel/variable_table.h"

#include <climits>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "kernel/arithmetic_expression.h"
#include "kernel/number_util.h"
#include "kernel/text_util.h"

namespace zqv {

namespace variable_table_detail {

constexpr size_t kInitialBuckets = 8;
// Nesting of references beyond this is read without expanding further, so a
// hostile text cannot exhaust the stack.
constexpr int kMaxNesting = 256;

template <class Char>
bool IsSpace(Char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal integer read as "%d" does: leading white space and a sign; 0 when
// no digit follows. Saturates instead of overflowing.
template <class Text>
int32_t ReadPrefix(const Text& text) {
  size_t pos = 0;
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  int64_t value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    value = value * 10 + (text[pos] - '0');
    if (value > INT64_C(0x80000000)) value = INT64_C(0x80000000);
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

// Names are 8-bit: a wide name keeps the low byte of each unit.
std::string NarrowName(const std::string& name) { return name; }
std::string NarrowName(const std::u16string& name) {
  std::string narrow(name.size(), '\0');
  for (size_t i = 0; i < name.size(); ++i) narrow[i] = static_cast<char>(name[i] & 0xFF);
  return narrow;
}

uint8_t PrefixWidth(int32_t prefix) {
  const uint32_t magnitude = prefix < 0 ? 0u - static_cast<uint32_t>(prefix) : static_cast<uint32_t>(prefix);
  return static_cast<uint8_t>(magnitude & 0xFF);
}

std::string FormatInteger(int64_t value, bool hasPrefix, int32_t prefix, bool wide) {
  if (hasPrefix && prefix < 0) return FormatNumberGrouped(value, PrefixWidth(prefix), ".");
  const uint8_t width = hasPrefix ? PrefixWidth(prefix) : 0;
  return wide ? FormatInt(static_cast<int32_t>(value), width, '0') : FormatInt64(value, width, '0');
}

// The text that replaces a reference, as UTF-8.
std::string FormatVariable(cVariable& variable, bool hasPrefix, int32_t prefix, bool wide) {
  cXScopedLock lock(variable.GetLock());
  cVariableData data;
  switch (variable.GetType()) {
    case VAR_INT: {
      variable.peek(data, VAR_INT);
      int64_t value = data.value.i;
      // Wide texts see the low 32 bits only.
      if (wide) value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
      return FormatInteger(value, hasPrefix, prefix, wide);
    }
    case VAR_FLOAT: {
      if (!hasPrefix || prefix > 0) {
        variable.peek(data, VAR_FLOAT);
        std::string text;
        FloatToStringPadded(text, data.value.f, 0, '0', hasPrefix ? static_cast<uint32_t>(prefix) : 8u);
        return text;
      }
      variable.peek(data, VAR_INT);  // truncated to 32 bits
      return FormatInteger(data.value.i, true, prefix, true);
    }
    case VAR_STRING: variable.peek(data, VAR_STRING); return data.text;
    default: return std::string();  // vectors expand to nothing
  }
}

std::string ToText(std::string value, const std::string*) { return value; }
std::u16string ToText(const std::string& value, const std::u16string*) { return Utf8ToWide(value); }

}  // namespace variable_table_detail

cVariableTable::cVariableTable() : m_variables(variable_table_detail::kInitialBuckets) {
  m_variables.max_load_factor(1.0f);
}

cVariableTable::~cVariableTable() {
  cXScopedLock lock(m_lock);
  m_variables.clear();
}

cVariable* cVariableTable::Find(const std::string& name) {
  cXScopedLock lock(m_lock);
  return &m_variables.try_emplace(name).first->second;
}

cVariable* cVariableTable::Get(std::string name) { return Find(name); }

cVariable* cVariableTable::GetCopy(std::string name) { return Find(name); }

bool cVariableTable::Exists(const std::string& name) {
  cXScopedLock lock(m_lock);
  return m_variables.find(name) != m_variables.end();
}

void cVariableTable::Clear() {
  cXScopedLock lock(m_lock);
  std::unordered_map<std::string, cVariable> empty(variable_table_detail::kInitialBuckets);
  empty.max_load_factor(1.0f);
  m_variables.swap(empty);
}

std::unique_ptr<cVariableTable> cVariableTable::Clone() {
  auto copy = std::make_unique<cVariableTable>();
  cXScopedLock lock(m_lock);
  for (const auto& [name, variable] : m_variables) copy->m_variables.emplace(name, variable);
  return copy;
}

void cVariableTable::TakeOver(cVariableTable* other) {
  if (other == nullptr || other == this) return;
  cXScopedLock lock(m_lock);
  cXScopedLock otherLock(other->m_lock);
  m_variables.swap(other->m_variables);
  other->Clear();
}

void cVariableTable::swap(cVariableTable& other) {
  if (&other == this) return;
  // Address order, so two swaps of the same pair cannot wait on each other.
  cXCriticalSection* first = this < &other ? &m_lock : &other.m_lock;
  cXCriticalSection* second = first == &m_lock ? &other.m_lock : &m_lock;
  cXScopedLock firstLock(first);
  cXScopedLock secondLock(second);
  for (auto& [name, variable] : m_variables) variable.Swap(other.m_variables.try_emplace(name).first->second);
  // Names only the other table held: here they are new, there they now read 0.
  for (auto& [name, variable] : other.m_variables) {
    auto [it, added] = m_variables.try_emplace(name);
    if (added) it->second.Swap(variable);
  }
}

void cVariableTable::ForEach(const std::function<void(const std::string&, cVariable&)>& visit) {
  cXScopedLock lock(m_lock);
  for (auto& [name, variable] : m_variables) visit(name, variable);
}

void cVariableTable::Expand(std::string text, std::string& out) { ExpandText(text, out, 0); }

void cVariableTable::ExpandWide(std::u16string text, std::u16string& out) { ExpandText(text, out, 0); }

template <class Text>
void cVariableTable::ExpandText(const Text& text, Text& out, int nesting) {
  using Char = typename Text::value_type;
  const Text open = {Char('$'), Char('{')};
  constexpr bool kWide = !std::is_same_v<Text, std::string>;

  out.clear();
  size_t pos = 0;
  for (;;) {
    const size_t start = text.find(open, pos);
    if (start == Text::npos) {
      out.append(text, pos, Text::npos);
      return;
    }
    out.append(text, pos, start - pos);

    // The '}' that matches this "${", counting nested "${".
    int depth = 1;
    size_t cursor = start + 2;
    size_t close = Text::npos;
    size_t nextOpen = text.find(open, cursor);
    for (;;) {
      const size_t nextClose = text.find(Char('}'), cursor);
      if (nextClose == Text::npos) break;
      if (nextOpen != Text::npos && nextOpen < cursor) nextOpen = text.find(open, cursor);
      if (nextOpen != Text::npos && nextOpen < nextClose) {
        ++depth;
        cursor = nextOpen + 2;
      } else {
        cursor = nextClose + 1;
        if (--depth == 0) {
          close = nextClose;
          break;
        }
      }
    }
    if (close == Text::npos) {
      // Unbalanced braces: the rest is copied as it stands.
      out.append(text, start, Text::npos);
      return;
    }

    Text body = text.substr(start + 2, close - start - 2);
    if (nesting < variable_table_detail::kMaxNesting) {
      Text expanded;
      ExpandText(body, expanded, nesting + 1);
      body = std::move(expanded);
    }

    bool hasPrefix = false;
    int32_t prefix = 0;
    const size_t bar = body.find(Char('|'));
    if (bar != Text::npos) {
      hasPrefix = true;
      prefix = variable_table_detail::ReadPrefix(body.substr(0, bar));
      body.erase(0, bar + 1);
    }
    const size_t zero = body.find(Char(0));
    if (zero != Text::npos) body.resize(zero);

    cVariable* variable = Find(variable_table_detail::NarrowName(body));
    out += variable_table_detail::ToText(variable_table_detail::FormatVariable(*variable, hasPrefix, prefix, kWide),
                                         static_cast<const Text*>(nullptr));
    pos = close + 1;
  }
}

float cVariableTable::Evaluate(std::string text) {
  std::string expanded;
  Expand(std::move(text), expanded);
  ArithmeticExpression expression(expanded);
  ArithmeticExpressionNode result;
  expression.Solve(result);
  return static_cast<float>(result.value);
}

}  // namespace zqv
