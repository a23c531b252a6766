#include "script/script_links.h"

namespace zqv {

sScriptServices& GetScriptServices() {
  static sScriptServices services;
  return services;
}

}  // namespace zqv
