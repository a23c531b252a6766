#include "platform/services.h"

#include "platform/type_parts.h"

namespace zqv::platform {

iServicePart& ServicePart(const std::type_info& type, std::unique_ptr<iServicePart> (*make)()) {
  // Never deleted: answers and destructors at exit still find their parts.
  static cTypeParts<iServicePart>* services = new cTypeParts<iServicePart>();
  return services->Get(type, make);
}

}  // namespace zqv::platform
