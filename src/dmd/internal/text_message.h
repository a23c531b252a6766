// The display's text message: a text, a number and a variable's name, set
// together by the script's display command.
#pragma once

#include <cstdint>
#include <string>

namespace zqv {

class cDMD;

class cDMDTextMessage {
 public:
  explicit cDMDTextMessage(const cDMD& display) : m_display(display) {}

  // Each setter clears the message first; all under the display lock.
  void Clear();
  void SetText(const std::string& text);
  void SetTextAndNumber(const std::string& text, int32_t number);
  void SetTextNumberText(const std::string& text, int32_t number, const std::string& text2);
  std::string GetText() const;
  int32_t GetTextNumber() const;
  std::string GetTextVariable() const;

 private:
  const cDMD& m_display;
  std::string m_text;
  int32_t m_textNumber = -1;
  std::string m_textVariable;
};

}  // namespace zqv
