#include "fs/xml_helpers.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "fs/file_man.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"

// Named, not anonymous: the area is built as one unity source.
namespace xml_detail {

// The value of an attribute after evaluation.
struct sEvaluated {
  bool isNumber = false;
  bool isVector = false;  // two, three or four components
  double number = 0.0;
  VECTOR4 vector{0.0f, 0.0f, 0.0f, 0.0f};
};

// ---- expansion and evaluation: the only calls into the variables and the
// expression engine. Until those exist, texts stay as they are and only
// plain numbers and bracketed lists of them evaluate.
std::string ExpandVariables(const char* text) { return text; }

bool ParseNumber(const std::string& text, double& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  value = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0';
}

sEvaluated Evaluate(const std::string& text) {
  sEvaluated result;
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    float components[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    size_t count = 0;
    size_t start = 1;
    while (start <= text.size() - 1) {
      size_t comma = text.find(',', start);
      if (comma == std::string::npos || comma > text.size() - 1) comma = text.size() - 1;
      double value = 0.0;
      if (count == 4 || !ParseNumber(text.substr(start, comma - start), value)) return {};
      components[count++] = static_cast<float>(value);
      start = comma + 1;
    }
    if (count == 1) {
      result.isNumber = true;
      result.number = components[0];
    } else {
      result.isVector = true;
      result.vector = VECTOR4(components[0], components[1], components[2], components[3]);
    }
    return result;
  }
  result.isNumber = ParseNumber(text, result.number);
  return result;
}

std::string FormatFixed4(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}
// ---- end of the calls into the variables and the expression engine.

}  // namespace xml_detail

using namespace xml_detail;

// ---- loading --------------------------------------------------------------

tinyxml2::XMLDocument* openXMLDoc(const std::string& path, const char* suffix, bool scrambled, std::string& text) {
  std::string name = suffix != nullptr ? path + suffix : path;
  cFileMan file(name, scrambled ? (FILEMAN_SCRAMBLE | FILEMAN_BINARY | FILEMAN_READ) : (FILEMAN_BINARY | FILEMAN_READ));
  if (!file.IsOpen()) return nullptr;
  int32_t size = file.GetInterface()->GetSize();
  if (size <= 0) return nullptr;
  text.assign(static_cast<size_t>(size), '\0');
  int32_t n = file.Read(text.data(), static_cast<uint32_t>(size));
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  auto* document = new tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE);
  if (document->Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    document->PrintError();
    XLog(LOG_ERROR, "openXMLDoc", "%s", name.c_str());
    delete document;
    return nullptr;
  }
  return document;
}

tinyxml2::XMLDocument* loadXMLDoc(const std::string& path, const char* suffix, bool scrambled) {
  std::string text;
  return openXMLDoc(path, suffix, scrambled, text);
}

void RewriteXMLFile(const std::string& path, const char* suffix, bool scrambled) {
  std::string text;
  std::unique_ptr<tinyxml2::XMLDocument> document(openXMLDoc(path, suffix, scrambled, text));
  if (!document) return;
  tinyxml2::XMLPrinter printer;
  document->Print(&printer);
  std::string name = suffix != nullptr ? path + suffix : path;
  cFileMan file(name, scrambled ? (FILEMAN_SCRAMBLE | FILEMAN_BINARY | FILEMAN_WRITE) : (FILEMAN_BINARY | FILEMAN_WRITE));
  // CStrSize counts the terminating zero, which is not written.
  if (printer.CStrSize() > 1) file.Write(printer.CStr(), static_cast<uint32_t>(printer.CStrSize() - 1));
}

// ---- attribute readers ------------------------------------------------------

float XMLReadFloat(const tinyxml2::XMLElement* element, const char* name) {
  const char* stored = element != nullptr ? element->Attribute(name) : nullptr;
  if (stored == nullptr) return 0.0f;
  sEvaluated value = Evaluate(ExpandVariables(stored));
  if (value.isNumber) return static_cast<float>(value.number);
  XLog(LOG_FATAL, "Attribute", "not float %s", stored);
  return 0.0f;
}

VECTOR4 XMLReadVector(const tinyxml2::XMLElement* element, const char* name) {
  const char* stored = element != nullptr ? element->Attribute(name) : nullptr;
  if (stored == nullptr) return VECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
  sEvaluated value = Evaluate("[" + ExpandVariables(stored) + "]");
  if (value.isVector) return value.vector;
  XLog(LOG_FATAL, "Attribute", "not vector %s", name);
  return VECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
}

std::string XMLReadString(const tinyxml2::XMLElement* element, const char* name) {
  const char* stored = element != nullptr ? element->Attribute(name) : nullptr;
  return stored != nullptr ? ExpandVariables(stored) : std::string();
}

// ---- attribute setters ------------------------------------------------------

void XMLSetAttribute(tinyxml2::XMLElement* element, const char* name, const std::string& value) {
  if (element != nullptr) element->SetAttribute(name, value.c_str());
}

void XMLSetAttributeInt(tinyxml2::XMLElement* element, const char* name, int32_t value) {
  XMLSetAttribute(element, name, std::to_string(value));
}

void XMLSetAttributeUInt(tinyxml2::XMLElement* element, const char* name, uint32_t value) {
  XMLSetAttribute(element, name, std::to_string(value));
}

void XMLSetAttributeFloat(tinyxml2::XMLElement* element, const char* name, float value) {
  XMLSetAttribute(element, name, FormatFixed4(value));
}

void XMLSetAttributeDouble(tinyxml2::XMLElement* element, const char* name, double value) {
  XMLSetAttribute(element, name, FormatFixed4(value));
}

// ---- the writer ---------------------------------------------------------------

cXMLWriter::cXMLWriter() : m_document(new tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE)) {
  m_document->InsertEndChild(m_document->NewDeclaration());  // version 1.0, UTF-8
  m_current = m_document->NewElement("root");
  m_document->InsertEndChild(m_current);
  m_parent = m_current;
}

cXMLWriter::~cXMLWriter() { delete m_document; }

tinyxml2::XMLElement* cXMLWriter::AddElement(const char* name) {
  m_current = m_document->NewElement(name);
  m_parent->InsertEndChild(m_current);
  return m_current;
}

void cXMLWriter::AddText(const char* text) {
  if (m_current != nullptr) m_current->InsertEndChild(m_document->NewText(text));
}

void cXMLWriter::AddCopy(const tinyxml2::XMLNode* node) {
  if (node != nullptr) m_parent->InsertEndChild(node->DeepClone(m_document));
}

tinyxml2::XMLElement* cXMLWriter::Push() {
  if (m_current == nullptr) return nullptr;
  m_stack.push_back(m_parent);
  m_parent = m_current;
  return m_parent;
}

int32_t cXMLWriter::Pop() {
  if (m_stack.empty()) return -1;
  m_parent = m_stack.back();
  m_stack.pop_back();
  return static_cast<int32_t>(m_stack.size());
}

void cXMLWriter::SetAttribute(const char* name, const std::string& value) { XMLSetAttribute(m_current, name, value); }
void cXMLWriter::SetAttributeInt(const char* name, int32_t value) { XMLSetAttributeInt(m_current, name, value); }
void cXMLWriter::SetAttributeUInt(const char* name, uint32_t value) { XMLSetAttributeUInt(m_current, name, value); }
void cXMLWriter::SetAttributeInt64(const char* name, int64_t value) {
  XMLSetAttribute(m_current, name, std::to_string(value));
}
void cXMLWriter::SetAttributeFloat(const char* name, float value) { XMLSetAttributeFloat(m_current, name, value); }
void cXMLWriter::SetAttributeDouble(const char* name, double value) { XMLSetAttributeDouble(m_current, name, value); }

std::string cXMLWriter::ToString() const {
  tinyxml2::XMLPrinter printer;
  m_document->Print(&printer);
  return printer.CStr();
}

void cXMLWriter::Print(tinyxml2::XMLPrinter* printer) const {
  if (printer != nullptr) m_document->Print(printer);
}
