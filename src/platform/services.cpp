#include "platform/services.h"

#include <mutex>
#include <vector>

namespace zqv::platform {

namespace {

struct sServices {
  struct sEntry {
    const std::type_info* type;
    std::unique_ptr<iServicePart> part;
  };
  // Recursive: a part's constructor may ask for another part.
  std::recursive_mutex lock;
  std::vector<sEntry> entries;
};

sServices& Services() {
  static sServices* services = new sServices();
  return *services;
}

}  // namespace

iServicePart& ServicePart(const std::type_info& type, std::unique_ptr<iServicePart> (*make)()) {
  sServices& services = Services();
  std::lock_guard<std::recursive_mutex> guard(services.lock);
  for (const sServices::sEntry& entry : services.entries) {
    if (*entry.type == type) return *entry.part;
  }
  std::unique_ptr<iServicePart> part = make();
  iServicePart& made = *part;
  services.entries.push_back({&type, std::move(part)});
  return made;
}

}  // namespace zqv::platform
