// The display's text message.
#include "dmd/dmd.h"
#include "dmd/internal/text_message.h"

namespace zqv {

void cDMDTextMessage::Clear() {
  cDMD::cLock lock(&m_display);
  m_text.clear();
  m_textVariable.clear();
  m_textNumber = -1;
}

void cDMDTextMessage::SetText(const std::string& text) {
  cDMD::cLock lock(&m_display);
  Clear();
  m_text = text;
}

void cDMDTextMessage::SetTextAndNumber(const std::string& text, int32_t number) {
  cDMD::cLock lock(&m_display);
  Clear();
  m_text = text;
  m_textNumber = number;
}

void cDMDTextMessage::SetTextNumberText(const std::string& text, int32_t number, const std::string& text2) {
  cDMD::cLock lock(&m_display);
  Clear();
  m_text = text;
  m_textVariable = text2;
  m_textNumber = number;
}

std::string cDMDTextMessage::GetText() const {
  cDMD::cLock lock(&m_display);
  return m_text;
}

int32_t cDMDTextMessage::GetTextNumber() const {
  cDMD::cLock lock(&m_display);
  return m_textNumber;
}

std::string cDMDTextMessage::GetTextVariable() const {
  cDMD::cLock lock(&m_display);
  return m_textVariable;
}

}  // namespace zqv
