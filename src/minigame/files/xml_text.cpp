#include "minigame/files/xml_text.h"

#include <cstdio>

namespace zqv {

XmlText::XmlText(const std::string& text, const std::string& what) : m_buffer(text.begin(), text.end()) {
  m_buffer.push_back('\0');
  try {
    m_document.parse<0>(m_buffer.data());
    m_parsed = true;
  } catch (const rapidxml::parse_error& error) {
    if (!what.empty()) std::printf("%s: %s\n", what.c_str(), error.what());
  }
}

}  // namespace zqv
