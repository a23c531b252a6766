// Loading XML files through the file layer, reading attribute values with
// variable references expanded and arithmetic evaluated, and building XML
// text element by element.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "math/vector.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
class XMLNode;
class XMLPrinter;
}  // namespace tinyxml2

namespace zqv {

// Opens path + suffix (suffix may be null) with FILEMAN_SCRAMBLE when
// scrambled is set, reads it whole into text and parses it. Returns a
// document the caller deletes, or null (missing, empty or broken file).
tinyxml2::XMLDocument* openXMLDoc(const std::string& path, const char* suffix, bool scrambled, std::string& text);
tinyxml2::XMLDocument* loadXMLDoc(const std::string& path, const char* suffix, bool scrambled);
// Loads the file and writes it back printed in tinyxml2's indented form.
void RewriteXMLFile(const std::string& path, const char* suffix, bool scrambled);

// A missing attribute reads as 0, (0, 0, 0, 0) and the empty text. Numbers
// and vectors are expressions after expansion; one that does not evaluate
// is logged and reads as zero.
float XMLReadFloat(const tinyxml2::XMLElement* element, const char* name);
VECTOR4 XMLReadVector(const tinyxml2::XMLElement* element, const char* name);
std::string XMLReadString(const tinyxml2::XMLElement* element, const char* name);

// Integers as plain decimal, floats and doubles fixed with 4 decimals.
void XMLSetAttribute(tinyxml2::XMLElement* element, const char* name, const std::string& value);
void XMLSetAttributeInt(tinyxml2::XMLElement* element, const char* name, int32_t value);
void XMLSetAttributeUInt(tinyxml2::XMLElement* element, const char* name, uint32_t value);
void XMLSetAttributeFloat(tinyxml2::XMLElement* element, const char* name, float value);
void XMLSetAttributeDouble(tinyxml2::XMLElement* element, const char* name, double value);

// Builds a document under an element "root". New elements go to the current
// parent; attributes and text go to the current element (the last added).
// Push makes the current element the parent, Pop goes back one level.
class cXMLWriter {
 public:
  cXMLWriter();
  ~cXMLWriter();
  cXMLWriter(const cXMLWriter&) = delete;
  cXMLWriter& operator=(const cXMLWriter&) = delete;

  tinyxml2::XMLElement* AddElement(const char* name);
  void AddText(const char* text);
  // A deep copy of a node of any document, appended to the current parent.
  void AddCopy(const tinyxml2::XMLNode* node);
  // The new parent, or null (and no push) without a current element.
  tinyxml2::XMLElement* Push();
  // The stack depth left, or -1 on an empty stack.
  int32_t Pop();

  void SetAttribute(const char* name, const std::string& value);
  void SetAttributeInt(const char* name, int32_t value);
  void SetAttributeUInt(const char* name, uint32_t value);
  void SetAttributeInt64(const char* name, int64_t value);
  void SetAttributeFloat(const char* name, float value);
  void SetAttributeDouble(const char* name, double value);

  std::string ToString() const;
  void Print(tinyxml2::XMLPrinter* printer) const;
  tinyxml2::XMLElement* GetParent() const { return m_parent; }
  tinyxml2::XMLDocument* GetDocument() const { return m_document; }

 private:
  tinyxml2::XMLDocument* m_document = nullptr;
  tinyxml2::XMLElement* m_current = nullptr;
  tinyxml2::XMLElement* m_parent = nullptr;
  std::deque<tinyxml2::XMLElement*> m_stack;
};

}  // namespace zqv
