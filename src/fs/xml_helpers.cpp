#include "fs/xml_helpers.h"

#include <tinyxml2.h>

#include <memory>

#include "fs/file_man.h"
#include "kernel/arithmetic_expression.h"
#include "kernel/debug.h"
#include "kernel/kernel.h"
#include "kernel/number_util.h"
#include "kernel/variable_table.h"

namespace zqv {

// Named, not anonymous: the area is built as one unity source.
namespace xml_detail {

// Variable references replaced by their values; without a variable table
// the text stays as it is.
std::string ExpandVariables(const char* text) {
  cVariableTable* variables = GetKernel()->m_variableTable;
  if (variables == nullptr) return text;
  std::string expanded;
  variables->Expand(text, expanded);
  return expanded;
}

ArithmeticExpressionNode Evaluate(const std::string& text) {
  ArithmeticExpression expression(text);
  ArithmeticExpressionNode result;
  expression.Solve(result);
  return result;
}

std::string FormatFloat4(float value) {
  std::string text;
  FloatToStringPadded(text, value, 0, '0', 4);
  return text;
}

std::string FormatDouble4(double value) {
  std::string text;
  FloatToStringFixed(text, value, 0, '0', 4);
  return text;
}

}  // namespace xml_detail

// ---- loading --------------------------------------------------------------

tinyxml2::XMLDocument* openXMLDoc(const std::string& path, const char* suffix, bool scrambled, std::string& text) {
  std::string name = suffix != nullptr ? path + suffix : path;
  uint32_t flags = FILEMAN_BINARY | FILEMAN_READ | (scrambled ? uint32_t{FILEMAN_SCRAMBLE} : 0u);  // 0x92 or 0x12
  cFileMan file(name, flags);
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
  uint32_t flags = FILEMAN_BINARY | FILEMAN_WRITE | (scrambled ? uint32_t{FILEMAN_SCRAMBLE} : 0u);  // 0x94 or 0x14
  cFileMan file(name, flags);
  // CStrSize counts the terminating zero, which is not written.
  if (printer.CStrSize() > 1) file.Write(printer.CStr(), static_cast<uint32_t>(printer.CStrSize() - 1));
}

// ---- attribute readers ------------------------------------------------------

float XMLReadFloat(const tinyxml2::XMLElement* element, const char* name) {
  const char* stored = element != nullptr ? element->Attribute(name) : nullptr;
  if (stored == nullptr) return 0.0f;
  ArithmeticExpressionNode value = xml_detail::Evaluate(xml_detail::ExpandVariables(stored));
  if (value.isNumber) return static_cast<float>(value.value);
  XLog(LOG_FATAL, "Attribute", "not float %s", stored);
  return 0.0f;
}

VECTOR4 XMLReadVector(const tinyxml2::XMLElement* element, const char* name) {
  const char* stored = element != nullptr ? element->Attribute(name) : nullptr;
  if (stored == nullptr) return VECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
  // The engine reads a bracketed list as a vector of its components.
  ArithmeticExpressionNode value = xml_detail::Evaluate("[" + xml_detail::ExpandVariables(stored) + "]");
  if (value.IsAnyVector()) return VECTOR4(value.vector.x, value.vector.y, value.vector.z, value.vector.w);
  XLog(LOG_FATAL, "Attribute", "not vector %s", name);
  return VECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
}

std::string XMLReadString(const tinyxml2::XMLElement* element, const char* name) {
  const char* stored = element != nullptr ? element->Attribute(name) : nullptr;
  return stored != nullptr ? xml_detail::ExpandVariables(stored) : std::string();
}

// ---- attribute setters ------------------------------------------------------

void XMLSetAttribute(tinyxml2::XMLElement* element, const char* name, const std::string& value) {
  if (element != nullptr) element->SetAttribute(name, value.c_str());
}

void XMLSetAttributeInt(tinyxml2::XMLElement* element, const char* name, int32_t value) {
  XMLSetAttribute(element, name, FormatInt(value, 0, '0'));
}

void XMLSetAttributeUInt(tinyxml2::XMLElement* element, const char* name, uint32_t value) {
  std::string text;
  WriteUIntPadded(text, value, 0, '0');
  XMLSetAttribute(element, name, text);
}

void XMLSetAttributeFloat(tinyxml2::XMLElement* element, const char* name, float value) {
  XMLSetAttribute(element, name, xml_detail::FormatFloat4(value));
}

void XMLSetAttributeDouble(tinyxml2::XMLElement* element, const char* name, double value) {
  XMLSetAttribute(element, name, xml_detail::FormatDouble4(value));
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
  XMLSetAttribute(m_current, name, FormatInt64(value, 0, '0'));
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

}  // namespace zqv
