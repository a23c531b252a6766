// Commands whose handlers are still to be written: each accepts its element
// and reports what its row of the command table reports (1), so scripts that
// use them already run.
#include "script/event_base.h"

namespace zqv {

int32_t XMLEventBase::doPlayer(const Element*) { return XMLEVENT_DONE; }

}  // namespace zqv
