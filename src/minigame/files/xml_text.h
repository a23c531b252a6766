// A rapidxml document over its own zero-ended copy of a text: the parser
// works in place and its nodes point into the copy, so both live together.
#pragma once

#include <rapidxml/rapidxml.hpp>
#include <string>
#include <vector>

namespace zqv {

class XmlText {
 public:
  // Parses the text; a parse error is printed as "<what>: <error>" unless
  // what is empty.
  XmlText(const std::string& text, const std::string& what);
  XmlText(const XmlText&) = delete;
  XmlText& operator=(const XmlText&) = delete;

  // The document, or null when the text did not parse.
  const rapidxml::xml_document<char>* document() const { return m_parsed ? &m_document : nullptr; }

 private:
  std::vector<char> m_buffer;
  rapidxml::xml_document<char> m_document;
  bool m_parsed = false;
};

}  // namespace zqv
