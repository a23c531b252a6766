// Loading the event documents: the table's "_events.xml" and, depth first,
// the files it includes.
#include <tinyxml2.h>

#include <algorithm>

#include "fs/xml_helpers.h"
#include "kernel/debug.h"
#include "script/event_base.h"

namespace zqv {

int32_t XMLEventBase::loadEvents(const std::string& prefix) {
  std::vector<std::string> chain;
  return loadEventsChained(prefix, chain);
}

// `chain` holds the prefixes whose includes are being loaded; one of them
// again would include itself without end, so it is skipped. A file included
// from two places loads twice.
int32_t XMLEventBase::loadEventsChained(const std::string& prefix, std::vector<std::string>& chain) {
  if (std::find(chain.begin(), chain.end(), prefix) != chain.end()) {
    XLog(LOG_ERROR, "XMLEventBase", "Include cycle, skipped [%s]", prefix.c_str());
    return 0;
  }
  tinyxml2::XMLDocument* document = loadXMLDoc(prefix, "_events.xml", false);
  if (document == nullptr) return 0;
  m_documents.push_back(document);

  const tinyxml2::XMLElement* root = document->RootElement();
  if (root == nullptr) return 1;

  chain.push_back(prefix);
  if (const char* include = root->Attribute("include")) loadEventsChained(include, chain);
  if (const tinyxml2::XMLElement* includes = root->FirstChildElement("includes")) {
    for (const tinyxml2::XMLElement* include = includes->FirstChildElement("include"); include != nullptr;
         include = include->NextSiblingElement("include")) {
      const char* source = include->Attribute("src");
      if (source != nullptr) loadEventsChained(source, chain);
    }
  }
  chain.pop_back();
  return 1;
}

}  // namespace zqv
