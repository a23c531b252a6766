#include "script/script_links.h"

#include "kernel/kernel.h"

namespace zqv {

namespace {

struct sScriptServicesPart : iKernelApplicationPart {
  sScriptServices services;
};

}  // namespace

sScriptServices& GetScriptServices() { return GetKernel()->GetApplicationPart<sScriptServicesPart>().services; }

}  // namespace zqv
