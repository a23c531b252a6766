#include "fs/link_list.h"

#include <tinyxml2.h>

#include "fs/mem_file.h"
#include "fs/remote_data.h"
#include "kernel/debug.h"

namespace zqv {

void LoadLinkList(const std::string& address) {
  cRemoteData remote(StringFormat("%s/link.xml", address.c_str()));
  if (remote.GetData() != nullptr) RegisterLinkList(address, remote.GetData(), remote.GetSize());
}

void RegisterLinkList(const std::string& address, const char* data, size_t size) {
  tinyxml2::XMLDocument document;
  if (document.Parse(data, size) != tinyxml2::XML_SUCCESS) return;
  const tinyxml2::XMLElement* root = document.FirstChildElement();
  if (root == nullptr) return;
  for (const tinyxml2::XMLElement* file = root->FirstChildElement("file"); file != nullptr;
       file = file->NextSiblingElement("file")) {
    const char* path = file->Attribute("path");
    if (path == nullptr) continue;
    cFileMan_MemData::RegisterSource(path, StringFormat("%s/%s", address.c_str(), path));
  }
}

}  // namespace zqv
