#pragma once

#include <string>

namespace zqv {

// A text that may be absent (null), as opposed to empty.
class cOwnedText {
 public:
  cOwnedText() = default;
  explicit cOwnedText(const char* text) { Set(text); }
  void Set(const char* text) {
    m_present = text != nullptr;
    m_text = text != nullptr ? text : "";
  }
  const char* Get() const { return m_present ? m_text.c_str() : nullptr; }
  bool IsNull() const { return !m_present; }
  // False for an absent text or a null argument.
  bool Equals(const char* text) const { return m_present && text != nullptr && m_text == text; }
  const std::string& Str() const { return m_text; }

 private:
  std::string m_text;
  bool m_present = false;
};

}  // namespace zqv
